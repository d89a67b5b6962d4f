#include "platform/text/LineBreaker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace text {
namespace {

// Every character 10 pixels wide, its ink 8 pixels.
std::vector<GlyphMetrics> Uniform(std::wstring_view text) { return std::vector<GlyphMetrics>(text.size(), {10.0f, 8.0f}); }

std::vector<std::wstring> Lines(std::wstring_view text, float maxWidth) {
  const std::vector<GlyphMetrics> metrics = Uniform(text);
  std::vector<std::wstring> lines;
  for (const LineSpan& span : BreakLines(text, metrics, maxWidth))
    lines.emplace_back(text.substr(span.begin, span.end - span.begin));
  return lines;
}

struct BreakCase {
  const wchar_t* text;
  float maxWidth;
  std::vector<std::wstring> lines;
};

TEST(LineBreaker, BreaksAsExpected) {
  const BreakCase cases[] = {
      {L"", 0, {L""}},
      {L"abc def", 0, {L"abc def"}},               // no width: no wrapping
      {L"abc def", 100, {L"abc def"}},             // fits
      {L"abc def ghi", 70, {L"abc def", L"ghi"}},  // the blank before "ghi" hangs
      {L"abc def", 45, {L"abc", L"def"}},
      {L"abc   def", 45, {L"abc", L"def"}},        // a run of blanks is one break
      {L"abcdefghij", 45, {L"abcd", L"efgh", L"ij"}},  // a word wider than the box breaks between characters
      {L"ab-cd", 45, {L"ab-", L"cd"}},             // after a hyphen
      {L"a\nb", 0, {L"a", L"b"}},
      {L"a\r\nb", 0, {L"a", L"b"}},
      {L"a\n", 0, {L"a", L""}},                    // a final line feed opens an empty line
      {L"x", 1, {L"x"}},                           // a glyph wider than the box still takes a line
  };
  for (const BreakCase& c : cases) EXPECT_EQ(Lines(c.text, c.maxWidth), c.lines) << "text: " << std::wstring(c.text).size();
}

TEST(LineBreaker, WidthExcludesHangingBlanksAndLinesFit) {
  const std::wstring text = L"Drill hole number 17 of the north pit";
  const std::vector<GlyphMetrics> metrics = Uniform(text);
  const std::vector<LineSpan> spans = BreakLines(text, metrics, 100);
  ASSERT_GT(spans.size(), 1u);
  std::size_t covered = 0;
  for (const LineSpan& span : spans) {
    EXPECT_LE(span.width, 100.0f);
    EXPECT_FLOAT_EQ(span.width, 10.0f * static_cast<float>(span.end - span.begin));
    EXPECT_FALSE(IsBlank(text[span.end - 1]));
    EXPECT_GE(span.begin, covered);
    covered = span.end;
  }
  EXPECT_EQ(spans.back().end, text.size());
}

TEST(LineBreaker, InkBeyondTheAdvanceWrapsEarlier) {
  // The last glyph's ink reaches beyond its advance and beyond the box.
  const std::wstring text = L"ab";
  const std::vector<GlyphMetrics> metrics = {{10.0f, 8.0f}, {10.0f, 14.0f}};
  EXPECT_EQ(BreakLines(text, metrics, 20).size(), 2u);
  EXPECT_EQ(BreakLines(text, metrics, 26).size(), 1u);
}

}  // namespace
}  // namespace text
