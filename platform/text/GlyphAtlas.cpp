/*
 * Packs glyph bitmaps on horizontal shelves in a fixed-width RGBA image. Add returns the entry a
 * key already has, or asks Place for a slot, copies the coverage into all four channels and
 * records the slot. Place reuses a shelf of similar height or opens a new one at the bottom,
 * doubling the image height up to the maximum when it runs out. Any change sets the dirty flag
 * until the renderer calls MarkUploaded, and Clear returns to the initial height.
 */
#include "platform/text/GlyphAtlas.h"

#include <algorithm>

namespace text {
namespace {

// Added to each slot's width and height, so a 10 x 12 glyph takes 11 x 13 texels.
constexpr unsigned Padding = 1;  // free texels between glyphs

}  // namespace

std::size_t GlyphKeyHash::operator()(const GlyphKey& key) const noexcept {
  // Folds the four fields in one after another with a multiply and add, then mixes the high bits
  // into the low ones.
  std::uint64_t h = key.face;
  h = h * 0x9E3779B97F4A7C15ull + key.glyph;
  h = h * 0x9E3779B97F4A7C15ull + static_cast<std::uint64_t>(key.size);
  h = h * 0x9E3779B97F4A7C15ull + (key.aliased ? 1u : 0u);
  return static_cast<std::size_t>(h ^ (h >> 29));
}

GlyphAtlas::GlyphAtlas(unsigned width, unsigned initialHeight, unsigned maxHeight)
    : mWidth(width), mHeight(initialHeight), mInitialHeight(initialHeight), mMaxHeight(std::max(maxHeight, initialHeight)),
      mPixels(std::size_t{width} * initialHeight * 4, 0) {}

const AtlasGlyph* GlyphAtlas::Find(const GlyphKey& key) const {
  const auto found = mGlyphs.find(key);
  return found == mGlyphs.end() ? nullptr : &found->second;
}

void GlyphAtlas::Clear() {
  mGlyphs.clear();
  mShelves.clear();
  mShelvesBottom = 0;
  mHeight = mInitialHeight;
  // The pixels are zeroed at the initial height and marked dirty, so the renderer uploads the
  // empty image.
  mPixels.assign(std::size_t{mWidth} * mHeight * 4, 0);
  mDirty = true;
}

bool GlyphAtlas::CanHold(unsigned width, unsigned height) const {
  // Measured against the largest height, not the current one.
  return width + Padding <= mWidth && height + Padding <= mMaxHeight;
}

bool GlyphAtlas::Place(unsigned width, unsigned height, unsigned& x, unsigned& y) {
  const unsigned w = width + Padding, h = height + Padding;
  if (w > mWidth) return false;
  // The first shelf tall enough, but not far taller, with room left.
  for (Shelf& shelf : mShelves) {
    // A shelf must be at most about one and a half times the slot height: a slot 11 high accepts
    // shelves 11 to 11 + 5 + 2 = 18, so short glyphs do not fill tall shelves.
    if (shelf.height >= h && shelf.height <= h + h / 2 + 2 && mWidth - shelf.used >= w) {
      x = shelf.used;
      y = shelf.y;
      shelf.used += w;
      return true;
    }
  }
  if (mShelvesBottom + h > mHeight) {
    unsigned grown = mHeight;
    while (grown < mShelvesBottom + h && grown < mMaxHeight) grown = std::min(grown * 2, mMaxHeight);
    if (mShelvesBottom + h > grown) return false;
    mHeight = grown;
    // Rows keep their offsets because the width is fixed, so placed glyphs stay put and the new
    // rows are zero.
    mPixels.resize(std::size_t{mWidth} * mHeight * 4, 0);
  }
  mShelves.push_back({mShelvesBottom, h, w});
  x = 0;
  y = mShelvesBottom;
  mShelvesBottom += h;
  return true;
}

const AtlasGlyph* GlyphAtlas::Add(const GlyphKey& key, const GlyphBitmap& bitmap) {
  if (const AtlasGlyph* existing = Find(key)) return existing;
  AtlasGlyph glyph{bitmap.left, bitmap.top, 0, 0, bitmap.width, bitmap.height};
  if (bitmap.width > 0 && bitmap.height > 0) {
    // A coverage buffer shorter than width times height is rejected.
    if (bitmap.coverage.size() < std::size_t{bitmap.width} * bitmap.height) return nullptr;
    if (!Place(bitmap.width, bitmap.height, glyph.x, glyph.y)) return nullptr;
    for (unsigned row = 0; row < bitmap.height; ++row) {
      const std::uint8_t* source = bitmap.coverage.data() + std::size_t{row} * bitmap.width;
      std::uint8_t* target = mPixels.data() + (std::size_t{glyph.y + row} * mWidth + glyph.x) * 4;
      for (unsigned column = 0; column < bitmap.width; ++column, target += 4)
        std::fill(target, target + 4, source[column]);
    }
    mDirty = true;
  } else {
    // A glyph with either dimension 0, such as a space, is recorded without taking any room.
    glyph.width = glyph.height = 0;
  }
  // Pointers to map elements stay valid across rehashing, until Clear empties the map.
  return &mGlyphs.emplace(key, glyph).first->second;
}

}  // namespace text
