/*
 * Owns one FreeType face and frees it on destruction. Every pixel size is first rounded to a 26.6
 * key by SizeKey, and SetSize only calls FreeType when that key differs from the last one applied,
 * so mCurrentSize and the face's glyph slot are state shared by Metrics, Glyph and Rasterize.
 * Scalable faces get their line metrics from design units without changing the face size. Glyph
 * keeps its results per glyph and size key, and Rasterize loads, renders and converts each bitmap
 * to one byte per pixel.
 */
#include "platform/text/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace text {
namespace {

// 2048 * 64 = 131072 is the largest key; larger sizes clamp to it.
constexpr long MaxSizeKey = 2048L * 64;  // 2048 pixels

// 26.6 fixed point has six fraction bits, so 832 becomes 13.0.
float FromFixed26(long value) { return static_cast<float>(value) / 64.0f; }

}  // namespace

FontFace::FontFace(FT_FaceRec_* face, unsigned id, std::string familyName)
    : mFace(face), mId(id), mFamilyName(std::move(familyName)) {}

FontFace::~FontFace() { FT_Done_Face(mFace); }

long FontFace::SizeKey(float size) {
  // The negated comparison also sends NaN to 0, the key every caller treats as no size.
  if (!(size > 0.0f)) return 0;
  // Rounds to the nearest 1/64 pixel: 12.3 * 64 = 787.2 gives 787. A tiny positive size such as
  // 0.001 clamps up to 1, so it never becomes key 0.
  return std::clamp(std::lround(size * 64.0f), 1L, MaxSizeKey);
}

bool FontFace::SetSize(long sizeKey) {
  if (sizeKey <= 0) return false;
  // mCurrentSize starts at 0, which is rejected above, so the first valid key always reaches
  // FreeType.
  if (sizeKey == mCurrentSize) return true;
  // A width of 0 means the same as the height, and 72 dpi makes one 26.6 point one pixel.
  if (FT_Set_Char_Size(mFace, 0, sizeKey, 72, 72) != 0) return false;
  mCurrentSize = sizeKey;
  return true;
}

unsigned FontFace::GlyphIndex(char32_t character) const {
  return FT_Get_Char_Index(mFace, static_cast<FT_ULong>(character));
}

LineMetrics FontFace::Metrics(float size) {
  const long key = SizeKey(size);
  if (key == 0) return {};
  if (FT_IS_SCALABLE(mFace)) {
    // From the design units, so fractional sizes keep their metrics exact.
    const float scale = FromFixed26(key) / static_cast<float>(mFace->units_per_EM);
    LineMetrics metrics;
    metrics.ascent = static_cast<float>(mFace->ascender) * scale;
    // FreeType's descender is negative, so it is negated to a positive distance.
    metrics.descent = static_cast<float>(-mFace->descender) * scale;
    // The line height is kept at least ascent plus descent, even when the font's own height is
    // smaller.
    metrics.lineHeight = std::max(static_cast<float>(mFace->height) * scale, metrics.ascent + metrics.descent);
    return metrics;
  }
  // Faces that are not scalable need their size set, and their metrics are read from the size
  // record in 26.6.
  if (!SetSize(key)) return {};
  const FT_Size_Metrics& m = mFace->size->metrics;
  return {FromFixed26(m.ascender), FromFixed26(-m.descender), FromFixed26(m.height)};
}

GlyphMetrics FontFace::Glyph(unsigned glyph, float size) {
  const long key = SizeKey(size);
  if (key == 0) return {};
  // Glyph index in the high 32 bits, size key in the low bits; keys never exceed 131072.
  const std::uint64_t cacheKey = (std::uint64_t{glyph} << 32) | static_cast<std::uint64_t>(key);
  if (const auto found = mMetrics.find(cacheKey); found != mMetrics.end()) return found->second;
  GlyphMetrics metrics;
  // Without hinting, and from the outline only, so the advance does not depend on the size grid. A
  // failed load still stores zero metrics below, so it is not retried.
  if (SetSize(key) && FT_Load_Glyph(mFace, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0) {
    const FT_GlyphSlot slot = mFace->glyph;
    // linearHoriAdvance is 16.16 fixed point, hence the division by 65536.
    metrics.advance = static_cast<float>(slot->linearHoriAdvance) / 65536.0f;
    // Glyphs without ink, such as a space, get 0 rather than their bearing.
    metrics.inkRight =
        slot->metrics.width > 0 ? FromFixed26(slot->metrics.horiBearingX + slot->metrics.width) : 0.0f;
  }
  mMetrics.emplace(cacheKey, metrics);
  return metrics;
}

bool FontFace::Rasterize(unsigned glyph, float size, bool aliased, GlyphBitmap& out) {
  // Reset first, so every failure leaves an empty bitmap.
  out = {};
  if (!SetSize(SizeKey(size))) return false;
  const FT_Int32 load = aliased ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_LIGHT;
  if (FT_Load_Glyph(mFace, glyph, load) != 0) return false;
  const FT_GlyphSlot slot = mFace->glyph;
  if (FT_Render_Glyph(slot, aliased ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_LIGHT) != 0) return false;
  const FT_Bitmap& bitmap = slot->bitmap;
  out.left = slot->bitmap_left;
  out.top = slot->bitmap_top;
  out.width = bitmap.width;
  out.height = bitmap.rows;
  out.coverage.assign(std::size_t{out.width} * out.height, 0);
  // Rows are pitch bytes apart, which can be more than the width because of row padding.
  const unsigned pitch = static_cast<unsigned>(std::abs(bitmap.pitch));
  for (unsigned y = 0; y < out.height; ++y) {
    const unsigned char* row = bitmap.buffer + std::size_t{y} * pitch;
    std::uint8_t* target = out.coverage.data() + std::size_t{y} * out.width;
    for (unsigned x = 0; x < out.width; ++x) {
      if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
        // Mono rows pack eight pixels per byte, most significant bit first: x = 10 reads byte 1
        // with mask 0x80 >> 2 = 0x20.
        target[x] = (row[x / 8] & (0x80u >> (x % 8))) != 0 ? 255 : 0;
      } else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
        const unsigned value = row[x];
        // Spreads the gray levels over 0..255; with 256 grays the divisor is 255 and the values
        // pass unchanged. Other pixel modes leave the zeros.
        const unsigned levels = bitmap.num_grays > 1 ? bitmap.num_grays - 1u : 255u;
        target[x] = static_cast<std::uint8_t>(std::min(255u, value * 255u / levels));
      }
    }
  }
  return true;
}

float FontFace::EmSizeForCellHeight(float cellHeight) const {
  // The descender is negative, so this is the ascender plus the descender's size.
  const long cell = mFace->ascender - mFace->descender;
  if (!FT_IS_SCALABLE(mFace) || cell <= 0) return cellHeight;
  // For example 2048 units per em, ascender 1900 and descender -500 give a cell of 2400, so a cell
  // height of 24 asks for 24 * 2048 / 2400 = 20.48.
  return cellHeight * static_cast<float>(mFace->units_per_EM) / static_cast<float>(cell);
}

}  // namespace text
