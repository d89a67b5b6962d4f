#pragma once
// The geometry of picking: the pick ray through a client point, the sphere and
// segment tests of the hover picks, and the selection list.
#include <cstdint>
#include <vector>

#include "platform/math/Matrix.h"
#include "platform/math/Vector.h"
#include "scene/PickRecord.h"

// Appends the record unless an equal one is in the list; true when it appended.
bool AddPickIfNew(std::vector<PickRecord>& picks, const PickRecord& pick);

// What the camera looks through, for the pick ray and the mouse point.
struct PickCamera {
  int clientWidth = 0;
  int clientHeight = 0;
  math::float4x4 projection = math::MatrixIdentity();
  math::float4x4 view = math::MatrixIdentity();
  math::float4x4 world = math::MatrixIdentity();
  bool perspective = true;
};

// The view-space offsets of the client point: x and y over the projection's scale.
math::float2 ViewOffsets(const PickCamera& camera, int x, int y);
// inverse(view) x inverse(world): view space to model space.
math::float4x4 ViewToModel(const PickCamera& camera);

// The ray through the client point in model space: from the eye (perspective)
// or from the eye plane (orthographic), with a unit direction (zero when the
// camera gives none).
void ComputePickRay(const PickCamera& camera, int x, int y, math::float4& origin, math::float4& direction);
// The point at view depth 1 under the client point, in model space.
math::float3 MousePointAtDepthOne(const PickCamera& camera, int x, int y);

// Distance along the ray to the sphere of radius r around the centre: the far
// side when the origin is inside. False when the ray misses it or it lies behind.
bool RaySphereDistance(math::float3 origin, math::float3 direction, math::float3 centre, float radius,
                       float& distance);

// The distance between the segment's line and the line through the two points of
// line; threshold + 1 when the nearest point of the segment's line lies outside
// the segment. Not a number for a zero-length segment or one parallel to the line.
void SegmentLineDistance(const math::float3 segment[2], const math::float3 line[2], float& distance,
                         float threshold);

// The solution of the 3 x 3 system with columns a, b, c and right-hand side r.
math::float3 SolveLinear3x3(math::float3 a, math::float3 b, math::float3 c, math::float3 r);
