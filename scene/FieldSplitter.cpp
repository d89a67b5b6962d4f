/*
 * Keeps its own copy of the text and splits it into views over that copy; it also compares names
 * with only A-Z folded to lower case. SetText and Split both empty the parts first, because
 * earlier views may point into text that is being replaced.
 */
#include "scene/FieldSplitter.h"

#include <cstring>

void FieldSplitter::SetText(std::string_view text) {
  mText.assign(text.data(), text.size());
  mParts.clear();
}

const std::vector<std::string_view>& FieldSplitter::Split(char separator) {
  mParts.clear();
  const char* const begin = mText.data();
  // The scan stops at the first NUL. For example, "a,,b\0c" split at ',' gives "a" and "b".
  const void* nul = std::memchr(begin, '\0', mText.size());
  const char* const end = nul ? static_cast<const char*>(nul) : begin + mText.size();
  const char* partStart = begin;
  for (const char* p = begin; p != end; ++p) {
    if (*p == separator) {
      if (p != partStart) mParts.emplace_back(partStart, static_cast<std::size_t>(p - partStart));
      partStart = p + 1;
    }
  }
  // This adds the tail after the last separator, unless it is empty.
  if (end != partStart) mParts.emplace_back(partStart, static_cast<std::size_t>(end - partStart));
  return mParts;
}

namespace {
constexpr char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}
