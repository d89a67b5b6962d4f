#pragma once
// One FreeType face: line metrics, advances and coverage bitmaps of its glyphs
// at any pixel size (em size, fractional sizes allowed).
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct FT_FaceRec_;

namespace text {

struct LineMetrics {
  float ascent = 0;      // baseline below the top of the line box
  float descent = 0;     // positive, below the baseline
  float lineHeight = 0;  // baseline to baseline
};

struct GlyphMetrics {
  float advance = 0;   // unhinted, so a layout does not depend on how it is drawn
  float inkRight = 0;  // right edge of the outline from the pen position
};

// Coverage 0..255, top row first; left and top place it from the pen on the baseline.
struct GlyphBitmap {
  int left = 0, top = 0;
  unsigned width = 0, height = 0;
  std::vector<std::uint8_t> coverage;
};

class FontFace {
 public:
  FontFace(FT_FaceRec_* face, unsigned id, std::string familyName);
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;
  ~FontFace();

  unsigned Id() const { return mId; }
  const std::string& FamilyName() const { return mFamilyName; }
  // 0 when the face has no glyph for the character.
  unsigned GlyphIndex(char32_t character) const;
  LineMetrics Metrics(float size);
  GlyphMetrics Glyph(unsigned glyph, float size);
  // Aliased: one bit per pixel (0 or 255). False when FreeType cannot render it.
  bool Rasterize(unsigned glyph, float size, bool aliased, GlyphBitmap& out);
  // The em size whose ascent plus descent is cellHeight (a font asked for by cell height).
  float EmSizeForCellHeight(float cellHeight) const;

  // Sizes as FreeType's 26.6 fixed point; glyphs of one key look alike.
  static long SizeKey(float size);

 private:
  bool SetSize(long sizeKey);

  FT_FaceRec_* mFace;
  unsigned mId;
  std::string mFamilyName;
  long mCurrentSize = 0;
  std::unordered_map<std::uint64_t, GlyphMetrics> mMetrics;
};

}  // namespace text
