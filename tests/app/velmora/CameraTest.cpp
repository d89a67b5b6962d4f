/*
 * Tests the editor camera: orbit, pan, wheel zoom, Shift-wheel alpha, target centring, the
 * per-frame scene update, the fixed views, resizing and degenerate scenes. VelmoraCamera loads a
 * two-segment box first, while VelmoraCameraScenes starts from the bare app and loads its own
 * projects. Mouse handlers are called directly with button flags and coordinates. Each drag is
 * measured from the previous move, so a move with no buttons first sets the starting point.
 * Rendered checks locate pure-colour markers in the frame and classify their average offset from
 * the centre.
 */
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include <array>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "VelmoraFixture.h"

namespace velmora_test {
namespace {

std::string BoxProject() {
  // The box spans 0 to 100 in x, 0 to 60 in y and 0 to 40 in z, in file coordinates.
  return LinesRecord("Box", {"0,0,0,100,0,40", "100,0,40,100,60,40"}, 255);
}

void SendLeftShift(QWidget* target, bool down) {
  QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Shift,
                  down ? Qt::ShiftModifier : Qt::NoModifier, 0, 0xffe1, 0);
  QCoreApplication::sendEvent(target, &event);
}

class VelmoraCamera : public VelmoraApp {
 protected:
  void SetUp() override {
    VelmoraApp::SetUp();
    ASSERT_TRUE(app->New(WriteFile("box.kvx", BoxProject())));
  }
};

TEST_F(VelmoraCamera, LeftDragOrbitsAndRightDragPansOnlyIn3D) {
  app->OnMouseMove(0, 100, 100);
  // Dragging 40 pixels up with the left button raises phi from its starting quarter pi by 40
  // pixels' worth of radians.
  app->OnMouseMove(win::MK_LBUTTON, 100, 60);
  EXPECT_FLOAT_EQ(app->mPhi, camera::QuarterPi + 40 * camera::RadiansPerPixel);
  EXPECT_EQ(app->mLastMouseY, 60);
  const math::float3 target = app->mTarget;
  // A right drag pans, so the target moves.
  app->OnMouseMove(win::MK_RBUTTON, 120, 60);
  EXPECT_NE(app->mTarget, target);

  app->mCameraView = CameraView::North;
  app->ApplyCameraView();
  EXPECT_EQ(app->mTheta, 0.0f);
  EXPECT_EQ(app->mPhi, camera::HalfPi);
  const math::float3 fixedTarget = app->mTarget;
  // In a fixed view, drags change neither the angles nor the target but still record the mouse
  // position.
  app->OnMouseMove(win::MK_LBUTTON, 10, 10);
  app->OnMouseMove(win::MK_RBUTTON, 300, 200);
  EXPECT_EQ(app->mTheta, 0.0f);
  EXPECT_EQ(app->mPhi, camera::HalfPi);
  EXPECT_EQ(app->mTarget, fixedTarget);
  EXPECT_EQ(app->mLastMouseX, 300);
}

TEST_F(VelmoraCamera, OrbitStopsShortOfThePoles) {
  app->OnMouseMove(0, 0, 0);
  // A huge upward drag clamps phi at pi minus 0.001, and a huge downward one at 0.001, so the
  // camera never reaches a pole.
  app->OnMouseMove(win::MK_LBUTTON, 0, -100000);
  EXPECT_EQ(app->mPhi, 3.1405928f);
  app->OnMouseMove(win::MK_LBUTTON, 0, 100000);
  EXPECT_EQ(app->mPhi, 0.001f);
}

TEST_F(VelmoraCamera, WheelInPerspectiveChangesTheFieldOfViewAndTheProjection) {
  ASSERT_EQ(app->mSettings.ProjectionType(), "Perspective");
  const float before = app->mProj.m[1][1];
  // Each -120 notch widens the field of view by one degree: ten take 45 to 55, and it stops at 80.
  // A wider view gives a smaller m[1][1].
  for (int i = 0; i < 10; ++i) app->OnMouseWheel(-120);
  EXPECT_EQ(app->mFieldOfView, 55.0f);
  EXPECT_LT(app->mProj.m[1][1], before);
  for (int i = 0; i < 100; ++i) app->OnMouseWheel(-120);
  EXPECT_EQ(app->mFieldOfView, 80.0f);
}

TEST_F(VelmoraCamera, WheelInOrthographicScalesTheHeight) {
  app->mSettings.SetProjectionType("Orthogonal");
  app->UpdateProjection();
  const float height = app->mOrthoHeight;
  // A +120 notch scales the height by 0.9 and a -120 notch by 1.1, so the pair nets 0.99 rather
  // than returning exactly. m[1][1] stays 2 / height.
  app->OnMouseWheel(120);
  EXPECT_FLOAT_EQ(app->mOrthoHeight, height * 0.9f);
  EXPECT_NEAR(app->mProj.m[1][1], 2.0f / (height * 0.9f), 1e-6f);
  app->OnMouseWheel(-120);
  EXPECT_FLOAT_EQ(app->mOrthoHeight, height * 0.9f * 1.1f);
  EXPECT_EQ(app->mFieldOfView, 45.0f);
}

TEST_F(VelmoraCamera, ShiftWheelChangesTheAlphaWithoutLimitAndLeavesTheProjection) {
  QWidget* client = app->GetMainWindow()->ClientWidget();
  SendLeftShift(client, true);
  const math::float4x4 projection = app->mProj;
  // Alpha starts at 0.4 and each +120 notch subtracts 0.05, so nine notches reach -0.05, below
  // zero with no clamp.
  for (int i = 0; i < 9; ++i) app->OnMouseWheel(120);
  EXPECT_NEAR(app->mGlobalAlpha, 0.4f - 9 * 0.05f, 1e-5f);
  EXPECT_LT(app->mGlobalAlpha, 0.0f);
  app->OnMouseWheel(-120);
  EXPECT_NEAR(app->mGlobalAlpha, 0.4f - 8 * 0.05f, 1e-5f);
  EXPECT_EQ(app->mProj, projection);
  EXPECT_EQ(app->mFieldOfView, 45.0f);
  SendLeftShift(client, false);
  app->OnMouseWheel(120);
  // Once Shift is released the same notch narrows the field of view instead, from 45 to 44.
  EXPECT_EQ(app->mFieldOfView, 44.0f);
}

TEST_F(VelmoraCamera, CentreTargetPutsTheTargetInTheSceneBoxCentre) {
  app->OnMouseMove(0, 0, 0);
  app->OnMouseMove(win::MK_RBUTTON, 50, 50);
  app->CentreTarget();
  // The box centre in file coordinates is (50, 30, 20). Stored axes swap y and z, giving (50, 20,
  // 30).
  EXPECT_EQ(app->mTarget, (math::float3{50, 20, 30}));
  const float radius = app->mRadius;
  app->CloseAll();
  app->CentreTarget();  // the empty box: +FLT_MAX and -FLT_MAX cancel
  EXPECT_EQ(app->mTarget, (math::float3{0, 0, 0}));
  // Centring an empty scene leaves the radius as it was.
  EXPECT_EQ(app->mRadius, radius);
}

TEST_F(VelmoraCamera, UpdateSceneDerivesEyeViewLightsAlphaAndPickTolerance) {
  app->mGlobalAlpha = 0.25f;
  app->UpdateScene(0.0f);
  EXPECT_EQ(app->mEyePos, camera::EyePosition(app->mTarget, app->mRadius, app->mPhi, app->mTheta));
  const math::float3 inView = math::Vector3TransformCoord(app->mTarget, app->mView);
  EXPECT_NEAR(inView.z, app->mRadius, 1e-2f);
  EXPECT_NEAR(math::Length(app->mDirLights[0].direction), 1.0f, 1e-5f);
  // The light must be unit length and must not stay on the fixed diagonal.
  EXPECT_NE(app->mDirLights[0].direction, (math::float3{0.57735f, -0.57735f, 0.57735f}));
  // The global alpha is copied into each object's diffuse alpha.
  EXPECT_EQ(app->Models()[1]->objects[0]->mMaterial.diffuse.w, 0.25f);
  // The world size of 12 pixels at the target distance: tan(22.5 degrees) is about 0.414. With a
  // 600-pixel client and radius 100, that gives 0.414 * 12 / 600 * 100, about 0.83.
  const float expected = std::tan(45.0f * 0.5f * camera::Pi / 180.0f) * 12.0f /
                         static_cast<float>(app->mClientHeight) * app->mRadius;
  EXPECT_NEAR(app->mPickTolerance, expected, 1e-4f);
}

// A cross of three segments about a file point (x, y, z up).
std::vector<std::string> Cross(int x, int y, int z) {
  const auto point = [](int px, int py, int pz) {
    return std::to_string(px) + "," + std::to_string(py) + "," + std::to_string(pz);
  };
  return {point(x - 10, y, z) + "," + point(x + 10, y, z), point(x, y - 10, z) + "," + point(x, y + 10, z),
          point(x, y, z - 10) + "," + point(x, y, z + 10)};
}

struct ScreenOffset {
  int count = 0;
  float right = 0.0f;  // pixels right of the centre of the frame
  float up = 0.0f;     // pixels above it
};

// Where the pixels of one pure channel (0 red, 1 green, 2 blue) lie, on average.
ScreenOffset OffsetOfChannel(const gpu::Image& image, int channel) {
  ScreenOffset offset;
  for (unsigned y = 0; y < image.height; ++y) {
    for (unsigned x = 0; x < image.width; ++x) {
      const std::uint8_t* p = image.Pixel(x, y);
      // Counts a pixel only when its channel is at least 200 and both others at most 60. This
      // excludes the grey marker, whose channels are all 128, and the dark background.
      if (p[channel] < 200 || p[(channel + 1) % 3] > 60 || p[(channel + 2) % 3] > 60) continue;
      ++offset.count;
      offset.right += static_cast<float>(x) - static_cast<float>(image.width) * 0.5f;
      // Offsets are measured from the frame centre, with y flipped so up is positive.
      offset.up += static_cast<float>(image.height) * 0.5f - static_cast<float>(y);
    }
  }
  if (offset.count > 0) {
    offset.right /= static_cast<float>(offset.count);
    offset.up /= static_cast<float>(offset.count);
  }
  return offset;
}

// Markers east (red), north (green) and above (blue) of the target, which the
// grey one opposite puts at the origin. Each view shows them on its own sides:
// -1 left or below the centre, 0 on the centre line, 1 right or above.
using VelmoraCameraScenes = VelmoraApp;

TEST_F(VelmoraCameraScenes, EachViewShowsTheSceneFromItsSide) {
  std::string project;
  for (const auto& [name, colour, at] : {std::tuple{"East", 0x0000FF, std::array{80, 0, 0}},
                                         std::tuple{"North", 0x00FF00, std::array{0, 80, 0}},
                                         std::tuple{"Up", 0xFF0000, std::array{0, 0, 80}},
                                         std::tuple{"Far", 0x808080, std::array{-80, -80, -80}}}) {
    project += LinesRecord(name, Cross(at[0], at[1], at[2]), colour);
  }
  ASSERT_TRUE(app->New(WriteFile("markers.kvx", project)));
  // Markers reach 90 on each positive axis and the far cross reaches -90 on each, so the box
  // centre, and the target, is the origin.
  ASSERT_EQ(app->mTarget, (math::float3{0, 0, 0}));
  app->mBackgroundColour = {0.1f, 0.1f, 0.1f, 1.0f};
  app->mGizmoVB.reset();

  struct Sides {
    int right, up;
  };
  const struct {
    CameraView view;
    Sides east, north, above;
  } cases[] = {
      // Looking east and down from the west: south is to the right, east and up lean upwards.
      {CameraView::View3D, {0, 1}, {-1, 0}, {0, 1}},
      {CameraView::North, {1, 0}, {0, 0}, {0, 1}},
      {CameraView::South, {-1, 0}, {0, 0}, {0, 1}},
      {CameraView::East, {0, 0}, {-1, 0}, {0, 1}},
      {CameraView::West, {0, 0}, {1, 0}, {0, 1}},
      // From below, looking up: north at the top, east on the left (a mirrored map).
      {CameraView::Top, {-1, 0}, {0, 1}, {0, 0}},
      // From above, looking down: the map as drawn, north at the top and east on the right.
      {CameraView::Bottom, {1, 0}, {0, 1}, {0, 0}},
  };
  // 9: neither clearly off the centre line nor on it.
  const auto side = [](float pixels) {
    // A marker more than 40 pixels off centre is on a side, and one within 8 pixels is on the
    // line. Anything between returns 9, which matches no expected value.
    return pixels > 40.0f ? 1 : pixels < -40.0f ? -1 : std::abs(pixels) < 8.0f ? 0 : 9;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.view));
    app->mCameraView = c.view;
    app->ApplyCameraView();
    const gpu::Image frame = DrawFrame();
    const std::pair<const char*, Sides> markers[] = {{"east", c.east}, {"north", c.north}, {"above", c.above}};
    for (int channel = 0; channel < 3; ++channel) {
      SCOPED_TRACE(markers[channel].first);
      const ScreenOffset offset = OffsetOfChannel(frame, channel);
      // Each marker must show more than 20 pixels, or its average offset means nothing.
      ASSERT_GT(offset.count, 20);
      EXPECT_EQ(side(offset.right), markers[channel].second.right) << offset.right;
      EXPECT_EQ(side(offset.up), markers[channel].second.up) << offset.up;
    }
  }
}

TEST_F(VelmoraCameraScenes, AResizeBeforeTheFirstFitLeavesTheProjection) {
  const math::float4x4 before = app->mProj;
  app->OnResize();
  // Before any project is fitted, a resize leaves the projection alone.
  EXPECT_EQ(app->mProj, before);
  ASSERT_TRUE(app->New(WriteFile("flat.kvx", LinesRecord("Flat", {"0,0,5,80,20,5"}, 255))));
  // A flat scene (no vertical extent) still gets a radius.
  EXPECT_FLOAT_EQ(app->mRadius, 2.0f * (80.0f + 20.0f) / 3.0f);
  const math::float4x4 fitted = app->mProj;
  app->mClientWidth = app->mClientWidth * 2;
  app->OnResize();
  // Doubling the width doubles the aspect ratio, which halves m[0][0].
  EXPECT_NEAR(app->mProj.m[0][0], fitted.m[0][0] / 2.0f, 1e-5f);
}

TEST_F(VelmoraCameraScenes, APointSizedSceneKeepsTheCameraFinite) {
  // The single point gives a zero-size box, yet the projection must stay finite and a full-width
  // frame must still draw.
  ASSERT_TRUE(app->New(WriteFile("point.kvx", LinesRecord("P", {"3,4,5,3,4,5"}, 255))));
  app->UpdateScene(0.0f);
  for (const auto& row : app->mProj.m) {
    for (const float value : row) EXPECT_TRUE(std::isfinite(value));
  }
  const gpu::Image frame = DrawFrame();
  EXPECT_EQ(frame.width, static_cast<unsigned>(app->mClientWidth));
}

}  // namespace
}  // namespace velmora_test
