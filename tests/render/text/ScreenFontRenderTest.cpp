/*
 * Checks a screen font built from a height and a face name on the shared 256 x 128 target. A
 * positive height is the cell height and a negative one the em size; TextCalcRect only measures.
 * Text is clipped to its rectangle unless TextNoClip is given, and word-broken centred text stays
 * inside its rectangle. Drawing leaves the bound blend state and topology as they were, with no
 * program bound.
 */
#include <gtest/gtest.h>

#include "platform/text/ScreenFont.h"
#include "tests/render/text/TextTarget.h"

namespace text {
namespace {

class ScreenFontRender : public testing::TextTargetTest {
 protected:
  void SetUp() override {
    TextTargetTest::SetUp();
    if (HasFatalFailure()) return;
    // The legacy viewer's description.
    mDesc.height = 24;
    mDesc.faceName = L"Times New Roman";
    ASSERT_TRUE(gpu::Succeeded(CreateScreenFont(GetDevice(), mDesc, mFont)));
    ASSERT_NE(mFont, nullptr);
  }
  ScreenFontDesc mDesc;
  std::unique_ptr<ScreenFont> mFont;
  const std::array<float, 4> mWhite{1, 1, 1, 1};
};

TEST_F(ScreenFontRender, HeightIsTheCellHeightOfTheFace) {
  // The requested face name resolves to another family, and the test pins that family.
  EXPECT_EQ(mFont->Face().FamilyName(), "Liberation Serif");
  gpu::Rect rect{10, 10, 10, 10};
  // With TextCalcRect the call returns the text's height and widens rect to the text without
  // drawing.
  const int height = mFont->DrawText(context(), L"Pentaro", rect, TextCalcRect, mWhite);
  EXPECT_NEAR(height, 28, 4);  // the cell of 24 plus the face's line gap
  EXPECT_EQ(rect.bottom, 10 + height);
  EXPECT_GT(rect.right, 10 + 40);
  EXPECT_EQ(Lit(Read()).count, 0u);  // measuring draws nothing
  // A negative height is the em size.
  ScreenFontDesc em = mDesc;
  // The same size given as a negative height is read as the em size.
  em.height = -24;
  std::unique_ptr<ScreenFont> emFont;
  ASSERT_TRUE(gpu::Succeeded(CreateScreenFont(GetDevice(), em, emFont)));
  EXPECT_FLOAT_EQ(emFont->EmSize(), 24.0f);
  // With the cell at 24 the em is smaller, as the cell also holds more than the em.
  EXPECT_LT(mFont->EmSize(), 24.0f);
}

TEST_F(ScreenFontRender, TextIsClippedToItsRectangleUnlessNoClip) {
  gpu::Rect rect{20, 20, 80, 60};
  mFont->DrawText(context(), L"Clipped text runs long", rect, TextLeft, mWhite);
  const testing::PixelBox clipped = Lit(Read());
  ASSERT_GT(clipped.count, 50u);
  // Everything lit stays within the rectangle's columns 20 to 80.
  EXPECT_GE(clipped.left, 20u);
  EXPECT_LE(clipped.right, 80u);
  EXPECT_EQ(rect.right, 80);  // drawing leaves the rectangle as it was
  ClearBlack();
  mFont->DrawText(context(), L"Clipped text runs long", rect, TextNoClip, mWhite);
  // Without clipping the same text runs past column 80.
  EXPECT_GT(Lit(Read()).right, 80u);
}

TEST_F(ScreenFontRender, WordBreakAndCentringStayInTheRectangle) {
  gpu::Rect rect{40, 0, 200, 128};
  const int height = mFont->DrawText(context(), L"one two three four five six", rect,
                                     TextWordBreak | TextCenter | TextNoClip, mWhite);
  const testing::PixelBox lit = Lit(Read());
  // The six words break onto at least two lines of 24.
  EXPECT_GE(height, 2 * 24);
  EXPECT_GE(lit.left, 40u);
  EXPECT_LE(lit.right, 200u);
  // The middle of the lit box lies within 6 pixels of 120, the middle of columns 40 and 200.
  EXPECT_NEAR((static_cast<float>(lit.left) + static_cast<float>(lit.right)) / 2.0f, 120.0f, 6.0f);
}

TEST_F(ScreenFontRender, KeepsTheBoundState) {
  std::unique_ptr<gpu::BlendState> blend;
  ASSERT_TRUE(gpu::Succeeded(GetDevice().CreateBlendState(gpu::BlendDesc{}, blend)));
  // A blend state and a point topology are bound before drawing, so the test can see whether
  // DrawText puts them back.
  context().OMSetBlendState(blend.get(), nullptr, 0xffffffffu);
  context().IASetPrimitiveTopology(gpu::Topology::PointList);
  gpu::Rect rect{0, 0, 256, 128};
  mFont->DrawText(context(), L"State", rect, TextLeft, {1, 0, 0, 1});
  EXPECT_GT(Lit(Read()).count, 0u);
  EXPECT_EQ(context().OMGetBlendState(nullptr, nullptr), blend.get());
  EXPECT_EQ(context().IAGetPrimitiveTopology(), gpu::Topology::PointList);
  EXPECT_EQ(context().GetProgram(), nullptr);
}

}  // namespace
}  // namespace text
