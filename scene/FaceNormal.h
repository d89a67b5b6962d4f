#pragma once
// The flat normal of a triangle, as the triangle objects store it per vertex.
#include <cmath>
#include <limits>

#include "platform/math/Vector.h"

// Unit normal of the triangle's plane; (0, 0, 0) for a degenerate triangle and
// NaN in every component when the squared length overflows.
inline math::float3 FaceNormal(math::float3 first, math::float3 second, math::float3 third) {
  const math::float3 n = math::Cross(second - first, third - first);
  const float lengthSquared = math::Dot(n, n);
  if (lengthSquared == 0.0f) return {};
  if (std::isinf(lengthSquared)) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    return {nan, nan, nan};
  }
  const float length = std::sqrt(lengthSquared);
  return {n.x / length, n.y / length, n.z / length};
}
