#pragma once
// Text formats and layouts, shaped as the label code uses them: a format names a
// family, weight, style, stretch and size; a layout is a text laid out in a box
// of a maximum width and height, starting at the box's top left and wrapping at
// word boundaries within the width. Lines that overflow the height are kept.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/FontLibrary.h"
#include "platform/text/LineBreaker.h"

namespace text {

// One glyph with its pen position (x) and baseline (y) from the top left of the text box.
struct PlacedGlyph {
  unsigned glyph = 0;
  float x = 0;
  float baseline = 0;
};

struct PlacedLine {
  float left = 0;  // from the box's left edge
  float width = 0;
  float top = 0;
};

struct LaidOutText {
  FontFace* face = nullptr;
  float size = 0;
  std::vector<PlacedGlyph> glyphs;
  std::vector<PlacedLine> lines;
  float width = 0;   // widest line
  float height = 0;  // line count times line height
};

enum class HorizontalAlignment { Left, Center, Right };

// maxWidth <= 0: no wrapping. boxWidth places the lines: Left at 0, Center at (boxWidth - line width) / 2,
// Right at boxWidth - line width (a box of width 0 centres on, or ends at, its left edge).
LaidOutText LayOutText(FontFace& face, float size, std::wstring_view text, float maxWidth,
                       HorizontalAlignment alignment = HorizontalAlignment::Left, float boxWidth = 0);

class TextFormat {
 public:
  const std::wstring& FamilyName() const { return mQuery.family; }
  const FontQuery& Query() const { return mQuery; }
  float FontSize() const { return mSize; }
  const std::wstring& Locale() const { return mLocale; }
  // The face the family resolved to (a default face for an unknown family).
  FontFace& Face() const { return *mFace; }

 private:
  friend class LayoutFactory;
  TextFormat(std::shared_ptr<FontLibrary> library, FontFace* face, FontQuery query, float size, std::wstring locale)
      : mLibrary(std::move(library)), mFace(face), mQuery(std::move(query)), mSize(size), mLocale(std::move(locale)) {}
  std::shared_ptr<FontLibrary> mLibrary;
  FontFace* mFace;
  FontQuery mQuery;
  float mSize;
  std::wstring mLocale;
};

class TextLayout {
 public:
  const std::wstring& Text() const { return mText; }
  float MaxWidth() const { return mMaxWidth; }
  float MaxHeight() const { return mMaxHeight; }
  const LaidOutText& Glyphs() const { return mLaidOut; }
  std::size_t LineCount() const { return mLaidOut.lines.size(); }

 private:
  friend class LayoutFactory;
  TextLayout(std::shared_ptr<FontLibrary> library, std::wstring text, float maxWidth, float maxHeight,
             LaidOutText laidOut)
      : mLibrary(std::move(library)), mText(std::move(text)), mMaxWidth(maxWidth), mMaxHeight(maxHeight),
        mLaidOut(std::move(laidOut)) {}
  std::shared_ptr<FontLibrary> mLibrary;
  std::wstring mText;
  float mMaxWidth, mMaxHeight;
  LaidOutText mLaidOut;
};

// Makes formats and layouts on a font library (shared with the font wrapper that hands it out).
class LayoutFactory {
 public:
  explicit LayoutFactory(std::shared_ptr<FontLibrary> library) : mLibrary(std::move(library)) {}

  // Null for a size that is not positive or when no font can be opened at all.
  std::unique_ptr<TextFormat> CreateTextFormat(std::wstring_view family, unsigned weight, FontStyle style,
                                               unsigned stretch, float size, std::wstring_view locale) const;
  // Null for a negative or non-finite maximum width or height.
  std::unique_ptr<TextLayout> CreateTextLayout(std::wstring_view text, const TextFormat& format, float maxWidth,
                                               float maxHeight) const;

 private:
  std::shared_ptr<FontLibrary> mLibrary;
};

}  // namespace text
