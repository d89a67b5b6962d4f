#pragma once
// Glyph coverage bitmaps packed on shelves into one RGBA image (coverage in every
// channel) that the renderer uploads as a texture. The image keeps its width and
// grows downwards, so placed glyphs never move; when it cannot grow any more the
// owner clears it and starts over.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/text/FontFace.h"

namespace text {

struct GlyphKey {
  unsigned face = 0;
  unsigned glyph = 0;
  long size = 0;  // FontFace::SizeKey
  bool aliased = false;
  bool operator==(const GlyphKey&) const = default;
};

struct GlyphKeyHash {
  std::size_t operator()(const GlyphKey& key) const noexcept;
};

// Where a glyph's bitmap lies in the atlas and how it sits on the pen position.
struct AtlasGlyph {
  int left = 0, top = 0;
  unsigned x = 0, y = 0, width = 0, height = 0;
};

class GlyphAtlas {
 public:
  GlyphAtlas(unsigned width, unsigned initialHeight, unsigned maxHeight);

  const AtlasGlyph* Find(const GlyphKey& key) const;
  // Null when the bitmap does not fit even after growing; an empty bitmap takes no room.
  const AtlasGlyph* Add(const GlyphKey& key, const GlyphBitmap& bitmap);
  void Clear();
  // Whether a bitmap of this size fits into the atlas at all (when empty and fully grown).
  bool CanHold(unsigned width, unsigned height) const;

  unsigned Width() const { return mWidth; }
  unsigned Height() const { return mHeight; }
  std::size_t GlyphCount() const { return mGlyphs.size(); }
  // Tightly packed RGBA rows, top row first.
  const std::vector<std::uint8_t>& Pixels() const { return mPixels; }
  // Changed since the last MarkUploaded.
  bool Dirty() const { return mDirty; }
  void MarkUploaded() { mDirty = false; }

 private:
  struct Shelf {
    unsigned y, height, used;
  };
  bool Place(unsigned width, unsigned height, unsigned& x, unsigned& y);

  unsigned mWidth, mHeight, mInitialHeight, mMaxHeight;
  unsigned mShelvesBottom = 0;
  std::vector<Shelf> mShelves;
  std::vector<std::uint8_t> mPixels;
  std::unordered_map<GlyphKey, AtlasGlyph, GlyphKeyHash> mGlyphs;
  bool mDirty = true;
};

}  // namespace text
