#pragma once
// Splits a text into lines: at line feeds, and, with a maximum width, at word
// boundaries (after blanks and hyphens); a word wider than the width is broken
// between characters. Trailing blanks of a line hang and take no width.
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "platform/text/FontFace.h"

namespace text {

struct LineSpan {
  std::size_t begin = 0;  // first character
  std::size_t end = 0;    // one past the last character drawn (trailing blanks and the line feed excluded)
  float width = 0;        // advance sum of [begin, end)
};

// metrics[i] belongs to text[i]. maxWidth <= 0: no wrapping. Always at least one line.
std::vector<LineSpan> BreakLines(std::wstring_view text, std::span<const GlyphMetrics> metrics, float maxWidth);

bool IsBlank(wchar_t character);

}  // namespace text
