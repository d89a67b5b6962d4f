/*
 * Plain value types with zero-initialised members and memberwise equality, plus free functions
 * that work component by component. The compound assignments are built on the binary operators, so
 * changing a binary operator changes its compound form too. Point and Direction turn a float3 into
 * a homogeneous float4 with w of 1 or 0, and XYZ drops w again without dividing by it. The matrix
 * transforms rely on that w to decide whether a translation applies.
 */
#pragma once
// Plain float vectors with the arithmetic the scene and the camera need.
#include <cmath>

namespace math {

struct float2 {
  float x = 0.0f;
  float y = 0.0f;
  bool operator==(const float2&) const = default;
};

struct float3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  // The defaulted equality compares exact float values, so 0.0f equals -0.0f and a NaN component
  // makes a vector unequal even to itself.
  bool operator==(const float3&) const = default;
};

struct float4 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;
  bool operator==(const float4&) const = default;
};

// float2
constexpr float2 operator+(float2 a, float2 b) { return {a.x + b.x, a.y + b.y}; }
constexpr float2 operator-(float2 a, float2 b) { return {a.x - b.x, a.y - b.y}; }
constexpr float2 operator-(float2 a) { return {-a.x, -a.y}; }
constexpr float2 operator*(float2 a, float s) { return {a.x * s, a.y * s}; }
constexpr float2 operator*(float s, float2 a) { return a * s; }
// Each compound form assigns the binary result back and returns a, so it can be chained.
constexpr float2& operator+=(float2& a, float2 b) { return a = a + b; }
constexpr float2& operator-=(float2& a, float2 b) { return a = a - b; }
constexpr float2& operator*=(float2& a, float s) { return a = a * s; }

// float3
constexpr float3 operator+(float3 a, float3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr float3 operator-(float3 a, float3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
constexpr float3 operator-(float3 a) { return {-a.x, -a.y, -a.z}; }
constexpr float3 operator*(float3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
constexpr float3 operator*(float s, float3 a) { return a * s; }
constexpr float3& operator+=(float3& a, float3 b) { return a = a + b; }
constexpr float3& operator-=(float3& a, float3 b) { return a = a - b; }
constexpr float3& operator*=(float3& a, float s) { return a = a * s; }

constexpr float Dot(float3 a, float3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The order of the arguments matters: Cross({1,0,0}, {0,1,0}) gives {0*0-0*1, 0*0-1*0, 1*1-0*0} =
// {0,0,1}, and swapping them negates the result.
constexpr float3 Cross(float3 a, float3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// For example {3,4,0} gives sqrt(25) = 5; very large components can overflow the squared sum to
// infinity.
inline float Length(float3 a) { return std::sqrt(Dot(a, a)); }

// Unit vector along a; the zero vector stays zero.
inline float3 Normalize(float3 a) {
  const float length = Length(a);
  // A NaN length also fails the test, so a NaN input comes back as the zero vector. Otherwise the
  // reciprocal is taken once: {3,0,4} becomes {0.6,0,0.8}.
  return length > 0.0f ? a * (1.0f / length) : float3{};
}

// float4
constexpr float4 operator+(float4 a, float4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
constexpr float4 operator-(float4 a, float4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
constexpr float4 operator-(float4 a) { return {-a.x, -a.y, -a.z, -a.w}; }
constexpr float4 operator*(float4 a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
constexpr float4 operator*(float s, float4 a) { return a * s; }
constexpr float4& operator+=(float4& a, float4 b) { return a = a + b; }
constexpr float4& operator-=(float4& a, float4 b) { return a = a - b; }
constexpr float4& operator*=(float4& a, float s) { return a = a * s; }

constexpr float3 XYZ(float4 a) { return {a.x, a.y, a.z}; }
// A w of 1 makes the fourth matrix row, the translation, apply to the point; a w of 0 (Direction)
// leaves a direction unmoved.
constexpr float4 Point(float3 a) { return {a.x, a.y, a.z, 1.0f}; }
constexpr float4 Direction(float3 a) { return {a.x, a.y, a.z, 0.0f}; }

}  // namespace math
