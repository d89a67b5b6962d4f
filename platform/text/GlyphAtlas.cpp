#include "platform/text/GlyphAtlas.h"

#include <algorithm>

namespace text {
namespace {

constexpr unsigned Padding = 1;  // free texels between glyphs

}  // namespace

std::size_t GlyphKeyHash::operator()(const GlyphKey& key) const noexcept {
  std::uint64_t h = key.face;
  h = h * 0x9E3779B97F4A7C15ull + key.glyph;
  h = h * 0x9E3779B97F4A7C15ull + static_cast<std::uint64_t>(key.size);
  h = h * 0x9E3779B97F4A7C15ull + (key.aliased ? 1u : 0u);
  return static_cast<std::size_t>(h ^ (h >> 29));
}

GlyphAtlas::GlyphAtlas(unsigned width, unsigned initialHeight, unsigned maxHeight)
    : width_(width), height_(initialHeight), initialHeight_(initialHeight), maxHeight_(std::max(maxHeight, initialHeight)),
      pixels_(std::size_t{width} * initialHeight * 4, 0) {}

const AtlasGlyph* GlyphAtlas::Find(const GlyphKey& key) const {
  const auto found = glyphs_.find(key);
  return found == glyphs_.end() ? nullptr : &found->second;
}

void GlyphAtlas::Clear() {
  glyphs_.clear();
  shelves_.clear();
  shelvesBottom_ = 0;
  height_ = initialHeight_;
  pixels_.assign(std::size_t{width_} * height_ * 4, 0);
  dirty_ = true;
}

bool GlyphAtlas::CanHold(unsigned width, unsigned height) const {
  return width + Padding <= width_ && height + Padding <= maxHeight_;
}

bool GlyphAtlas::Place(unsigned width, unsigned height, unsigned& x, unsigned& y) {
  const unsigned w = width + Padding, h = height + Padding;
  if (w > width_) return false;
  // The first shelf tall enough, but not far taller, with room left.
  for (Shelf& shelf : shelves_) {
    if (shelf.height >= h && shelf.height <= h + h / 2 + 2 && width_ - shelf.used >= w) {
      x = shelf.used;
      y = shelf.y;
      shelf.used += w;
      return true;
    }
  }
  if (shelvesBottom_ + h > height_) {
    unsigned grown = height_;
    while (grown < shelvesBottom_ + h && grown < maxHeight_) grown = std::min(grown * 2, maxHeight_);
    if (shelvesBottom_ + h > grown) return false;
    height_ = grown;
    pixels_.resize(std::size_t{width_} * height_ * 4, 0);
  }
  shelves_.push_back({shelvesBottom_, h, w});
  x = 0;
  y = shelvesBottom_;
  shelvesBottom_ += h;
  return true;
}

const AtlasGlyph* GlyphAtlas::Add(const GlyphKey& key, const GlyphBitmap& bitmap) {
  if (const AtlasGlyph* existing = Find(key)) return existing;
  AtlasGlyph glyph{bitmap.left, bitmap.top, 0, 0, bitmap.width, bitmap.height};
  if (bitmap.width > 0 && bitmap.height > 0) {
    if (bitmap.coverage.size() < std::size_t{bitmap.width} * bitmap.height) return nullptr;
    if (!Place(bitmap.width, bitmap.height, glyph.x, glyph.y)) return nullptr;
    for (unsigned row = 0; row < bitmap.height; ++row) {
      const std::uint8_t* source = bitmap.coverage.data() + std::size_t{row} * bitmap.width;
      std::uint8_t* target = pixels_.data() + (std::size_t{glyph.y + row} * width_ + glyph.x) * 4;
      for (unsigned column = 0; column < bitmap.width; ++column, target += 4)
        std::fill(target, target + 4, source[column]);
    }
    dirty_ = true;
  } else {
    glyph.width = glyph.height = 0;
  }
  return &glyphs_.emplace(key, glyph).first->second;
}

}  // namespace text
