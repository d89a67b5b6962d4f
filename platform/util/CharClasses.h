#pragma once
// Character classes of the "C" locale, whatever the global locale says.
#include <cstddef>
#include <string_view>

namespace util {

// What isspace gives in the "C" locale: blank, tab, line feed, vertical tab, form feed, return.
constexpr bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The index of the first character at or after `at` that is not a C space.
constexpr std::size_t SkipCSpaces(std::string_view text, std::size_t at) {
  while (at < text.size() && IsCSpace(text[at])) ++at;
  return at;
}

}  // namespace util
