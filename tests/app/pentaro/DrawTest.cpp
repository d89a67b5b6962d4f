// Frames drawn by the program after its own commands, read back by pixels.
#include "PentaroFixture.h"
#include "legacy/DeviceObjects.h"
#include "legacy/MenuTexts.h"
#include "legacy/Renderer.h"
#include "platform/gpu/Context.h"

namespace pentaro::testing {
namespace {

class DrawTest : public PentaroTest {
 protected:
  // The centre pixel of a frame: red, green, blue.
  std::array<int, 3> Centre() {
    RenderFrame(State());
    DeviceObjects& d = *State().deviceObjects;
    const gpu::Image image = d.device->ImmediateContext().ReadPixels(*d.renderTargetView);
    const std::uint8_t* p = image.Pixel(image.width / 2, image.height / 2);
    return {p[0], p[1], p[2]};
  }
};

TEST_F(DrawTest, OpaqueOnceTransparentBlendedHiddenNotAtAll) {
  Start(RedTriangleFile());
  script->Push(win::DialogAnswer::Colour(0x00FF0000u));  // blue background
  Command(cmd::BackColor);

  const auto opaque = Centre();
  EXPECT_GT(opaque[0], 60);
  EXPECT_EQ(opaque[2], 0);  // one draw, no blending with the blue below

  Command(10000);  // transparent
  const auto blended = Centre();
  EXPECT_NEAR(blended[0], 0.6 * opaque[0], 2);
  EXPECT_NEAR(blended[2], 0.4 * 255, 2);

  win::Message wheel;
  wheel.kind = win::WM_MOUSEWHEEL;
  wheel.keyFlags = win::MK_SHIFT;
  wheel.wheelDelta = 120;
  Send(wheel);  // transparency 0.45
  const auto moreTransparent = Centre();
  EXPECT_NEAR(moreTransparent[0], 0.55 * opaque[0], 2);
  EXPECT_NEAR(moreTransparent[2], 0.45 * 255, 2);

  Command(5000);  // hidden: in neither pass
  EXPECT_EQ(Centre(), (std::array<int, 3>{0, 0, 255}));

  Command(5000);
  Command(10000);  // opaque again, while the transparent pass keeps running
  EXPECT_TRUE(State().transparencyUsed);
  EXPECT_EQ(Centre(), opaque);
}

TEST_F(DrawTest, WireframeLeavesTheInsideOfTheTriangleEmpty) {
  Start(RedTriangleFile());
  EXPECT_GT(Centre()[0], 60);
  Command(cmd::SolidFace);
  EXPECT_EQ(Centre(), (std::array<int, 3>{0, 0, 0}));
}

}  // namespace
}  // namespace pentaro::testing
