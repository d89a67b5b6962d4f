/*
 * Checks how FontLibrary finds a face by family, weight and style, the metrics and rasterising of
 * a FontFace, and the Latin-1 widening helpers. Each test makes its own library with Create and
 * asserts that it is non-null before any Find. Find answers equal requests with the same face
 * pointer, and the tests rely on this to check caching and the default weight.
 */
#include "platform/text/FontLibrary.h"

#include <gtest/gtest.h>

#include "platform/text/Latin1.h"

namespace text {
namespace {

TEST(FontLibrary, ResolvesTheFamiliesTheProgramsAskFor) {
  const auto library = FontLibrary::Create();
  ASSERT_NE(library, nullptr);
  // Both families are served by substitute faces, whose family names the checks below compare
  // against.
  FontFace* arial = library->Find({L"Arial"});
  FontFace* times = library->Find({L"Times New Roman"});
  ASSERT_NE(arial, nullptr);
  ASSERT_NE(times, nullptr);
  EXPECT_EQ(arial->FamilyName(), "Liberation Sans");
  EXPECT_EQ(times->FamilyName(), "Liberation Serif");
  EXPECT_EQ(library->Find({L"Arial"}), arial);  // cached
  EXPECT_NE(arial->GlyphIndex(U'A'), 0u);
  // A glyph index of 0 is read as a missing glyph, so a non-zero index means the face covers this
  // code point beyond ASCII.
  EXPECT_NE(arial->GlyphIndex(U'\u00F3'), 0u);
}

TEST(FontLibrary, UnknownFamilyFallsBackToADefaultFace) {
  const auto library = FontLibrary::Create();
  ASSERT_NE(library, nullptr);
  // An unknown family and an empty name both still give a usable face that has a name and glyphs.
  FontFace* face = library->Find({L"No Such Family 7f3a"});
  ASSERT_NE(face, nullptr);
  EXPECT_FALSE(face->FamilyName().empty());
  EXPECT_NE(face->GlyphIndex(U'x'), 0u);
  EXPECT_NE(library->Find({L""}), nullptr);
}

TEST(FontLibrary, BoldAndItalicPickOtherFaces) {
  const auto library = FontLibrary::Create();
  ASSERT_NE(library, nullptr);
  FontFace* regular = library->Find({L"Arial", 400});
  FontFace* bold = library->Find({L"Arial", 700});
  FontFace* italic = library->Find({L"Arial", 400, FontStyle::Italic});
  EXPECT_NE(regular, bold);
  EXPECT_NE(regular, italic);
  EXPECT_EQ(library->Find({L"Arial", 0}), regular);  // weight 0 is normal
}

TEST(FontLibraryFace, MetricsScaleWithTheSize) {
  const auto library = FontLibrary::Create();
  ASSERT_NE(library, nullptr);
  FontFace& face = *library->Find({L"Arial"});
  const LineMetrics small = face.Metrics(12.5f);
  const LineMetrics large = face.Metrics(25.0f);
  EXPECT_GT(small.ascent, 9.0f);
  EXPECT_LT(small.ascent, 12.5f);
  // The line height may add a gap to ascent plus descent but is never less than their sum.
  EXPECT_GE(small.lineHeight, small.ascent + small.descent);
  // The metrics scale linearly with the size: doubling 12.5 to 25 doubles the line height and the
  // advance, within rounding.
  EXPECT_NEAR(large.lineHeight, 2.0f * small.lineHeight, 0.01f);
  const GlyphMetrics m = face.Glyph(face.GlyphIndex(U'M'), 12.5f);
  EXPECT_NEAR(m.advance * 2.0f, face.Glyph(face.GlyphIndex(U'M'), 25.0f).advance, 0.01f);
  // A size of zero gives zero metrics rather than a failure.
  EXPECT_EQ(face.Metrics(0.0f).lineHeight, 0.0f);
  // A cell height of 24 is ascent plus descent.
  const float em = face.EmSizeForCellHeight(24.0f);
  const LineMetrics cell = face.Metrics(em);
  EXPECT_NEAR(cell.ascent + cell.descent, 24.0f, 0.05f);
}

TEST(FontLibraryFace, RasterisesAntialiasedAndAliased) {
  const auto library = FontLibrary::Create();
  ASSERT_NE(library, nullptr);
  FontFace& face = *library->Find({L"Arial"});
  const unsigned o = face.GlyphIndex(U'o');
  GlyphBitmap smooth, aliased;
  // The third argument asks for aliased output: with true every coverage value is 0 or 255, with
  // false the curved edges of the letter get values in between.
  ASSERT_TRUE(face.Rasterize(o, 20.0f, false, smooth));
  ASSERT_TRUE(face.Rasterize(o, 20.0f, true, aliased));
  ASSERT_GT(smooth.width * smooth.height, 0u);
  ASSERT_GT(aliased.width * aliased.height, 0u);
  bool partial = false;
  for (std::uint8_t c : smooth.coverage) partial |= c > 0 && c < 255;
  EXPECT_TRUE(partial);
  for (std::uint8_t c : aliased.coverage) EXPECT_TRUE(c == 0 || c == 255);
  GlyphBitmap space;
  // A blank has no ink: rasterising it succeeds with an empty bitmap.
  ASSERT_TRUE(face.Rasterize(face.GlyphIndex(U' '), 20.0f, false, space));
  EXPECT_EQ(space.width * space.height, 0u);
}

TEST(FontLibraryLatin1, WidensEachByteToTheSameCodePoint) {
  // Each byte becomes the code point of the same value; ToUtf8 then writes a code point above 0x7F
  // as two bytes.
  EXPECT_EQ(WidenLatin1("Le\xF3n 12"), L"Le\u00F3n 12");
  EXPECT_EQ(WidenLatin1("\x80\xFF"), std::wstring({wchar_t{0x80}, wchar_t{0xFF}}));
  EXPECT_EQ(WidenLatin1(""), L"");
  EXPECT_EQ(ToUtf8(L"Le\u00F3n"), "Le\xC3\xB3n");
}

}  // namespace
}  // namespace text
