#include "platform/math/Collision.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace math {
namespace {

// Direction components and determinants at or below this size count as parallel.
constexpr float kRayEpsilon = 1e-20f;

}  // namespace

bool BoundingBoxIntersects(float3 centre, float3 extents, float3 origin, float3 direction,
                           float& distance) {
  // A box with a negative (or not-a-number) extent, such as that of a model without
  // vertices, is empty.
  if (!(extents.x >= 0.0f && extents.y >= 0.0f && extents.z >= 0.0f)) {
    distance = 0.0f;
    return false;
  }
  const float toCentre[3] = {centre.x - origin.x, centre.y - origin.y, centre.z - origin.z};
  const float halfSize[3] = {extents.x, extents.y, extents.z};
  const float dir[3] = {direction.x, direction.y, direction.z};

  float tNear = -FLT_MAX;
  float tFar = FLT_MAX;
  for (int axis = 0; axis < 3; ++axis) {
    if (std::fabs(dir[axis]) <= kRayEpsilon) {
      // Parallel to this slab: the origin must lie between its planes.
      if (!(toCentre[axis] >= -halfSize[axis] && toCentre[axis] <= halfSize[axis])) {
        distance = 0.0f;
        return false;
      }
      continue;
    }
    const float t1 = (toCentre[axis] - halfSize[axis]) / dir[axis];
    const float t2 = (toCentre[axis] + halfSize[axis]) / dir[axis];
    tNear = std::max(tNear, std::min(t1, t2));
    tFar = std::min(tFar, std::max(t1, t2));
  }

  if (!(tNear <= tFar && tFar >= 0.0f)) {
    distance = 0.0f;
    return false;
  }
  distance = std::max(tNear, 0.0f);
  return true;
}

bool TriangleIntersects(float3 origin, float3 direction, float3 v0, float3 v1, float3 v2,
                        float& distance) {
  distance = 0.0f;
  const float3 edge1 = v1 - v0;
  const float3 edge2 = v2 - v0;
  const float3 p = Cross(direction, edge2);
  const float det = Dot(edge1, p);
  if (!(det >= kRayEpsilon || det <= -kRayEpsilon)) return false;  // parallel to the plane

  // Barycentric u, v and the distance t, all still scaled by det; for a back-face
  // hit det is negative and so are they.
  const float3 s = origin - v0;
  const float u = Dot(s, p);
  const float3 q = Cross(s, edge1);
  const float v = Dot(direction, q);
  const float t = Dot(edge2, q);

  const bool inside = det > 0.0f
                          ? (u >= 0.0f && u <= det && v >= 0.0f && u + v <= det && t >= 0.0f)
                          : (u <= 0.0f && u >= det && v <= 0.0f && u + v >= det && t <= 0.0f);
  if (!inside) return false;
  distance = t / det;
  return true;
}

}  // namespace math
