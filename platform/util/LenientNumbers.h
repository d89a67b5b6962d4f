#pragma once
// Numbers of text fields with the lenient rules of atof and atoi: the longest
// beginning that forms a number after leading white space, 0 when there is
// none. The results do not depend on the global locale ('.' is the decimal
// point) and never overflow.
#include <locale.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

#include <fast_float/fast_float.h>

#include "platform/util/CharClasses.h"

namespace util {
namespace lenient {

// strtod in the "C" locale for the forms the fast path leaves out (hex, inf, nan).
inline double StrtodClassic(const char* first, const char* last) {
  char small[256];
  std::string large;
  const auto length = static_cast<std::size_t>(last - first);
  char* text = small;
  if (length < sizeof small) {
    std::memcpy(small, first, length);
    small[length] = '\0';
  } else {
    large.assign(first, length);
    text = large.data();
  }
  static const locale_t classic = newlocale(LC_ALL_MASK, "C", locale_t{});
  return strtod_l(text, nullptr, classic);
}

}  // namespace lenient

// atof: decimal, hexadecimal, inf and nan as strtod reads them in the "C" locale.
inline double ParseDouble(std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p != end && IsCSpace(*p)) ++p;
  const char* digits = p;
  bool negative = false;
  if (digits != end && (*digits == '+' || *digits == '-')) {
    negative = *digits == '-';
    ++digits;
  }
  if (digits == end) return 0.0;
  const char c = *digits;
  if (IsDigit(c) || c == '.') {
    if (c == '0' && digits + 1 != end && (digits[1] == 'x' || digits[1] == 'X')) {
      return lenient::StrtodClassic(p, end);
    }
    double value = 0.0;
    const auto result = fast_float::from_chars(digits, end, value);
    if (result.ec != std::errc() && result.ec != std::errc::result_out_of_range) return 0.0;
    return negative ? -value : value;
  }
  if (c == 'i' || c == 'I' || c == 'n' || c == 'N') return lenient::StrtodClassic(p, end);
  return 0.0;
}

// atoi: optional sign and decimal digits; values beyond the 32-bit range saturate.
inline std::int32_t ParseInt(std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p != end && IsCSpace(*p)) ++p;
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  constexpr std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t magnitude = 0;
  for (; p != end && IsDigit(*p); ++p) {
    magnitude = magnitude * 10 + (*p - '0');
    if (magnitude > limit) magnitude = limit;
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(value);
}

}  // namespace util
