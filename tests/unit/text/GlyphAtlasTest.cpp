/*
 * Tests GlyphAtlas packing. Add places a bitmap under a key and returns its slot, or null when it
 * cannot fit. Find looks a slot up by the same key. Height grows from the starting size up to a
 * limit, and Dirty and MarkUploaded track whether Pixels changed since the last upload. The growth
 * and refusal checks below bear out reading the constructor's numbers as width, starting height
 * and largest height. A key that differs only in its last field counts as another glyph.
 */
#include "platform/text/GlyphAtlas.h"

#include <gtest/gtest.h>

#include <vector>

namespace text {
namespace {

// Every coverage value is the same, so any texel of the atlas tells which glyph was copied there.
GlyphBitmap Filled(unsigned width, unsigned height, std::uint8_t value) {
  GlyphBitmap bitmap;
  bitmap.left = 1;
  bitmap.top = static_cast<int>(height);
  bitmap.width = width;
  bitmap.height = height;
  bitmap.coverage.assign(std::size_t{width} * height, value);
  return bitmap;
}

// Overlap of half-open rectangles: slots that only touch along an edge do not count.
bool Overlap(const AtlasGlyph& a, const AtlasGlyph& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST(GlyphAtlas, PacksWithoutOverlapAndCopiesCoverage) {
  GlyphAtlas atlas(128, 32, 512);
  std::vector<AtlasGlyph> placed;
  for (unsigned i = 0; i < 60; ++i) {
    // Widths cycle through 3 to 11 and heights through 5 to 17, so the shelves get glyphs of mixed
    // heights.
    const unsigned w = 3 + i % 9, h = 5 + i % 13;
    const AtlasGlyph* glyph = atlas.Add({1, i, 800, false}, Filled(w, h, static_cast<std::uint8_t>(i + 1)));
    ASSERT_NE(glyph, nullptr) << i;
    EXPECT_EQ(glyph->width, w);
    EXPECT_LE(glyph->x + glyph->width, atlas.Width());
    EXPECT_LE(glyph->y + glyph->height, atlas.Height());
    for (const AtlasGlyph& other : placed) EXPECT_FALSE(Overlap(*glyph, other)) << i;
    placed.push_back(*glyph);
  }
  EXPECT_GT(atlas.Height(), 32u);  // grew
  EXPECT_EQ(atlas.Pixels().size(), std::size_t{atlas.Width()} * atlas.Height() * 4);
  for (unsigned i = 0; i < placed.size(); ++i) {
    const AtlasGlyph& g = placed[i];
    // Pixels are RGBA rows of Width times 4 bytes; this reads the bottom-left texel of the slot,
    // whose first and alpha channels both carry the coverage.
    const std::uint8_t* texel = &atlas.Pixels()[(std::size_t{g.y + g.height - 1} * atlas.Width() + g.x) * 4];
    EXPECT_EQ(texel[0], i + 1);
    EXPECT_EQ(texel[3], i + 1);
    // Found again where it was put, even after the atlas grew.
    const AtlasGlyph* found = atlas.Find({1, i, 800, false});
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->x, g.x);
    EXPECT_EQ(found->y, g.y);
  }
  EXPECT_EQ(atlas.Find({1, 0, 800, true}), nullptr);  // another mode is another glyph
}

TEST(GlyphAtlas, FullAtlasRefusesAndClearStartsOver) {
  GlyphAtlas atlas(64, 16, 64);
  unsigned added = 0;
  while (atlas.Add({1, added, 800, false}, Filled(30, 30, 255)) != nullptr) ++added;
  EXPECT_EQ(added, 4u);  // two a shelf, two shelves
  EXPECT_EQ(atlas.Add({1, 99, 800, false}, Filled(100, 4, 255)), nullptr);  // wider than the atlas
  atlas.MarkUploaded();
  atlas.Clear();
  // Clear marks the atlas dirty even after an upload and shrinks it back to its starting height of
  // 16.
  EXPECT_TRUE(atlas.Dirty());
  EXPECT_EQ(atlas.GlyphCount(), 0u);
  EXPECT_EQ(atlas.Height(), 16u);
  EXPECT_NE(atlas.Add({1, 0, 800, false}, Filled(30, 10, 255)), nullptr);
}

TEST(GlyphAtlas, EmptyBitmapTakesNoRoom) {
  GlyphAtlas atlas(64, 16, 64);
  // An empty bitmap gets a zero-size slot and writes no pixels, so adding one after an upload
  // leaves the atlas clean.
  const AtlasGlyph* space = atlas.Add({1, 3, 800, false}, GlyphBitmap{});
  ASSERT_NE(space, nullptr);
  EXPECT_EQ(space->width, 0u);
  atlas.MarkUploaded();
  EXPECT_NE(atlas.Add({1, 4, 800, false}, GlyphBitmap{}), nullptr);
  EXPECT_FALSE(atlas.Dirty());
}

}  // namespace
}  // namespace text
