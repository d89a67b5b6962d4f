/*
 * Unit tests for the float2, float3 and float4 value types and their free functions, checked
 * against results worked by hand, with exact EXPECT_EQ wherever the float arithmetic stays exact.
 */
#include "platform/math/Vector.h"

#include <gtest/gtest.h>

namespace {

using math::float3;
using math::float4;

// Compares each component against an absolute tolerance, for results that pass through a square
// root.
void ExpectNear(float3 actual, float3 expected, float tolerance = 1e-6f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(MathVector, ArithmeticOperators) {
  const float3 a{1, 2, 3};
  const float3 b{4, -5, 6};
  EXPECT_EQ(a + b, (float3{5, -3, 9}));
  EXPECT_EQ(a - b, (float3{-3, 7, -3}));
  EXPECT_EQ(-a, (float3{-1, -2, -3}));
  EXPECT_EQ(a * 2.0f, (float3{2, 4, 6}));
  EXPECT_EQ(0.5f * b, (float3{2, -2.5f, 3}));
  float3 c = a;
  c += b;
  c -= float3{1, 1, 1};
  c *= 3.0f;
  // (1,2,3) + (4,-5,6) = (5,-3,9), less one in each gives (4,-4,8), times three gives (12,-12,24).
  EXPECT_EQ(c, (float3{12, -12, 24}));
  EXPECT_EQ((float4{1, 2, 3, 4} + float4{1, 1, 1, 1}) * 2.0f, (float4{4, 6, 8, 10}));
  EXPECT_EQ((math::float2{1, 2} - math::float2{3, 5}), (math::float2{-2, -3}));
}

TEST(MathVector, DotCrossLength) {
  EXPECT_FLOAT_EQ(math::Dot({1, 2, 3}, {4, -5, 6}), 12.0f);
  EXPECT_EQ(math::Cross({1, 0, 0}, {0, 1, 0}), (float3{0, 0, 1}));
  EXPECT_EQ(math::Cross({0, 1, 0}, {1, 0, 0}), (float3{0, 0, -1}));
  // Worked: (2·6 − 3·5, 3·4 − 1·6, 1·5 − 2·4) = (−3, 6, −3).
  EXPECT_EQ(math::Cross({1, 2, 3}, {4, 5, 6}), (float3{-3, 6, -3}));
  EXPECT_FLOAT_EQ(math::Length({3, 4, 0}), 5.0f);
  // 2² + 3² + 6² = 49, whose root is 7.
  EXPECT_FLOAT_EQ(math::Length({2, -3, 6}), 7.0f);
}

TEST(MathVector, NormalizeKeepsZeroVector) {
  ExpectNear(math::Normalize({0, 3, 4}), {0, 0.6f, 0.8f});
  ExpectNear(math::Normalize({-2, 0, 0}), {-1, 0, 0});
  // The zero vector comes back unchanged rather than divided by its zero length.
  EXPECT_EQ(math::Normalize({0, 0, 0}), (float3{0, 0, 0}));
}

}  // namespace
