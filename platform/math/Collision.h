#pragma once
// Ray tests used for picking. Both expect a unit ray direction and write the
// distance along the ray to the hit, or 0 on a miss.
#include "platform/math/Vector.h"

namespace math {

// Axis-aligned box given by its centre and half-extent (slab test). A ray starting
// inside the box hits at distance 0; a box wholly behind the origin is missed, and
// so is an empty box (a negative extent).
bool BoundingBoxIntersects(float3 centre, float3 extents, float3 origin, float3 direction,
                           float& distance);

// Ray against the triangle v0, v1, v2, either face (Moller-Trumbore). Edges and
// corners count as hits; a ray parallel to the plane and hits behind the origin miss.
bool TriangleIntersects(float3 origin, float3 direction, float3 v0, float3 v1, float3 v2,
                        float& distance);

}  // namespace math
