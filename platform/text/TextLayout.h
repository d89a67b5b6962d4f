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
  const std::wstring& FamilyName() const { return query_.family; }
  const FontQuery& Query() const { return query_; }
  float FontSize() const { return size_; }
  const std::wstring& Locale() const { return locale_; }
  // The face the family resolved to (a default face for an unknown family).
  FontFace& Face() const { return *face_; }

 private:
  friend class LayoutFactory;
  TextFormat(std::shared_ptr<FontLibrary> library, FontFace* face, FontQuery query, float size, std::wstring locale)
      : library_(std::move(library)), face_(face), query_(std::move(query)), size_(size), locale_(std::move(locale)) {}
  std::shared_ptr<FontLibrary> library_;
  FontFace* face_;
  FontQuery query_;
  float size_;
  std::wstring locale_;
};

class TextLayout {
 public:
  const std::wstring& Text() const { return text_; }
  float MaxWidth() const { return maxWidth_; }
  float MaxHeight() const { return maxHeight_; }
  const LaidOutText& Glyphs() const { return laidOut_; }
  std::size_t LineCount() const { return laidOut_.lines.size(); }

 private:
  friend class LayoutFactory;
  TextLayout(std::shared_ptr<FontLibrary> library, std::wstring text, float maxWidth, float maxHeight,
             LaidOutText laidOut)
      : library_(std::move(library)), text_(std::move(text)), maxWidth_(maxWidth), maxHeight_(maxHeight),
        laidOut_(std::move(laidOut)) {}
  std::shared_ptr<FontLibrary> library_;
  std::wstring text_;
  float maxWidth_, maxHeight_;
  LaidOutText laidOut_;
};

// Makes formats and layouts on a font library (shared with the font wrapper that hands it out).
class LayoutFactory {
 public:
  explicit LayoutFactory(std::shared_ptr<FontLibrary> library) : library_(std::move(library)) {}

  // Null for a size that is not positive or when no font can be opened at all.
  std::unique_ptr<TextFormat> CreateTextFormat(std::wstring_view family, unsigned weight, FontStyle style,
                                               unsigned stretch, float size, std::wstring_view locale) const;
  // Null for a negative or non-finite maximum width or height.
  std::unique_ptr<TextLayout> CreateTextLayout(std::wstring_view text, const TextFormat& format, float maxWidth,
                                               float maxHeight) const;

 private:
  std::shared_ptr<FontLibrary> library_;
};

}  // namespace text
