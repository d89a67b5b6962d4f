/*
 * Splits a block of file bytes into whole lines and their comma fields, storing offsets rather
 * than copies, so the block's text must outlive them. SplitLines marks the head up to the first
 * LF, records each following complete line and hands it to SplitFields, and marks the unterminated
 * rest as the tail.
 */
#include "legacy/LineBlocks.h"

#include <cstring>

#include "legacy/Numbers.h"

namespace pentaro {
namespace {

const char* Find(const char* from, const char* end, char c) {
  // memchr returns null when c does not occur in [from, end).
  return static_cast<const char*>(std::memchr(from, c, static_cast<std::size_t>(end - from)));
}

}  // namespace

void SplitFields(std::string_view text, SplitLine& line, std::vector<LineField>& fields) {
  // Fields are appended, so this line's run starts at the current end of the shared vector.
  line.firstField = fields.size();
  line.fieldCount = 0;
  line.moreFields = false;
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* p = begin;
  for (;;) {
    // Checked before each field, so a seventeenth field is not stored but flagged; "a,b," gives
    // three fields, the last one empty.
    if (line.fieldCount == SplitLine::MostFields) {
      line.moreFields = true;
      return;
    }
    const char* comma = Find(p, end, ',');
    const char* const fieldEnd = comma ? comma : end;
    const std::string_view field(p, static_cast<std::size_t>(fieldEnd - p));
    fields.push_back({static_cast<std::size_t>(p - begin), field.size(),
                      ParseFloat(field), ParseInt(field)});
    ++line.fieldCount;
    if (!comma) return;
    p = comma + 1;
  }
}

void SplitLines(LineBlock& block) {
  const char* const text = block.text.get();
  const char* const end = text + block.size;
  block.lines.clear();
  block.fields.clear();
  block.tailBegin = LineBlock::None;
  const char* lf = Find(text, end, '\n');
  block.headEnd = lf ? static_cast<std::size_t>(lf - text) : block.size;
  // Without an LF the whole block continues the previous line, holds no lines and keeps tailBegin
  // at None.
  if (!lf) return;
  for (const char* p = lf + 1;;) {
    lf = Find(p, end, '\n');
    if (!lf) {
      // The bytes after the last LF form the tail, even when there are none (tailBegin equals
      // size).
      block.tailBegin = static_cast<std::size_t>(p - text);
      return;
    }
    std::size_t length = static_cast<std::size_t>(lf - p);
    // Only one CR directly before the LF is dropped; next still points past the LF.
    if (length > 0 && p[length - 1] == '\r') --length;
    SplitLine& line = block.lines.emplace_back();
    line.begin = static_cast<std::size_t>(p - text);
    line.length = length;
    line.next = static_cast<std::size_t>(lf + 1 - text);
    SplitFields(std::string_view(p, length), line, block.fields);
    p = lf + 1;
  }
}

}  // namespace pentaro
