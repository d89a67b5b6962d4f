/*
 * Tests text layout at two levels. LayoutFactory makes TextFormats and TextLayouts over a shared
 * FontLibrary, and the free function LayOutText places glyphs for a given face, size, text, wrap
 * width, alignment and anchor. The fixture builds the library, then the factory, then one format
 * of size 12.5, and stops the test early if any of them is null. The checks read the LaidOutText
 * that results: glyph x positions and baselines, each line's left edge and width, and the overall
 * width and height. A last test covers the WidenLatin1 form that writes into an existing string.
 */
#include "platform/text/TextLayout.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/text/Latin1.h"

namespace text {
namespace {

class TextLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mLibrary = FontLibrary::Create();
    ASSERT_NE(mLibrary, nullptr);
    mFactory = std::make_unique<LayoutFactory>(mLibrary);
    mFormat = mFactory->CreateTextFormat(L"Arial", 400, FontStyle::Normal, 5, 12.5f, L"");
    ASSERT_NE(mFormat, nullptr);
  }
  std::shared_ptr<FontLibrary> mLibrary;
  std::unique_ptr<LayoutFactory> mFactory;
  std::unique_ptr<TextFormat> mFormat;
};

TEST_F(TextLayoutTest, ShortNameIsOneLineAtTheTopLeft) {
  // The two 100s are the width and height of the layout box.
  const auto layout = mFactory->CreateTextLayout(L"DH-01", *mFormat, 100, 100);
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(layout->LineCount(), 1u);
  const LaidOutText& laidOut = layout->Glyphs();
  ASSERT_EQ(laidOut.glyphs.size(), 5u);
  EXPECT_FLOAT_EQ(laidOut.glyphs.front().x, 0.0f);
  // The first baseline lies one ascent below the top of the box, so lines are stacked downward
  // from the top edge.
  EXPECT_FLOAT_EQ(laidOut.glyphs.front().baseline, mFormat->Face().Metrics(12.5f).ascent);
  for (std::size_t i = 1; i < laidOut.glyphs.size(); ++i) EXPECT_GT(laidOut.glyphs[i].x, laidOut.glyphs[i - 1].x);
  EXPECT_GT(laidOut.width, 20.0f);
  EXPECT_LT(laidOut.width, 60.0f);
}

TEST_F(TextLayoutTest, LongNameWrapsWithinTheMaximumWidth) {
  const std::wstring name = L"Sondeo de reconocimiento norte numero 1234 Cerro Rico";
  const auto layout = mFactory->CreateTextLayout(name, *mFormat, 100, 100);
  ASSERT_NE(layout, nullptr);
  EXPECT_GE(layout->LineCount(), 3u);
  const LaidOutText& laidOut = layout->Glyphs();
  const float lineHeight = mFormat->Face().Metrics(12.5f).lineHeight;
  // The height is exactly the line height times the number of lines, with no extra spacing between
  // lines.
  EXPECT_NEAR(laidOut.height, lineHeight * static_cast<float>(layout->LineCount()), 1e-3f);
  for (const PlacedGlyph& glyph : laidOut.glyphs) {
    const GlyphMetrics m = mFormat->Face().Glyph(glyph.glyph, 12.5f);
    EXPECT_GE(glyph.x, 0.0f);
    // Each glyph's ink, not just its advance, must stay inside the 100-pixel width.
    EXPECT_LE(glyph.x + m.inkRight, 100.0f);
  }
  for (const PlacedLine& line : laidOut.lines) EXPECT_LE(line.width, 100.0f);
  // Blanks at the breaks draw nothing: every non-blank character is a glyph.
  std::size_t letters = 0;
  for (wchar_t c : name) letters += c != L' ';
  EXPECT_EQ(laidOut.glyphs.size(), letters);
}

TEST_F(TextLayoutTest, RejectsInvalidBoxesAndSizes) {
  // A negative width, a NaN height or a format size of zero is refused with null. Empty text still
  // gives a layout, just one with no glyphs.
  EXPECT_EQ(mFactory->CreateTextLayout(L"a", *mFormat, -1, 100), nullptr);
  EXPECT_EQ(mFactory->CreateTextLayout(L"a", *mFormat, 100, std::numeric_limits<float>::quiet_NaN()), nullptr);
  EXPECT_EQ(mFactory->CreateTextFormat(L"Arial", 400, FontStyle::Normal, 5, 0.0f, L""), nullptr);
  const auto empty = mFactory->CreateTextLayout(L"", *mFormat, 100, 100);
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->Glyphs().glyphs.empty());
}

TEST_F(TextLayoutTest, UnknownFamilyFormatGetsAFace) {
  const auto format = mFactory->CreateTextFormat(L"No Such Family 7f3a", 400, FontStyle::Normal, 5, 12.5f, L"");
  ASSERT_NE(format, nullptr);
  // The format keeps the requested family name even though its face comes from a fallback.
  EXPECT_EQ(format->FamilyName(), L"No Such Family 7f3a");
  const auto layout = mFactory->CreateTextLayout(L"abc", *format, 100, 100);
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(layout->Glyphs().glyphs.size(), 3u);
}

TEST_F(TextLayoutTest, AlignmentPlacesLinesAroundTheBox) {
  FontFace& face = mFormat->Face();
  // A width of 0 turns wrapping off. The last argument is the anchor x: centred text starts half
  // its width left of anchor 0, and right-aligned text ends at anchor 50.
  const LaidOutText left = LayOutText(face, 12.5f, L"abc", 0, HorizontalAlignment::Left, 0);
  const LaidOutText centred = LayOutText(face, 12.5f, L"abc", 0, HorizontalAlignment::Center, 0);
  const LaidOutText right = LayOutText(face, 12.5f, L"abc", 0, HorizontalAlignment::Right, 50);
  EXPECT_FLOAT_EQ(left.lines[0].left, 0.0f);
  EXPECT_FLOAT_EQ(centred.lines[0].left, -left.width / 2);
  EXPECT_FLOAT_EQ(right.lines[0].left, 50 - left.width);
  EXPECT_FLOAT_EQ(right.glyphs[0].x, right.lines[0].left);
}

TEST_F(TextLayoutTest, Latin1NameLaysOutItsAccentedLetter) {
  // The four bytes give four glyphs, and the third maps to the glyph of the code point with the
  // same value.
  const LaidOutText laidOut = LayOutText(mFormat->Face(), 12.5f, WidenLatin1("Le\xF3n"), 0);
  ASSERT_EQ(laidOut.glyphs.size(), 4u);
  EXPECT_EQ(laidOut.glyphs[2].glyph, mFormat->Face().GlyphIndex(U'\u00F3'));
  EXPECT_NE(laidOut.glyphs[2].glyph, 0u);
  // Control characters take no room.
  const LaidOutText controls = LayOutText(mFormat->Face(), 12.5f, WidenLatin1("a\x85" "b"), 0);
  const LaidOutText plain = LayOutText(mFormat->Face(), 12.5f, L"ab", 0);
  EXPECT_EQ(controls.glyphs.size(), 2u);
  EXPECT_FLOAT_EQ(controls.width, plain.width);
  // A tab takes the same room as a blank.
  const LaidOutText tabbed = LayOutText(mFormat->Face(), 12.5f, L"a\tb", 0);
  const LaidOutText spaced = LayOutText(mFormat->Face(), 12.5f, L"a b", 0);
  EXPECT_FLOAT_EQ(tabbed.width, spaced.width);
}

// Names widened one after another into one text: each comes out whole, however
// long the one before it was.
TEST(TextLayoutWidenLatin1Into, EachNameReplacesThePreviousOne) {
  // Starting from a longer string shows that writing into it replaces the old contents instead of
  // leaving a tail behind.
  std::wstring wide = L"a longer name left from before";
  for (const std::string_view name : {std::string_view("Le\xF3n"), std::string_view("DH-\xFF\x80"),
                                      std::string_view(""), std::string_view("Z")}) {
    WidenLatin1(name, wide);
    EXPECT_EQ(wide, WidenLatin1(name));
    // Comparing each character as an unsigned byte checks that bytes above 0x7F keep their value
    // and do not come out as negative char values.
    ASSERT_EQ(wide.size(), name.size());
    for (std::size_t i = 0; i < name.size(); ++i)
      EXPECT_EQ(static_cast<unsigned>(wide[i]), static_cast<unsigned char>(name[i]));
  }
}

}  // namespace
}  // namespace text
