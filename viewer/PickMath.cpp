/*
 * Turns a client point into model-space rays and points through the inverse view and world
 * matrices. It tests those rays against spheres and segment lines, and keeps a list of picks
 * without duplicates. ComputePickRay and MousePointAtDepthOne share ViewOffsets and ViewToModel.
 * The distance tests expect a unit direction, which ComputePickRay supplies.
 */
#include "viewer/PickMath.h"

#include <algorithm>
#include <cmath>

bool AddPickIfNew(std::vector<PickRecord>& picks, const PickRecord& pick) {
  // Duplicates are found with PickRecord's operator==.
  if (std::find(picks.begin(), picks.end(), pick) != picks.end()) return false;
  picks.push_back(pick);
  return true;
}

math::float2 ViewOffsets(const PickCamera& camera, int x, int y) {
  const auto width = static_cast<float>(camera.clientWidth);
  const auto height = static_cast<float>(camera.clientHeight);
  // Maps x from 0 to width onto −1 to 1, then undoes the projection's x scale. For x = width / 2
  // the offset is 0. The y value is flipped because client y grows downward.
  const float vx = (2.0f * static_cast<float>(x) / width - 1.0f) / camera.projection.m[0][0];
  const float vy = (1.0f - 2.0f * static_cast<float>(y) / height) / camera.projection.m[1][1];
  return {vx, vy};
}

math::float4x4 ViewToModel(const PickCamera& camera) {
  return math::MatrixInverse(camera.view) * math::MatrixInverse(camera.world);
}

void ComputePickRay(const PickCamera& camera, int x, int y, math::float4& origin, math::float4& direction) {
  origin = {0.0f, 0.0f, 0.0f, 1.0f};
  direction = {0.0f, 0.0f, 0.0f, 0.0f};
  // An empty client would divide by zero, so the ray is left as the origin with a zero direction.
  if (camera.clientWidth <= 0 || camera.clientHeight <= 0) return;
  const math::float2 v = ViewOffsets(camera, x, y);
  math::float4 viewOrigin{0.0f, 0.0f, 0.0f, 1.0f};
  math::float4 viewDirection{v.x, v.y, 1.0f, 0.0f};
  if (!camera.perspective) {
    // In orthographic mode, all rays are parallel: the offset moves the origin across the eye
    // plane instead of tilting the direction.
    viewOrigin = {v.x, v.y, 0.0f, 1.0f};
    viewDirection = {0.0f, 0.0f, 1.0f, 0.0f};
  }
  const math::float4x4 toModel = ViewToModel(camera);
  const math::float4 o = math::Vector4Transform(viewOrigin, toModel);
  // Dividing by w returns a point from the homogeneous result.
  origin = o * (1.0f / o.w);
  // A w of 0 keeps the direction free of the matrices' translation.
  const math::float3 d = math::Normalize(math::XYZ(math::Vector4Transform(viewDirection, toModel)));
  direction = math::Direction(d);
}

math::float3 MousePointAtDepthOne(const PickCamera& camera, int x, int y) {
  if (camera.clientWidth <= 0 || camera.clientHeight <= 0) return {};
  const math::float2 v = ViewOffsets(camera, x, y);
  return math::Vector3TransformCoord({v.x, v.y, 1.0f}, ViewToModel(camera));
}

bool RaySphereDistance(math::float3 origin, math::float3 direction, math::float3 centre, float radius,
                       float& distance) {
  // Here t is the projection of the centre onto the ray, and m2 is the squared distance from the
  // ray to the centre. For origin 0, direction (0, 0, 1), centre (0, 0, 5) and r = 1: t = 5, m2 =
  // 0, half = 1, distance = 4.
  const math::float3 l = centre - origin;
  const float t = math::Dot(l, direction);
  const float l2 = math::Dot(l, l);
  const float m2 = l2 - t * t;
  const float r2 = radius * radius;
  // The sphere is rejected if it lies behind an origin outside it, or if the ray passes farther
  // than r from the centre.
  if ((t < 0.0f && l2 > r2) || m2 > r2) return false;
  const float half = std::sqrt(r2 - m2);
  distance = l2 <= r2 ? t + half : t - half;
  return true;
}

void SegmentLineDistance(const math::float3 segment[2], const math::float3 line[2], float& distance,
                         float threshold) {
  math::float3 u = segment[1] - segment[0];
  math::float3 v = line[1] - line[0];
  math::float3 n = math::Cross(u, v);
  const float length = math::Length(u);
  // Divided by their own lengths: a zero vector becomes not-a-number on purpose.
  const auto divided = [](math::float3 a, float by) { return math::float3{a.x / by, a.y / by, a.z / by}; };
  u = divided(u, length);
  v = divided(v, math::Length(v));
  n = divided(n, math::Length(n));
  // Solves s·u − w·v + z·n = line[0] − segment[0] with unit u, v and n. The value s is the
  // distance along the segment from segment[0], and z is the signed gap between the lines along
  // their common normal.
  const math::float3 solution = SolveLinear3x3(u, -v, n, line[0] - segment[0]);
  distance = std::fabs(solution.z);
  // Setting the distance above the threshold makes a nearest point before segment[0] or past
  // segment[1] fail any distance test.
  if (solution.x < 0.0f || solution.x > length) distance = threshold + 1.0f;
}

math::float3 SolveLinear3x3(math::float3 a, math::float3 b, math::float3 c, math::float3 r) {
  // Row i holds component i of a, b and c, so a, b and c are the matrix columns. The fourth row
  // and column only pad the matrix to 4 × 4.
  const math::float4x4 columns{{{a.x, b.x, c.x, 0.0f}, {a.y, b.y, c.y, 0.0f}, {a.z, b.z, c.z, 0.0f},
                                {0.0f, 0.0f, 0.0f, 1.0f}}};
  const math::float4x4 inverse = math::MatrixInverse(columns);
  // Row i of the inverse applied to r gives unknown i.
  const auto row = [&](int i) {
    return inverse.m[i][0] * r.x + inverse.m[i][1] * r.y + inverse.m[i][2] * r.z;
  };
  return {row(0), row(1), row(2)};
}
