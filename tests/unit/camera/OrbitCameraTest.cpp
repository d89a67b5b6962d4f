/*
 * Checks the orbit camera through its public fields: the angles and eye of each preset view, orbit
 * and pan per mouse pixel, wheel zoom in both projections, fitting to a bounding box, lights that
 * follow the view, the pick tolerance and the gizmo arms. Each test builds a fresh camera, sets
 * only the fields it needs, and compares with exact values or a tolerance.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "viewer/OrbitCamera.h"

namespace {

using math::float3;

// Compares component by component; the default 1e-4 suits unit vectors and small coordinates, and
// callers checking world positions of tens pass a looser tolerance.
void ExpectNear(float3 actual, float3 expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Where the eye of each view sits, as a unit offset from the target (x east, y up, z north).
struct ViewCase {
  CameraView view;
  // Both angles are compared exactly, so they must be the very float literals SetCameraView
  // stores; eyeOffset is a unit vector that is scaled by the radius.
  float theta, phi;
  float3 eyeOffset;
};

TEST(OrbitCameraViews, EachViewLooksTowardsItsName) {
  const ViewCase cases[] = {
      {CameraView::View3D, 1.5707964f, 0.7853982f, {-0.7071068f, 0.7071068f, 0.0f}},
      {CameraView::North, 0.0f, 1.5707964f, {0, 0, -1}},
      {CameraView::South, 3.1415927f, 1.5707964f, {0, 0, 1}},
      {CameraView::East, 1.5707964f, 1.5707964f, {-1, 0, 0}},
      {CameraView::West, -1.5707964f, 1.5707964f, {1, 0, 0}},
      {CameraView::Top, 3.1415927f, 3.1405928f, {0, -1, 0}},
      {CameraView::Bottom, 0.0f, 0.001f, {0, 1, 0}},
  };
  // Every view starts from the same off-axis angles and a target away from the origin, so a view
  // that set only one angle or ignored the target would show.
  for (const ViewCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.view));
    OrbitCamera cam;
    cam.mTheta = 0.3f;
    cam.mPhi = 0.2f;
    cam.mTarget = {10, 20, 30};
    cam.mRadius = 5;
    cam.SetCameraView(c.view);
    EXPECT_EQ(cam.mTheta, c.theta);
    EXPECT_EQ(cam.mPhi, c.phi);
    // SetCameraView only sets the angles; the eye and view matrix are recomputed here. With radius
    // 5 the North eye is (10, 20, 30) + (0, 0, -1) × 5 = (10, 20, 25).
    cam.UpdateEyeAndView();
    ExpectNear(cam.mEyePos, float3{10, 20, 30} + c.eyeOffset * 5.0f, 1e-2f);
    // The target lies straight ahead on the view axis: view-space x and y zero, z the radius.
    const float3 inView = math::Vector3TransformCoord(cam.mTarget, cam.mView);
    ExpectNear(inView, {0, 0, 5}, 1e-3f);
    // The third column of the view matrix is the viewing direction.
    ExpectNear({cam.mView.m[0][2], cam.mView.m[1][2], cam.mView.m[2][2]}, -c.eyeOffset, 1e-2f);
  }
}

TEST(OrbitCameraViews, UnknownViewChangesNothing) {
  OrbitCamera cam;
  cam.mTheta = 0.3f;
  cam.mPhi = 0.2f;
  // Values that match no listed view must leave both angles exactly as they were.
  cam.SetCameraView(static_cast<CameraView>(7));
  cam.SetCameraView(static_cast<CameraView>(-1));
  EXPECT_EQ(cam.mTheta, 0.3f);
  EXPECT_EQ(cam.mPhi, 0.2f);
}

TEST(OrbitCameraOrbit, QuarterDegreePerPixelAndStopsShortOfThePoles) {
  OrbitCamera cam;
  cam.mLastMouseX = 100;
  cam.mLastMouseY = 100;
  cam.OrbitTo(60, 80);  // 40 px left, 20 px up
  // k is a quarter of a degree in radians, about 0.0043633.
  const float k = 0.25f * 0.017453292f;
  // From the default angles HalfPi and QuarterPi: theta falls by 40 k, ten degrees or about
  // 0.1745, and phi rises by 20 k, five degrees or about 0.0873.
  EXPECT_FLOAT_EQ(cam.mTheta, camera::HalfPi - 40 * k);
  EXPECT_FLOAT_EQ(cam.mPhi, camera::QuarterPi + 20 * k);

  // A huge move clamps phi rather than wrapping it; the limits are 0.001 inside 0 and pi, the same
  // phi values as the Bottom and Top views.
  cam.OrbitTo(100, -100000);  // far up: the eye goes below, stopped at the limit
  EXPECT_EQ(cam.mPhi, 3.1405928f);
  cam.OrbitTo(100, 100000);
  EXPECT_EQ(cam.mPhi, 0.001f);
}

TEST(OrbitCameraPan, TargetMovesAlongScreenUpAndRight) {
  OrbitCamera cam;
  cam.SetCameraView(CameraView::North);  // looking north: right is east (+x), up is +y
  // Pan distance is pixels × k × pan step: 10 px gives 10 × 0.0043633 × 100, about 4.36 world
  // units.
  cam.mPanStep = 100;
  cam.mTarget = {0, 0, 0};
  cam.mLastMouseX = 50;
  cam.mLastMouseY = 50;
  const float k = 0.25f * 0.017453292f;
  cam.PanTo(50, 40);  // pointer 10 px up: the target goes down, so the scene follows upwards
  ExpectNear(cam.mTarget, {0, -10 * k * 100, 0});
  // The target is reset so the second pan's expected value starts from the origin.
  cam.mTarget = {};
  cam.PanTo(60, 50);  // pointer 10 px right: the target goes west
  ExpectNear(cam.mTarget, {-10 * k * 100, 0, 0});
}

TEST(OrbitCameraWheel, FieldOfViewSteppedWithinLimits) {
  OrbitCamera cam;
  // Each notch of -120 widens the field by one degree: ten take the default 45 to 55, then it
  // stops at 80; notches of +120 narrow it only down to 1, and a zero delta leaves it.
  for (int i = 0; i < 10; ++i) cam.ZoomWheel(-120, true);
  EXPECT_EQ(cam.mFieldOfView, 55.0f);
  for (int i = 0; i < 100; ++i) cam.ZoomWheel(-120, true);
  EXPECT_EQ(cam.mFieldOfView, 80.0f);
  for (int i = 0; i < 100; ++i) cam.ZoomWheel(120, true);
  EXPECT_EQ(cam.mFieldOfView, 1.0f);
  cam.ZoomWheel(0, true);
  EXPECT_EQ(cam.mFieldOfView, 1.0f);
}

TEST(OrbitCameraWheel, OrthographicHeightHasNoLimit) {
  OrbitCamera cam;
  cam.mOrthoHeight = 100;
  // A notch scales the height by a tenth of its current value: 100 to 90, then up by a tenth of 90
  // to 99, so one notch in and one out do not cancel.
  cam.ZoomWheel(120, false);
  EXPECT_FLOAT_EQ(cam.mOrthoHeight, 90.0f);
  cam.ZoomWheel(-120, false);
  EXPECT_FLOAT_EQ(cam.mOrthoHeight, 99.0f);
  // Two hundred notches in give 100 × 0.9^200, about 7e-8: there is no lower bound, yet the height
  // never reaches zero.
  for (int i = 0; i < 200; ++i) cam.ZoomWheel(120, false);
  EXPECT_GT(cam.mOrthoHeight, 0.0f);
  EXPECT_LT(cam.mOrthoHeight, 1e-6f);
  // The perspective field stays at its default 45 while only the orthographic height changes.
  EXPECT_EQ(cam.mFieldOfView, 45.0f);
}

TEST(OrbitCameraFit, ScaleFromTheExtents) {
  OrbitCamera cam;
  // Extents 30, 6 and 12 have mean 16: the pan step is the mean, the radius twice it, the
  // orthographic height the largest extent, the far plane 25 × (30 + 12 + 32) = 1850, and the
  // target the box centre.
  ASSERT_TRUE(cam.FitToBox({0, 0, 0}, {30, 6, 12}));
  EXPECT_FLOAT_EQ(cam.mOrthoHeight, 30);
  EXPECT_FLOAT_EQ(cam.mPanStep, 16);
  EXPECT_FLOAT_EQ(cam.mRadius, 32);
  EXPECT_FLOAT_EQ(cam.mFarPlane, 25 * 30 + 25 * 12 + 25 * 32);
  ExpectNear(cam.mTarget, {15, 3, 6});
  EXPECT_EQ(cam.mFieldOfView, 45.0f);
  EXPECT_EQ(cam.mPhi, camera::QuarterPi);
}

TEST(OrbitCameraFit, OrthoHeightIsTheLargestExtent) {
  OrbitCamera cam;
  ASSERT_TRUE(cam.FitToBox({0, 0, 0}, {1, 50, 2}));
  EXPECT_FLOAT_EQ(cam.mOrthoHeight, 50);
  // A second fit shows the height follows whichever axis is largest, here y and then z.
  ASSERT_TRUE(cam.FitToBox({0, 0, 0}, {1, 2, 70}));
  EXPECT_FLOAT_EQ(cam.mOrthoHeight, 70);
}

TEST(OrbitCameraFit, FlatSceneStillGetsARadius) {
  OrbitCamera cam;
  ASSERT_TRUE(cam.FitToBox({-10, 5, -20}, {10, 5, 20}));
  EXPECT_GT(cam.mRadius, 0.0f);
  // Zero y extent: extents 20, 0 and 40 have mean 20, so the radius is twice that, 40, not zero.
  EXPECT_FLOAT_EQ(cam.mRadius, 2.0f * 60.0f / 3.0f);
  ExpectNear(cam.mTarget, {0, 5, 0});
}

TEST(OrbitCameraFit, EmptyPointOrOverflowingBoxKeepsThePreviousCamera) {
  // Four boxes a fit must reject: min above max, zero extent, an extent that overflows to infinity
  // (FLT_MAX minus -FLT_MAX), and a NaN corner.
  const float3 boxes[][2] = {
      {{FLT_MAX, FLT_MAX, FLT_MAX}, {-FLT_MAX, -FLT_MAX, -FLT_MAX}},  // empty
      {{4, 5, 6}, {4, 5, 6}},                                          // one point
      {{-FLT_MAX, 0, 0}, {FLT_MAX, 1, 1}},                             // extent overflows
      {{0, 0, 0}, {NAN, 1, 1}},
  };
  for (const auto& box : boxes) {
    OrbitCamera cam;
    ASSERT_TRUE(cam.FitToBox({0, 0, 0}, {10, 10, 10}));
    // The copy lets every fitted field be compared after the refused fit.
    const OrbitCamera before = cam;
    EXPECT_FALSE(cam.FitToBox(box[0], box[1]));
    EXPECT_EQ(cam.mRadius, before.mRadius);
    EXPECT_EQ(cam.mFarPlane, before.mFarPlane);
    EXPECT_EQ(cam.mOrthoHeight, before.mOrthoHeight);
    EXPECT_EQ(cam.mPanStep, before.mPanStep);
    EXPECT_EQ(cam.mTarget, before.mTarget);
  }
}

TEST(OrbitCameraLights, FollowTheViewAndStayUnitLength) {
  OrbitCamera cam;
  cam.mTarget = {0, 0, 0};
  cam.mRadius = 10;
  cam.SetCameraView(CameraView::North);
  cam.UpdateEyeAndView();
  // The lights start zeroed, so only what LightsFollowView writes can be seen.
  std::array<DirectionalLight, 3> lights{};
  cam.LightsFollowView(lights);
  // Looking north (+z): right is +x; light 0 along the view turned right, light 1 turned left.
  ExpectNear(lights[0].direction, math::Normalize({1, 0, 1}));
  ExpectNear(lights[1].direction, math::Normalize({-1, 0, 1}));
  // Light 2 leans down by the length of (f.x, f.y), which is 0 for a level view.
  ExpectNear(lights[2].direction, {0, 0, 1});

  // With following switched off the lights must come back exactly as they were passed in.
  cam.mLightsFollowCamera = false;
  std::array<DirectionalLight, 3> unchanged{};
  unchanged[0].direction = {0.57735f, -0.57735f, 0.57735f};
  cam.LightsFollowView(unchanged);
  EXPECT_EQ(unchanged[0].direction, (float3{0.57735f, -0.57735f, 0.57735f}));
}

TEST(OrbitCameraLights, ZeroVectorStaysZero) {
  OrbitCamera cam;
  cam.mTheta = 0.0f;
  cam.mPhi = camera::HalfPi;
  // f = (-1, 0, 0) with cos theta 1: light 0 is (0, 0, 0).
  cam.mView = math::MatrixIdentity();
  // Only the third column is edited, the rest stays identity; exact equality to zero rules out a
  // NaN from normalising a zero vector.
  cam.mView.m[0][2] = -1;
  cam.mView.m[2][2] = 0;
  std::array<DirectionalLight, 3> lights{};
  cam.LightsFollowView(lights);
  EXPECT_EQ(lights[0].direction, (float3{0, 0, 0}));
}

TEST(OrbitCameraPickTolerance, SixPixelsAtTheTarget) {
  OrbitCamera cam;
  cam.mOrthoHeight = 600;
  // Orthographic: 600 world units over 600 pixels is one unit a pixel, so six pixels are 6 units.
  EXPECT_FLOAT_EQ(cam.PickToleranceFor(600, false), 6.0f);
  cam.mFieldOfView = 90;
  cam.mTarget = {0, 0, 0};
  cam.mRadius = 50;
  cam.UpdateEyeAndView();
  // tan 45 = 1: the visible height at distance 50 is 100 world units on 600 pixels.
  EXPECT_NEAR(cam.PickToleranceFor(600, true), 1.0f, 1e-4f);
  cam.mPickTolerance = 3;
  // A zero viewport height gives no scale, so the stored mPickTolerance is returned unchanged.
  EXPECT_EQ(cam.PickToleranceFor(0, true), 3.0f);
}

TEST(OrbitCameraGizmo, ArmsFromTheExtents) {
  // Origin (1, 2, 3) with box extents 10, 20 and 30: the expected arms reach 5 along x, 15 along y
  // and 15 along z from the origin, every vertex in one colour.
  const auto v = camera::GizmoVertices({1, 2, 3}, {0, 0, 0}, {10, 20, 30});
  ExpectNear(v[0].position, {1, 2, 3});
  ExpectNear(v[1].position, {6, 2, 3});
  ExpectNear(v[2].position, {1, 17, 3});
  ExpectNear(v[3].position, {1, 2, 18});
  for (const VertexPC& vertex : v) EXPECT_EQ(vertex.colour, (math::float4{0, 255, 255, 1}));
  // An empty box, min above max, collapses every vertex onto the origin point.
  const auto empty = camera::GizmoVertices({1, 2, 3}, {FLT_MAX, FLT_MAX, FLT_MAX}, {-FLT_MAX, -FLT_MAX, -FLT_MAX});
  for (const VertexPC& vertex : empty) ExpectNear(vertex.position, {1, 2, 3});
}

TEST(OrbitCameraEye, BeforeAnyFitTheViewIsFinite) {
  OrbitCamera cam;
  // Default fields with no fit must still yield a view matrix without NaN or infinity.
  cam.UpdateEyeAndView();
  for (const auto& row : cam.mView.m) {
    for (const float value : row) EXPECT_TRUE(std::isfinite(value));
  }
}

}  // namespace
