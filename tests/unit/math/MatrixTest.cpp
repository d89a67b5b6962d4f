/*
 * Checks the math matrix helpers in row-vector form: Vector3TransformCoord(v, A * B) applies A and
 * then B, and translation sits in the last row. The tests cover products and transposes, inverses
 * with determinants, left-handed rotations, perspective and orthographic projections with depth
 * from 0 to 1, and look-at views. They end with the picking path, which takes a pixel back through
 * the projection and the inverse view. Both ExpectNear overloads compare component by component,
 * within 1e-5 unless another tolerance is given.
 */
#include "platform/math/Matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using math::float3;
using math::float4x4;

constexpr float kPi = std::numbers::pi_v<float>;

void ExpectNear(const float4x4& actual, const float4x4& expected, float tolerance = 1e-5f) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      EXPECT_NEAR(actual.m[i][j], expected.m[i][j], tolerance) << "element " << i << j;
    }
  }
}

void ExpectNear(float3 actual, float3 expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(MathMatrix, MultiplyAppliesLeftMatrixFirst) {
  const float4x4 translate = math::MatrixTranslation(1, 2, 3);
  const float4x4 scale = math::MatrixScaling(2, 2, 2);
  // (1, 1, 1) moved by (1, 2, 3) becomes (2, 3, 4) and doubled becomes (4, 6, 8). Doubled first,
  // it becomes (2, 2, 2) and then (3, 4, 5).
  EXPECT_EQ(math::Vector3TransformCoord({1, 1, 1}, translate * scale), (float3{4, 6, 8}));
  EXPECT_EQ(math::Vector3TransformCoord({1, 1, 1}, scale * translate), (float3{3, 4, 5}));
  EXPECT_EQ(math::MatrixIdentity() * translate, translate);

  const float4x4 a{{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}}};
  const float4x4 b{{{1, 0, 2, 0}, {0, 1, 0, 3}, {1, 0, 0, 0}, {0, 0, 1, 1}}};
  // Row 0 of a times each column of b gives 1·1 + 3·1 = 4, 2·1 = 2, 1·2 + 4·1 = 6, and 2·3 + 4·1 =
  // 10.
  const float4x4 ab{{{4, 2, 6, 10}, {12, 6, 18, 26}, {20, 10, 30, 42}, {28, 14, 42, 58}}};
  EXPECT_EQ(a * b, ab);
  const float4x4 t = math::MatrixTranspose(a);
  EXPECT_EQ(t.m[0][3], 13.0f);
  EXPECT_EQ(t.m[3][0], 4.0f);
  EXPECT_EQ(t.m[1][2], 10.0f);
  EXPECT_EQ(math::MatrixTranspose(t), a);
}

TEST(MathMatrix, InverseAndDeterminant) {
  struct Case {
    const char* name;
    float4x4 matrix;
    float determinant;
  };
  // For the permuted matrix, the last column is (0, 0, 0, 1), so the determinant is 2 · (0 · 0 - 1
  // · 3) = -6. For the projection it is m00 · m11 · (0 - m32) = 10/9. Rotations and translation
  // have determinant 1, which leaves 2 · 3 · 4 = 24.
  const Case cases[] = {
      {"identity", math::MatrixIdentity(), 1.0f},
      {"translation", math::MatrixTranslation(1, -2, 3), 1.0f},
      {"scaling", math::MatrixScaling(2, 4, 8), 64.0f},
      {"permuted", {{{2, 0, 0, 0}, {0, 0, 1, 0}, {0, 3, 0, 0}, {1, 2, 3, 1}}}, -6.0f},
      {"projection", math::MatrixPerspectiveFovLH(kPi / 2, 1, 1, 10), 10.0f / 9.0f},
      {"rigid and scaled",
       math::MatrixScaling(2, 3, 4) * math::MatrixRotationY(0.5f) * math::MatrixRotationX(-1.2f) *
           math::MatrixTranslation(10, -20, 30),
       24.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float determinant = 0.0f;
    const float4x4 inverse = math::MatrixInverse(c.matrix, &determinant);
    EXPECT_NEAR(determinant, c.determinant, 1e-4f);
    EXPECT_NEAR(math::MatrixDeterminant(c.matrix), c.determinant, 1e-4f);
    ExpectNear(inverse * c.matrix, math::MatrixIdentity());
    ExpectNear(c.matrix * inverse, math::MatrixIdentity());
  }
  // With tolerance 0 these inverses must be exact: the negated translation and reciprocal powers
  // of two.
  ExpectNear(math::MatrixInverse(math::MatrixTranslation(1, -2, 3)),
             math::MatrixTranslation(-1, 2, -3), 0.0f);
  ExpectNear(math::MatrixInverse(math::MatrixScaling(2, 4, 8)),
             math::MatrixScaling(0.5f, 0.25f, 0.125f), 0.0f);
}

TEST(MathMatrix, SingularInverseIsNotFinite) {
  // The first matrix has proportional rows 0 and 1, the second is all zeros, and the third scales
  // y by 0.
  const float4x4 singulars[] = {
      {{{1, 2, 3, 4}, {2, 4, 6, 8}, {0, 1, 0, 0}, {0, 0, 1, 0}}},
      {},
      math::MatrixScaling(1, 0, 1),
  };
  for (const float4x4& m : singulars) {
    // The determinant starts at 1 so that a 0 shows it was written.
    float determinant = 1.0f;
    const float4x4 inverse = math::MatrixInverse(m, &determinant);
    EXPECT_EQ(determinant, 0.0f);
    for (const auto& row : inverse.m) {
      for (float v : row) EXPECT_FALSE(std::isfinite(v));
    }
  }
}

TEST(MathMatrix, RotationsAreLeftHanded) {
  struct Case {
    float4x4 (*rotation)(float);
    float3 input;
    float3 expected;
  };
  // A quarter turn about X takes y to z and z to -y. About Y it takes x to -z and z to x. About Z
  // it takes x to y and y to -x.
  const Case cases[] = {
      {math::MatrixRotationX, {0, 1, 0}, {0, 0, 1}},  {math::MatrixRotationX, {0, 0, 1}, {0, -1, 0}},
      {math::MatrixRotationY, {1, 0, 0}, {0, 0, -1}}, {math::MatrixRotationY, {0, 0, 1}, {1, 0, 0}},
      {math::MatrixRotationZ, {1, 0, 0}, {0, 1, 0}},  {math::MatrixRotationZ, {0, 1, 0}, {-1, 0, 0}},
  };
  for (const Case& c : cases) {
    ExpectNear(math::Vector3TransformNormal(c.input, c.rotation(kPi / 2)), c.expected);
  }
  ExpectNear(math::Vector3TransformNormal({1, 0, 0}, math::MatrixRotationZ(kPi / 6)),
             {std::sqrt(3.0f) / 2, 0.5f, 0});
}

TEST(MathMatrix, PerspectiveFovLHElements) {
  struct Case {
    float fov, aspect, nearZ, farZ;
    float m00, m11, m22, m32;
  };
  // m11 is 1 / tan(fov / 2), m00 is m11 / aspect, m22 is far / (far - near), and m32 is -near ·
  // far / (far - near). For π/3, m11 = 1 / 0.57735 = 1.7320508, and m00 = m11 / (16/9) =
  // 0.97427858.
  const Case cases[] = {
      {kPi / 2, 1, 1, 10, 1.0f, 1.0f, 10.0f / 9.0f, -10.0f / 9.0f},
      {kPi / 2, 2, 1, 10, 0.5f, 1.0f, 10.0f / 9.0f, -10.0f / 9.0f},
      {kPi / 3, 16.0f / 9.0f, 1, 100, 0.97427858f, 1.7320508f, 100.0f / 99.0f, -100.0f / 99.0f},
      {kPi / 4, 1, 0.1f, 1000, 2.4142136f, 2.4142136f, 1000.0f / 999.9f, -100.0f / 999.9f},
  };
  for (const Case& c : cases) {
    const float4x4 p = math::MatrixPerspectiveFovLH(c.fov, c.aspect, c.nearZ, c.farZ);
    float4x4 expected{};
    expected.m[0][0] = c.m00;
    expected.m[1][1] = c.m11;
    expected.m[2][2] = c.m22;
    expected.m[2][3] = 1.0f;
    expected.m[3][2] = c.m32;
    ExpectNear(p, expected);
  }
  // The near plane maps to depth 0, the far plane to 1, with the divide by w.
  const float4x4 p = math::MatrixPerspectiveFovLH(kPi / 2, 1, 1, 10);
  // w is the view-space z. At z = 1, depth is (10/9 - 10/9) / 1 = 0. At z = 10, depth is (100/9 -
  // 10/9) / 10 = 1.
  ExpectNear(math::Vector3TransformCoord({2, -1, 1}, p), {2, -1, 0});
  ExpectNear(math::Vector3TransformCoord({1, 1, 10}, p), {0.1f, 0.1f, 1});
  const math::float4 clip = math::Vector4Transform({1, 1, 10, 1}, p);
  EXPECT_NEAR(clip.w, 10.0f, 1e-5f);
}

TEST(MathMatrix, OrthographicLHElements) {
  const float4x4 o = math::MatrixOrthographicLH(4, 2, 1, 11);
  // The scales are 2/4 and 2/2, and depth scales by 1 / (11 - 1) = 0.1 with offset -0.1, so z = 11
  // maps to 1.1 - 0.1 = 1.
  const float4x4 expected{{{0.5f, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0.1f, 0}, {0, 0, -0.1f, 1}}};
  ExpectNear(o, expected, 1e-7f);
  ExpectNear(math::Vector3TransformCoord({2, -1, 11}, o), {1, -1, 1});
  ExpectNear(math::Vector3TransformCoord({-2, 1, 1}, o), {-1, 1, 0});
}

TEST(MathMatrix, LookAtAndLookToLH) {
  // Eye on -z looking at the origin: the view only moves the world by 5 along z.
  float4x4 expected = math::MatrixTranslation(0, 0, 5);
  ExpectNear(math::MatrixLookAtLH({0, 0, -5}, {0, 0, 0}, {0, 1, 0}), expected, 1e-7f);

  // Eye on +x looking at the origin: world +z is screen right, -x is forward.
  expected = {{{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 5, 1}}};
  const float4x4 view = math::MatrixLookAtLH({5, 0, 0}, {0, 0, 0}, {0, 1, 0});
  ExpectNear(view, expected, 1e-7f);
  ExpectNear(math::Vector3TransformCoord({0, 0, 1}, view), {1, 0, 5});

  // A general eye: it maps to the origin, the focus onto +z at its distance, and the
  // up vector need not be orthogonal to the direction.
  const float3 eye{3, 4, -2};
  const float3 focus{-1, 0.5f, 6};
  const float4x4 general = math::MatrixLookAtLH(eye, focus, {0.2f, 1, 0.1f});
  ExpectNear(math::Vector3TransformCoord(eye, general), {0, 0, 0});
  ExpectNear(math::Vector3TransformCoord(focus, general), {0, 0, math::Length(focus - eye)});
  float determinant = 0.0f;
  math::MatrixInverse(general, &determinant);
  // A determinant of 1 shows the view stays rigid even when the up vector is not orthogonal to the
  // direction.
  EXPECT_NEAR(determinant, 1.0f, 1e-5f);
  // The direction is normalised, so tripling it gives the same view.
  ExpectNear(math::MatrixLookToLH(eye, (focus - eye) * 3.0f, {0.2f, 1, 0.1f}), general);
}

TEST(MathMatrix, TransformCoordAndNormal) {
  const float4x4 m = math::MatrixRotationZ(kPi / 2) * math::MatrixTranslation(5, 6, 7);
  // (1, 0, 0) turns to (0, 1, 0) and then moves by (5, 6, 7); the normal transform skips the
  // translation.
  ExpectNear(math::Vector3TransformCoord({1, 0, 0}, m), {5, 7, 7});
  ExpectNear(math::Vector3TransformNormal({1, 0, 0}, m), {0, 1, 0});
  float4x4 projective = math::MatrixIdentity();
  projective.m[3][3] = 2.0f;
  projective.m[0][3] = 1.0f;
  // w = x + 2, and every component is divided by it.
  ExpectNear(math::Vector3TransformCoord({2, 4, 8}, projective), {0.5f, 1, 2});
  ExpectNear(math::Vector3TransformNormal({2, 4, 8}, projective), {2, 4, 8});
}

TEST(MathMatrix, PickRayThroughAProjectedPointMeetsIt) {
  // The picking path: a pixel back through projection and inverse view onto the point.
  const float3 eye{-30, 40, 10};
  const float3 target{5, 0, -2};
  const float4x4 view = math::MatrixLookToLH(eye, target - eye, {0, 1, 0});
  const float4x4 projection = math::MatrixPerspectiveFovLH(0.8f, 1.5f, 1, 500);
  const float width = 900, height = 600;
  const float4x4 inverseView = math::MatrixInverse(view);
  for (const float3 point : {target, float3{12, 3, 7}, float3{-4, -6, 1}}) {
    // The point goes to device coordinates, then to a pixel with y growing downward, then back to
    // a view-space direction at z = 1 by undoing the x and y scales of the projection.
    const float3 ndc = math::Vector3TransformCoord(point, view * projection);
    const float x = (ndc.x + 1) * 0.5f * width;
    const float y = (1 - ndc.y) * 0.5f * height;
    const float vx = (2 * x / width - 1) / projection.m[0][0];
    const float vy = (1 - 2 * y / height) / projection.m[1][1];
    const float3 origin = math::Vector3TransformCoord({0, 0, 0}, inverseView);
    const float3 direction = math::Normalize(math::Vector3TransformNormal({vx, vy, 1}, inverseView));
    ExpectNear(origin, eye, 1e-4f);
    const float3 toPoint = point - origin;
    // The point on the ray closest to the target must be the target itself, so the ray passes
    // through it.
    ExpectNear(origin + direction * math::Dot(toPoint, direction), point, 1e-3f);
  }
}

}  // namespace
