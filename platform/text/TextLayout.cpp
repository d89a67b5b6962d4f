/*
 * Lays a wide string out in one font face and size: each character gets a glyph and its metrics,
 * BreakLines splits the text into lines within maxWidth, and each line is placed by alignment
 * inside a box of boxWidth, one line height below the one before. LayoutFactory checks its
 * arguments, resolves a face through the shared font library, and builds TextFormat and TextLayout
 * objects that keep that library alive. Layouts made by the factory are laid out left-aligned.
 */
#include "platform/text/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace text {
namespace {

// Control characters take no room and draw nothing.
bool IsControl(wchar_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace

LaidOutText LayOutText(FontFace& face, float size, std::wstring_view text, float maxWidth,
                       HorizontalAlignment alignment, float boxWidth) {
  LaidOutText result;
  result.face = &face;
  result.size = size;
  // Sizes whose key is 0 give an empty result that still records the face and size.
  if (FontFace::SizeKey(size) == 0) return result;

  std::vector<unsigned> glyphs(text.size(), 0);
  std::vector<GlyphMetrics> metrics(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A tab keeps glyph index 0 and is never drawn, but it advances the pen by the width of a
    // space.
    if (text[i] == L'\t') {
      metrics[i] = face.Glyph(face.GlyphIndex(U' '), size);  // a tab is as wide as a blank
      continue;
    }
    // Other control characters keep glyph 0 and default metrics.
    if (IsControl(text[i])) continue;
    glyphs[i] = face.GlyphIndex(static_cast<char32_t>(text[i]));
    metrics[i] = face.Glyph(glyphs[i], size);
  }
  const LineMetrics line = face.Metrics(size);
  const std::vector<LineSpan> spans = BreakLines(text, metrics, maxWidth);
  const float alignFactor = alignment == HorizontalAlignment::Center  ? 0.5f
                            : alignment == HorizontalAlignment::Right ? 1.0f
                                                                      : 0.0f;
  result.glyphs.reserve(text.size());
  for (std::size_t l = 0; l < spans.size(); ++l) {
    const LineSpan& span = spans[l];
    PlacedLine placed{(boxWidth - span.width) * alignFactor, span.width, static_cast<float>(l) * line.lineHeight};
    float pen = placed.left;
    const float baseline = placed.top + line.ascent;
    // Blanks and control characters still move the pen but add no glyph.
    for (std::size_t i = span.begin; i < span.end; ++i) {
      if (!IsControl(text[i]) && !IsBlank(text[i])) result.glyphs.push_back({glyphs[i], pen, baseline});
      pen += metrics[i].advance;
    }
    result.width = std::max(result.width, span.width);
    result.lines.push_back(placed);
  }
  result.height = static_cast<float>(spans.size()) * line.lineHeight;
  return result;
}

std::unique_ptr<TextFormat> LayoutFactory::CreateTextFormat(std::wstring_view family, unsigned weight,
                                                            FontStyle style, unsigned stretch, float size,
                                                            std::wstring_view locale) const {
  if (!(size > 0.0f) || !std::isfinite(size)) return nullptr;
  FontQuery query{std::wstring(family), weight, style, stretch};
  FontFace* face = mLibrary->Find(query);
  if (face == nullptr) return nullptr;
  return std::unique_ptr<TextFormat>(new TextFormat(mLibrary, face, std::move(query), size, std::wstring(locale)));
}

std::unique_ptr<TextLayout> LayoutFactory::CreateTextLayout(std::wstring_view text, const TextFormat& format,
                                                            float maxWidth, float maxHeight) const {
  if (!(maxWidth >= 0.0f) || !(maxHeight >= 0.0f) || !std::isfinite(maxWidth) || !std::isfinite(maxHeight))
    return nullptr;
  LaidOutText laidOut = LayOutText(format.Face(), format.FontSize(), text, maxWidth);
  return std::unique_ptr<TextLayout>(
      new TextLayout(mLibrary, std::wstring(text), maxWidth, maxHeight, std::move(laidOut)));
}

}  // namespace text
