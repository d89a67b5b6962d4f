/*
 * Checks the per-frame camera and light math on a ViewerState. AdvanceCamera and AdvanceLight turn
 * the azimuths by their spins and rebuild the view matrix and the light directions. CameraEye
 * places the eye on a sphere around the look-at point, whose stored y and z are swapped.
 * UpdateTransparencyUsed recounts objects from the per-kind counts and latches the transparency
 * flag.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "legacy/FrameMath.h"

namespace pentaro {
namespace {

// 5 units times 0.005 adds 0.025 to the camera's 10 degrees. The light's -5 takes 0.025 off its
// default, so 239.975 implies that the default light azimuth is 240.
TEST(FrameMath, SpinsTurnTheCameraAndTheLightByFiveThousandthsOfADegreePerUnit) {
  ViewerState state;
  state.cameraSpin = 5;
  state.lightSpin = -5;
  state.cameraAzimuth = 10;
  AdvanceCamera(state);
  AdvanceLight(state);
  EXPECT_FLOAT_EQ(state.cameraAzimuth, 10.025f);
  EXPECT_FLOAT_EQ(state.lightAzimuth, 239.975f);
}

// The second light is the first mirrored through the vertical axis. With default settings both
// colours stay zero.
TEST(FrameMath, SecondLightDiffersOnlyInTheSignsOfXAndY) {
  ViewerState state;
  state.sceneSize = 10;
  const FrameLights lights = AdvanceLight(state);
  const math::float4 a = lights.directions[0], b = lights.directions[1];
  EXPECT_NEAR(math::Length(math::XYZ(a)), 1.0f, 1e-6f);
  // w is 1, not 0, in both directions.
  EXPECT_EQ(b, (math::float4{-a.x, -a.y, a.z, 1.0f}));
  EXPECT_GT(a.y, 0.0f);  // elevation 50 degrees
  EXPECT_EQ(lights.colours[0], (math::float4{}));
  EXPECT_EQ(lights.colours[1], (math::float4{}));
}

TEST(FrameMath, EyeOrbitsTheTargetWithTheVerticalFileAxisUp) {
  ViewerState state;
  state.cameraTarget = {1, 2, 3};  // file axes: look at (1, 3, 2)
  state.cameraDistance = 10;
  state.cameraElevation = 0;
  state.cameraAzimuth = 0;
  const math::float3 eye = CameraEye(state);
  EXPECT_NEAR(eye.x, 1.0f, 1e-5f);
  EXPECT_NEAR(eye.y, 3.0f, 1e-5f);
  // At azimuth 0 and elevation 0 the eye stands the full distance back along -z: 2 - 10 = -8.
  EXPECT_NEAR(eye.z, 2.0f - 10.0f, 1e-5f);
  state.cameraElevation = 90;
  // Elevation 90 lifts the eye straight above the target: 3 + 10 = 13.
  EXPECT_NEAR(CameraEye(state).y, 13.0f, 1e-5f);

  state.cameraElevation = 45;
  AdvanceCamera(state);
  // The look-at point lies on the view's z axis, straight ahead.
  const math::float3 ahead = math::Vector3TransformCoord({1, 3, 2}, state.viewMatrix);
  EXPECT_NEAR(ahead.x, 0.0f, 1e-5f);
  EXPECT_NEAR(ahead.y, 0.0f, 1e-5f);
  // The look-at point is 10 units away in view space, which is the camera distance.
  EXPECT_NEAR(ahead.z, 10.0f, 1e-4f);
}

// Azimuth 0 looks along +z (stored axes), 90 along +x; the light points from that side, the eye stands opposite.
TEST(FrameMath, AzimuthTurnsFromZTowardsXForTheLightAndTheEye) {
  // Each case gives expected unit vectors; eyeStep is later scaled by the distance of 2.
  struct Case {
    float azimuth, elevation;
    math::float3 light;    // first light direction
    math::float3 eyeStep;  // eye minus look-at point, over the distance
  };
  // sqrt(0.5) ≈ 0.7071 is both sin 45 and cos 45, the components of the 45-degree case.
  const float c = std::sqrt(0.5f);
  const Case cases[] = {
      {0, 0, {0, 0, 1}, {0, 0, -1}},
      {90, 0, {1, 0, 0}, {-1, 0, 0}},
      {180, 0, {0, 0, -1}, {0, 0, 1}},
      {270, 0, {-1, 0, 0}, {1, 0, 0}},
      {30, 0, {0.5f, 0, 0.8660254f}, {-0.5f, 0, -0.8660254f}},
      {90, 45, {c, c, 0}, {-c, c, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << "azimuth " << k.azimuth << ", elevation " << k.elevation);
    ViewerState state;
    // sceneSize is set here as in the two-lights test; the expected directions are unit vectors in
    // either case.
    state.sceneSize = 3;
    state.lightAzimuth = k.azimuth;
    state.lightElevation = k.elevation;
    const math::float4 light = AdvanceLight(state).directions[0];
    EXPECT_NEAR(light.x, k.light.x, 1e-5f);
    EXPECT_NEAR(light.y, k.light.y, 1e-5f);
    EXPECT_NEAR(light.z, k.light.z, 1e-5f);

    state.cameraTarget = {4, 5, 6};  // file axes: the look-at point is (4, 6, 5)
    state.cameraDistance = 2;
    state.cameraAzimuth = k.azimuth;
    state.cameraElevation = k.elevation;
    const math::float3 eye = CameraEye(state);
    // Eye = look-at (4, 6, 5) + 2 × eyeStep. At azimuth 30 this gives x = 4 - 1 = 3.
    EXPECT_NEAR(eye.x, 4 + 2 * k.eyeStep.x, 1e-5f);
    EXPECT_NEAR(eye.y, 6 + 2 * k.eyeStep.y, 1e-5f);
    EXPECT_NEAR(eye.z, 5 + 2 * k.eyeStep.z, 1e-5f);
  }
}

// objectCount is rebuilt from kindObjectCounts: 2 triangle objects give 2.
TEST(FrameMath, TransparencyUsedIsSetByAnyTransparentObjectAndNeverCleared) {
  ViewerState state;
  state.kindObjectCounts[KindTriangles] = 2;
  state.objectTransparent = {false, false};
  UpdateTransparencyUsed(state);
  EXPECT_EQ(state.objectCount, 2);
  EXPECT_FALSE(state.transparencyUsed);
  state.objectTransparent[1] = true;  // hidden or not does not matter
  state.objectVisible = {true, false};
  UpdateTransparencyUsed(state);
  EXPECT_TRUE(state.transparencyUsed);
  state.objectTransparent = {};
  state.kindObjectCounts = {};
  // Clearing both the flags and the counts leaves the latched flag true.
  UpdateTransparencyUsed(state);
  EXPECT_TRUE(state.transparencyUsed);
}

}  // namespace
}  // namespace pentaro
