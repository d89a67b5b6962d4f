#pragma once
// The shared headless fixture with a 256 x 128 target, and where text lit it;
// FontTargetTest adds a font wrapper of "Arial".
#include <algorithm>
#include <cstdint>

#include "platform/text/FontWrapper.h"
#include "tests/support/gpu/HeadlessFixture.h"

namespace text::testing {

struct PixelBox {
  unsigned left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
  unsigned count = 0;
};

class TextTargetTest : public gpu::test::HeadlessFixture {
 protected:
  TextTargetTest() : HeadlessFixture(256, 128) {}

  void SetUp() override {
    HeadlessFixture::SetUp();
    if (!HasFatalFailure()) ClearBlack();
  }

  gpu::Context& context() { return GetContext(); }
  void ClearBlack() { Clear({0, 0, 0, 1}); }
  gpu::Image Read() { return ReadTarget(); }

  // The bounding box of the pixels brighter than a small tolerance above black.
  static PixelBox Lit(const gpu::Image& image) {
    PixelBox box{image.width, image.height, 0, 0, 0};
    for (unsigned y = 0; y < image.height; ++y)
      for (unsigned x = 0; x < image.width; ++x) {
        const std::uint8_t* p = image.Pixel(x, y);
        if (p[0] + p[1] + p[2] <= 24) continue;
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x + 1);
        box.bottom = std::max(box.bottom, y + 1);
        ++box.count;
      }
    return box;
  }
};

class FontTargetTest : public TextTargetTest {
 protected:
  void SetUp() override {
    TextTargetTest::SetUp();
    if (HasFatalFailure()) return;
    mFactory = FontFactory::Create();
    ASSERT_NE(mFactory, nullptr);
    mFont = mFactory->CreateFontWrapper(GetDevice(), L"Arial");
    ASSERT_NE(mFont, nullptr);
  }
  std::unique_ptr<FontFactory> mFactory;
  std::unique_ptr<FontWrapper> mFont;
};

}  // namespace text::testing
