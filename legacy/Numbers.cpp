#include "legacy/Numbers.h"

#include <locale.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>

namespace pentaro {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

locale_t ClassicLocale() {
  static const locale_t classic = newlocale(LC_ALL_MASK, "C", locale_t{});
  return classic;
}

}  // namespace

std::int32_t ParseInt(const std::string& text) {
  const char* p = text.c_str();
  while (IsSpace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  constexpr std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t magnitude = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    if (magnitude < limit) magnitude = magnitude * 10 + (*p - '0');
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

double ParseDouble(const std::string& text) {
  // Plain decimal numbers take the fast path; white space, signs, hexadecimal and
  // values out of range go through strtod with the classic locale.
  const char* begin = text.c_str();
  const char* end = begin + std::strlen(begin);
  const char* digits = begin + (*begin == '-' ? 1 : 0);
  const bool plain = (*digits >= '0' && *digits <= '9') || *digits == '.';
  const bool hexadecimal = digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
  if (plain && !hexadecimal) {
    double value = 0.0;
    const auto [ptr, error] = std::from_chars(begin, end, value);
    if (error == std::errc{}) return value;
    if (error == std::errc::invalid_argument) return 0.0;
  }
  return strtod_l(begin, nullptr, ClassicLocale());
}

float ToFloat(double value) {
  constexpr double largest = std::numeric_limits<float>::max();
  if (value > largest) return std::numeric_limits<float>::infinity();
  if (value < -largest) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

float ParseFloat(const std::string& text) { return ToFloat(ParseDouble(text)); }

}  // namespace pentaro
