/*
 * Checks the projection matrix OrbitCamera builds for a client size: it must equal the math
 * library's left-handed perspective or orthographic matrix with near plane 1 and the camera's far
 * plane. A size or height it cannot use must make UpdateProjectionFor return false and keep the
 * previous matrix.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "viewer/OrbitCamera.h"

namespace {

void ExpectMatrixNear(const math::float4x4& a, const math::float4x4& b, float tolerance) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(a.m[i][j], b.m[i][j], tolerance) << i << "," << j;
  }
}

TEST(Projection, PerspectiveIsTheLeftHandedFovProjection) {
  OrbitCamera cam;
  cam.mFieldOfView = 45;
  cam.mFarPlane = 5000;
  // Aspect 1280 / 720 is about 1.778, and 45 degrees is about 0.785 radians.
  ASSERT_TRUE(cam.UpdateProjectionFor(1280, 720, true));
  const math::float4x4 expected =
      math::MatrixPerspectiveFovLH(45.0f * 3.1415927f / 180.0f, 1280.0f / 720.0f, 1.0f, 5000.0f);
  ExpectMatrixNear(cam.mProj, expected, 1e-4f);
  // The near plane maps to depth 0, the far plane to 1.
  const math::float4 nearPoint = math::Vector4Transform({0, 0, 1, 1}, cam.mProj);
  const math::float4 farPoint = math::Vector4Transform({0, 0, 5000, 1}, cam.mProj);
  // Depth is read after the divide by w.
  EXPECT_NEAR(nearPoint.z / nearPoint.w, 0.0f, 1e-5f);
  EXPECT_NEAR(farPoint.z / farPoint.w, 1.0f, 1e-5f);
}

TEST(Projection, OrthographicCoversAspectTimesHeight) {
  OrbitCamera cam;
  cam.mOrthoHeight = 200;
  cam.mFarPlane = 1001;
  ASSERT_TRUE(cam.UpdateProjectionFor(800, 400, false));
  // The width is 800 / 400 × 200 = 400, so the box spans ±200 by ±100 and its far corner (200,
  // 100, 1001) maps to (1, 1, 1).
  ExpectMatrixNear(cam.mProj, math::MatrixOrthographicLH(400.0f, 200.0f, 1.0f, 1001.0f), 1e-6f);
  const math::float4 corner = math::Vector4Transform({200, 100, 1001, 1}, cam.mProj);
  EXPECT_NEAR(corner.x, 1.0f, 1e-6f);
  EXPECT_NEAR(corner.y, 1.0f, 1e-6f);
  EXPECT_NEAR(corner.z, 1.0f, 1e-6f);
}

TEST(Projection, EmptyClientAreaOrZeroHeightKeepsTheProjection) {
  OrbitCamera cam;
  cam.mFarPlane = 100;
  cam.mOrthoHeight = 10;
  ASSERT_TRUE(cam.UpdateProjectionFor(100, 100, false));
  const math::float4x4 before = cam.mProj;
  EXPECT_FALSE(cam.UpdateProjectionFor(100, 0, false));
  EXPECT_FALSE(cam.UpdateProjectionFor(0, 100, true));
  // A zero orthographic height is refused even with a valid client size.
  cam.mOrthoHeight = 0;  // before any fit
  EXPECT_FALSE(cam.UpdateProjectionFor(100, 100, false));
  // After three refusals the matrix is exactly the one built first.
  EXPECT_EQ(cam.mProj, before);
}

TEST(Projection, WiderFieldOfViewShrinksTheScene) {
  OrbitCamera cam;
  cam.mFarPlane = 1000;
  // The size is valid, so the return value is not checked here.
  cam.UpdateProjectionFor(100, 100, true);
  const float narrow = cam.mProj.m[1][1];
  for (int i = 0; i < 10; ++i) cam.ZoomWheel(-120, true);
  cam.UpdateProjectionFor(100, 100, true);
  EXPECT_LT(cam.mProj.m[1][1], narrow);
  // m[1][1] is the vertical scale 1 / tan(fov / 2): 45 degrees gives about 2.414, 55 degrees about
  // 1.921.
  EXPECT_NEAR(cam.mProj.m[1][1], 1.0f / std::tan(55.0f * 3.1415927f / 360.0f), 1e-4f);
}

}  // namespace
