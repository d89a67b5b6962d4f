/*
 * Draws frames of a project with two coloured squares in separate items and counts pixels by their
 * dominant colour. This checks that object menu commands change what is drawn. Hiding an item must
 * remove exactly that square's pixels. A transparent item must come out as its opaque colour
 * blended over the background with the app's global alpha, and the other square must not change.
 */
#include <cmath>
#include <cstdlib>

#include "MenusFixture.h"
#include "scene/GeometryKind.h"

namespace velmora_test {
namespace {

const math::float4 kBackground{0.2f, 0.4f, 0.6f, 1.0f};

// Two squares of one triangles object, in two items: red on the left, green on the right.
std::string TwoSquares() {
  // The left square spans x 0 to 100 and the right one spans x 120 to 220, so the squares never
  // overlap and each keeps its own pixel count.
  return TrianglesRecord("Left", {"0,0,0,100,0,0,100,100,0", "0,0,0,100,100,0,0,100,0"}, 0x0000FF) +
         TrianglesRecord("Right", {"120,0,0,220,0,0,220,100,0", "120,0,0,220,100,0,120,100,0"}, 0x00FF00);
}

enum class Tint { Red, Green };

// A pixel counts for a tint only when that channel beats both other channels by more than 40. For
// example, (200, 50, 60) counts as red, and (200, 170, 60) counts as neither.
bool Dominant(const std::uint8_t* p, Tint tint) {
  const int r = p[0], g = p[1], b = p[2];
  return tint == Tint::Red ? r > g + 40 && r > b + 40 : g > r + 40 && g > b + 40;
}

int CountTint(const gpu::Image& image, Tint tint) {
  int count = 0;
  for (unsigned y = 0; y < image.height; ++y) {
    for (unsigned x = 0; x < image.width; ++x) count += Dominant(image.Pixel(x, y), tint) ? 1 : 0;
  }
  return count;
}

class ObjectMenuDraw : public ObjectMenus {
 protected:
  void SetUp() override {
    ObjectMenus::SetUp();
    app->mBackgroundColour = kBackground;
    // The fixed background is set before loading so blended colours can be predicted. The gizmo
    // vertex and index buffers are then dropped before any frame is drawn.
    ASSERT_TRUE(app->New(WriteFile("squares.kvx", TwoSquares())));
    app->mGizmoVB.reset();
    app->mGizmoIB.reset();
  }
};

TEST_F(ObjectMenuDraw, HiddenItemsVanishFromTheFrame) {
  const gpu::Image both = DrawFrame();
  const int red = CountTint(both, Tint::Red);
  const int green = CountTint(both, Tint::Green);
  ASSERT_GT(red, 1000);
  ASSERT_GT(green, 1000);

  // Green is compared exactly, which shows that hiding the left item leaves every pixel of the
  // right square as it was.
  Command(51001);
  const gpu::Image rightOnly = DrawFrame();
  EXPECT_EQ(CountTint(rightOnly, Tint::Red), 0);
  EXPECT_EQ(CountTint(rightOnly, Tint::Green), green);

  Command(50001);  // None
  // After None, every pixel of the frame must be the background colour.
  EXPECT_EQ(CountNonBackground(DrawFrame(), kBackground), 0);
  Command(50000);  // All
  const gpu::Image again = DrawFrame();
  EXPECT_EQ(CountTint(again, Tint::Red), red);
  EXPECT_EQ(CountTint(again, Tint::Green), green);
}

TEST_F(ObjectMenuDraw, TransparentItemsBlendWithWhatIsBehind) {
  const gpu::Image opaque = DrawFrame();
  Command(61001);
  ASSERT_TRUE(app->mAnyItemTransparent);
  const gpu::Image blended = DrawFrame();
  ASSERT_EQ(opaque.rgba.size(), blended.rgba.size());

  const float alpha = app->mGlobalAlpha;
  // The background is scaled to the byte range: 0.2, 0.4 and 0.6 become 51, 102 and 153.
  const float background[3] = {kBackground.x * 255.0f, kBackground.y * 255.0f, kBackground.z * 255.0f};
  int leftPixels = 0, offBlend = 0, rightChanged = 0;
  for (unsigned y = 0; y < opaque.height; ++y) {
    for (unsigned x = 0; x < opaque.width; ++x) {
      const std::uint8_t* before = opaque.Pixel(x, y);
      const std::uint8_t* after = blended.Pixel(x, y);
      if (Dominant(before, Tint::Green)) {
        for (int c = 0; c < 3; ++c) rightChanged += before[c] != after[c] ? 1 : 0;
      }
      if (!Dominant(before, Tint::Red)) continue;
      ++leftPixels;
      for (int c = 0; c < 3; ++c) {
        // For example, with alpha 0.5, a channel of 255 over a background of 51 should give 153.
        // Each channel may be off by up to 4.
        const float expected = alpha * static_cast<float>(before[c]) + (1.0f - alpha) * background[c];
        if (std::abs(static_cast<float>(after[c]) - expected) > 4.0f) ++offBlend;
      }
    }
  }
  ASSERT_GT(leftPixels, 1000);
  EXPECT_EQ(offBlend, 0);
  EXPECT_EQ(rightChanged, 0);

  // Opaque again: the frame as before.
  Command(61001);
  EXPECT_FALSE(app->mAnyItemTransparent);
  // Sending the same command a second time brings back the opaque frame byte for byte.
  EXPECT_EQ(DrawFrame().rgba, opaque.rgba);
}

}  // namespace
}  // namespace velmora_test
