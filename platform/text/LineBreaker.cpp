/*
 * Walks the text one line at a time, summing advances. A line ends at CR, LF or CRLF, which is
 * consumed. When wrapping, it also ends before the first non-blank glyph that overflows: at the
 * last blank or hyphen break, else at that glyph.
 */
#include "platform/text/LineBreaker.h"

#include <algorithm>

namespace text {
namespace {

// A glyph fits when its ink, with a pixel for rounding and hinting, ends inside the width.
constexpr float InkSlack = 1.0f;

}  // namespace

bool IsBlank(wchar_t character) {
  return character == L' ' || character == L'\t' || character == 0xA0 || character == 0x3000;
}

std::vector<LineSpan> BreakLines(std::wstring_view text, std::span<const GlyphMetrics> metrics, float maxWidth) {
  std::vector<LineSpan> lines;
  const std::size_t count = std::min(text.size(), metrics.size());
  const bool wrap = maxWidth > 0.0f;
  std::size_t start = 0;
  bool endsWithBreak = false;
  while (start < count) {
    float pen = 0.0f;
    std::size_t breakAt = 0;  // 0: no break opportunity yet (a break at the start makes no progress)
    std::size_t next = count;
    std::size_t end = count;
    endsWithBreak = false;
    for (std::size_t i = start; i < count; ++i) {
      const wchar_t c = text[i];
      if (c == L'\n' || c == L'\r') {
        end = i;
        next = (c == L'\r' && i + 1 < count && text[i + 1] == L'\n') ? i + 2 : i + 1;
        endsWithBreak = true;
        break;
      }
      const GlyphMetrics& m = metrics[i];
      if (IsBlank(c)) {
        pen += m.advance;
        breakAt = i + 1;
        continue;
      }
      // The ink plus a pixel of slack must fit as well: with maxWidth 100 and pen 95, a glyph of
      // advance 5 whose ink ends at 5 needs 6 and moves on. i > start keeps at least one glyph on
      // each line.
      if (wrap && i > start && pen + std::max(m.advance, m.inkRight + InkSlack) > maxWidth) {
        end = next = breakAt > start ? breakAt : i;
        break;
      }
      pen += m.advance;
      if (c == L'-' && i + 1 < count && !IsBlank(text[i + 1])) breakAt = i + 1;
    }
    LineSpan line{start, end, 0.0f};
    while (line.end > line.begin && IsBlank(text[line.end - 1])) --line.end;
    for (std::size_t i = line.begin; i < line.end; ++i) line.width += metrics[i].advance;
    lines.push_back(line);
    start = next;
  }
  // An empty text, or one ending in a line feed, gets an empty last line at its end.
  if (lines.empty() || endsWithBreak) lines.push_back({count, count, 0.0f});
  return lines;
}

}  // namespace text
