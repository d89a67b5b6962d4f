// The viewer's view commands and the per-frame update: Reset Camera, the wheel,
// and the global alpha handed to the objects on every frame.
#include "LumoraFixture.h"
#include "Others/MenuCommands.h"

namespace lumora_test {
namespace {

const math::float4 kBlack{0.0f, 0.0f, 0.0f, 1.0f};

void TurnWheel(Lumora& app, int delta) {
  win::Message message;
  message.kind = win::WM_MOUSEWHEEL;
  message.window = app.GetMainWindow();
  message.wheelDelta = delta;
  app.HandleMessage(message);
}

class LumoraView : public LumoraApp {
 protected:
  // A red square of two triangles over (0..100, 0..100) at height 0, and a line
  // that widens the scene box to (0..100, 0..40, 0..100) in stored axes.
  void OpenSquare() {
    StartUpWith(WriteFile("square.KVX", TrianglesRecord("Pit", {"0,0,0,100,0,0,100,100,0", "0,0,0,100,100,0,0,100,0"}, 255) +
                                            LinesRecord("Rim", {"0,0,40,100,100,40"}, 65280)));
    app->ApplyBackground(kBlack);
  }
};

TEST_F(LumoraView, ResetCameraPutsTheTargetAtTheSceneCentreAndKeepsTheRest) {
  OpenSquare();
  const float radius = app->mRadius;
  const float phi = app->mPhi;
  app->mTarget = {-500.0f, 7.0f, 900.0f};
  SendCommand(*app, cmd::ResetCamera);
  EXPECT_EQ(app->mTarget, (math::float3{50.0f, 20.0f, 50.0f}));
  EXPECT_EQ(app->mRadius, radius);
  EXPECT_EQ(app->mPhi, phi);
}

TEST_F(LumoraView, TheWheelZoomsInBothProjections) {
  OpenSquare();
  ASSERT_EQ(app->mSettings.ProjectionType(), "Perspective");
  const float m11 = app->mProj.m[1][1];
  TurnWheel(*app, 120);
  EXPECT_EQ(app->mFieldOfView, 44.0f);
  EXPECT_GT(app->mProj.m[1][1], m11);  // a narrower field magnifies
  TurnWheel(*app, -120);
  TurnWheel(*app, -120);
  EXPECT_EQ(app->mFieldOfView, 46.0f);

  SendCommand(*app, cmd::Orthogonal);
  const float height = app->mOrthoHeight;
  TurnWheel(*app, 120);
  EXPECT_FLOAT_EQ(app->mOrthoHeight, height * 0.9f);
  EXPECT_FLOAT_EQ(app->mProj.m[1][1], 2.0f / app->mOrthoHeight);
  TurnWheel(*app, -120);
  EXPECT_FLOAT_EQ(app->mOrthoHeight, height * 0.9f * 1.1f);
}

TEST_F(LumoraView, EveryFrameGivesTheObjectsTheGlobalAlpha) {
  OpenSquare();
  SendCommand(*app, cmd::ViewBottom);  // looking down on the square
  SendCommand(*app, cmd::Axis);    // no gizmo at the centre
  SendCommand(*app, 61001);        // the square drawn transparent
  ASSERT_TRUE(app->mAnyItemTransparent);
  const auto centreRed = [&] {
    const gpu::Image frame = DrawFrame();
    return static_cast<int>(frame.Pixel(frame.width / 2, frame.height / 2)[0]);
  };
  app->mGlobalAlpha = 0.9f;
  const int opaque = centreRed();
  for (const ZuGeometryObject* object : app->Models().back()->Objects()) EXPECT_EQ(object->mMaterial.diffuse.w, 0.9f);
  app->mGlobalAlpha = 0.2f;
  const int faint = centreRed();
  for (const ZuGeometryObject* object : app->Models().back()->Objects()) EXPECT_EQ(object->mMaterial.diffuse.w, 0.2f);
  EXPECT_GT(opaque, faint + 40) << opaque << " " << faint;
  EXPECT_GT(faint, 0);
}

}  // namespace
}  // namespace lumora_test
