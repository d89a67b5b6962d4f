/*
 * 4x4 matrix routines in row-vector form: a point multiplies the matrix on the left, and
 * translation sits in row 3. Determinant and inverse share the 2x2 minors from ComputeMinors. Both
 * look functions build an orthonormal camera frame and pass it to ViewFromFrame.
 */
#include "platform/math/Matrix.h"

#include <cmath>

namespace math {
namespace {

// 2x2 minors of the upper two rows (s) and the lower two rows (c) of a matrix;
// the 4x4 determinant and cofactors are sums of their products.
struct Minors {
  // s holds column pairs (0,1), (0,2), (0,3), (1,2), (1,3) and (2,3) of rows 0 and 1; c holds the
  // same pairs from rows 2 and 3.
  float s[6];
  float c[6];
  float determinant;
};

Minors ComputeMinors(const float4x4& a) {
  const auto& m = a.m;
  Minors r{};
  r.s[0] = m[0][0] * m[1][1] - m[1][0] * m[0][1];
  r.s[1] = m[0][0] * m[1][2] - m[1][0] * m[0][2];
  r.s[2] = m[0][0] * m[1][3] - m[1][0] * m[0][3];
  r.s[3] = m[0][1] * m[1][2] - m[1][1] * m[0][2];
  r.s[4] = m[0][1] * m[1][3] - m[1][1] * m[0][3];
  r.s[5] = m[0][2] * m[1][3] - m[1][2] * m[0][3];
  r.c[0] = m[2][0] * m[3][1] - m[3][0] * m[2][1];
  r.c[1] = m[2][0] * m[3][2] - m[3][0] * m[2][2];
  r.c[2] = m[2][0] * m[3][3] - m[3][0] * m[2][3];
  r.c[3] = m[2][1] * m[3][2] - m[3][1] * m[2][2];
  r.c[4] = m[2][1] * m[3][3] - m[3][1] * m[2][3];
  r.c[5] = m[2][2] * m[3][3] - m[3][2] * m[2][3];
  // Laplace expansion along the first two rows: each s minor is multiplied by the c minor of the
  // complementary columns, with alternating signs.
  r.determinant = r.s[0] * r.c[5] - r.s[1] * r.c[4] + r.s[2] * r.c[3] + r.s[3] * r.c[2] -
                  r.s[4] * r.c[1] + r.s[5] * r.c[0];
  return r;
}

// View matrix from an orthonormal camera frame (right, up, forward) and the eye.
float4x4 ViewFromFrame(float3 right, float3 up, float3 forward, float3 eye) {
  const float3 negEye = -eye;
  // Columns hold the axes, so a row vector times this matrix gives its components along right, up
  // and forward. Row 3 subtracts the eye's projection on each axis, which sends the eye to the
  // origin.
  return {{{right.x, up.x, forward.x, 0.0f},
           {right.y, up.y, forward.y, 0.0f},
           {right.z, up.z, forward.z, 0.0f},
           {Dot(right, negEye), Dot(up, negEye), Dot(forward, negEye), 1.0f}}};
}

}  // namespace

float4x4 MatrixRotationX(float angle) {
  const float s = std::sin(angle);
  const float c = std::cos(angle);
  // Row 1 is (0, c, s), so for a positive angle a point multiplied on the left turns from +y
  // towards +z.
  return {{{1, 0, 0, 0}, {0, c, s, 0}, {0, -s, c, 0}, {0, 0, 0, 1}}};
}

float4x4 MatrixRotationY(float angle) {
  const float s = std::sin(angle);
  const float c = std::cos(angle);
  return {{{c, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, c, 0}, {0, 0, 0, 1}}};
}

float4x4 MatrixRotationZ(float angle) {
  const float s = std::sin(angle);
  const float c = std::cos(angle);
  return {{{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
}

float MatrixDeterminant(const float4x4& a) { return ComputeMinors(a).determinant; }

float4x4 MatrixInverse(const float4x4& a, float* determinant) {
  const auto& m = a.m;
  const Minors n = ComputeMinors(a);
  const float* s = n.s;
  const float* c = n.c;
  // The determinant is written before the division, so a caller can test it for 0 and discard an
  // infinite result.
  if (determinant != nullptr) *determinant = n.determinant;

  // Adjugate times the reciprocal determinant; 1/0 makes the result infinite.
  const float k = 1.0f / n.determinant;
  float4x4 r;
  r.m[0][0] = (m[1][1] * c[5] - m[1][2] * c[4] + m[1][3] * c[3]) * k;
  r.m[0][1] = (-m[0][1] * c[5] + m[0][2] * c[4] - m[0][3] * c[3]) * k;
  r.m[0][2] = (m[3][1] * s[5] - m[3][2] * s[4] + m[3][3] * s[3]) * k;
  r.m[0][3] = (-m[2][1] * s[5] + m[2][2] * s[4] - m[2][3] * s[3]) * k;
  r.m[1][0] = (-m[1][0] * c[5] + m[1][2] * c[2] - m[1][3] * c[1]) * k;
  r.m[1][1] = (m[0][0] * c[5] - m[0][2] * c[2] + m[0][3] * c[1]) * k;
  r.m[1][2] = (-m[3][0] * s[5] + m[3][2] * s[2] - m[3][3] * s[1]) * k;
  r.m[1][3] = (m[2][0] * s[5] - m[2][2] * s[2] + m[2][3] * s[1]) * k;
  r.m[2][0] = (m[1][0] * c[4] - m[1][1] * c[2] + m[1][3] * c[0]) * k;
  r.m[2][1] = (-m[0][0] * c[4] + m[0][1] * c[2] - m[0][3] * c[0]) * k;
  r.m[2][2] = (m[3][0] * s[4] - m[3][1] * s[2] + m[3][3] * s[0]) * k;
  r.m[2][3] = (-m[2][0] * s[4] + m[2][1] * s[2] - m[2][3] * s[0]) * k;
  r.m[3][0] = (-m[1][0] * c[3] + m[1][1] * c[1] - m[1][2] * c[0]) * k;
  r.m[3][1] = (m[0][0] * c[3] - m[0][1] * c[1] + m[0][2] * c[0]) * k;
  r.m[3][2] = (-m[3][0] * s[3] + m[3][1] * s[1] - m[3][2] * s[0]) * k;
  r.m[3][3] = (m[2][0] * s[3] - m[2][1] * s[1] + m[2][2] * s[0]) * k;
  return r;
}

float4x4 MatrixLookToLH(float3 eye, float3 direction, float3 up) {
  // direction must be nonzero and not parallel to up, or normalizing a zero vector leaves no
  // usable frame.
  const float3 forward = Normalize(direction);
  const float3 right = Normalize(Cross(up, forward));
  // forward and right are unit and perpendicular, so their cross product is already unit length.
  const float3 cameraUp = Cross(forward, right);
  return ViewFromFrame(right, cameraUp, forward, eye);
}

float4x4 MatrixLookAtLH(float3 eye, float3 focus, float3 up) {
  return MatrixLookToLH(eye, focus - eye, up);
}

float4x4 MatrixPerspectiveFovLH(float fovAngleY, float aspectRatio, float nearZ, float farZ) {
  const float half = 0.5f * fovAngleY;
  // Cotangent of half the vertical field of view. For example, 90 degrees gives 1, and at aspect
  // 16/9 m00 becomes 0.5625.
  const float height = std::cos(half) / std::sin(half);
  // After the divide by w = z, nearZ maps to 0 and farZ to 1. At z = farZ, (farZ*range -
  // range*nearZ)/farZ = 1.
  const float range = farZ / (farZ - nearZ);
  float4x4 r;
  r.m[0][0] = height / aspectRatio;
  r.m[1][1] = height;
  r.m[2][2] = range;
  // Copies view-space z into w for the perspective divide.
  r.m[2][3] = 1.0f;
  r.m[3][2] = -range * nearZ;
  return r;
}

float4x4 MatrixOrthographicLH(float viewWidth, float viewHeight, float nearZ, float farZ) {
  // z' = (z - nearZ)/(farZ - nearZ), so nearZ maps to 0 and farZ to 1. Likewise x = ±width/2 and y
  // = ±height/2 map to ±1 about the view centre.
  const float range = 1.0f / (farZ - nearZ);
  float4x4 r;
  r.m[0][0] = 2.0f / viewWidth;
  r.m[1][1] = 2.0f / viewHeight;
  r.m[2][2] = range;
  r.m[3][2] = -range * nearZ;
  r.m[3][3] = 1.0f;
  return r;
}

}  // namespace math
