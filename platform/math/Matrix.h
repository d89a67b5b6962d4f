#pragma once
// 4x4 float matrices in the row-vector convention: a point p maps to p * M, the
// translation sits in the fourth row (m[3][0..2]). Storage is row-major.
#include "platform/math/Vector.h"

namespace math {

struct float4x4 {
  float m[4][4] = {};
  bool operator==(const float4x4&) const = default;
};

constexpr float4x4 MatrixIdentity() {
  return {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
}

constexpr float4x4 MatrixMultiply(const float4x4& a, const float4x4& b) {
  float4x4 r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] +
                  a.m[i][3] * b.m[3][j];
    }
  }
  return r;
}

constexpr float4x4 operator*(const float4x4& a, const float4x4& b) { return MatrixMultiply(a, b); }

constexpr float4x4 MatrixTranspose(const float4x4& a) {
  float4x4 r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) r.m[i][j] = a.m[j][i];
  }
  return r;
}

constexpr float4x4 MatrixTranslation(float x, float y, float z) {
  return {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {x, y, z, 1}}};
}

constexpr float4x4 MatrixScaling(float x, float y, float z) {
  return {{{x, 0, 0, 0}, {0, y, 0, 0}, {0, 0, z, 0}, {0, 0, 0, 1}}};
}

// Rotations by an angle in radians, clockwise when looking along the axis towards
// the origin (left-handed).
float4x4 MatrixRotationX(float angle);
float4x4 MatrixRotationY(float angle);
float4x4 MatrixRotationZ(float angle);

float MatrixDeterminant(const float4x4& a);

// Inverse by cofactors; the determinant goes to *determinant when given. A singular
// matrix yields infinite (or not-a-number) elements and a determinant of 0.
float4x4 MatrixInverse(const float4x4& a, float* determinant = nullptr);

// Left-handed view matrix of an eye looking along direction; up need not be
// orthogonal to it.
float4x4 MatrixLookToLH(float3 eye, float3 direction, float3 up);
float4x4 MatrixLookAtLH(float3 eye, float3 focus, float3 up);

// Left-handed projections onto clip depth 0 (near) to 1 (far).
float4x4 MatrixPerspectiveFovLH(float fovAngleY, float aspectRatio, float nearZ, float farZ);
float4x4 MatrixOrthographicLH(float viewWidth, float viewHeight, float nearZ, float farZ);

constexpr float4 Vector4Transform(float4 v, const float4x4& a) {
  return {v.x * a.m[0][0] + v.y * a.m[1][0] + v.z * a.m[2][0] + v.w * a.m[3][0],
          v.x * a.m[0][1] + v.y * a.m[1][1] + v.z * a.m[2][1] + v.w * a.m[3][1],
          v.x * a.m[0][2] + v.y * a.m[1][2] + v.z * a.m[2][2] + v.w * a.m[3][2],
          v.x * a.m[0][3] + v.y * a.m[1][3] + v.z * a.m[2][3] + v.w * a.m[3][3]};
}

// The point (v, 1) transformed and divided by its resulting w.
constexpr float3 Vector3TransformCoord(float3 v, const float4x4& a) {
  const float4 r = Vector4Transform(Point(v), a);
  return {r.x / r.w, r.y / r.w, r.z / r.w};
}

// The direction (v, 0) transformed: the translation row does not apply.
constexpr float3 Vector3TransformNormal(float3 v, const float4x4& a) {
  return XYZ(Vector4Transform(Direction(v), a));
}

}  // namespace math
