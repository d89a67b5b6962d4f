#include "scene/DataLine.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "scene/FaceNormal.h"
#include "scene/ProjectNumbers.h"

namespace projectfile {

namespace {

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr std::uint64_t kIntegerPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

// The leading run of decimal digits in the 8 bytes at q (all readable): count
// receives its length (0..8), the result its value.
inline std::uint64_t ReadEightDigits(const char* q, int& count) {
  std::uint64_t bytes;
  std::memcpy(&bytes, q, sizeof bytes);
  // A byte's high bit is set when it is no digit; bytes before the first such
  // byte take no carry or borrow, so the lowest set bit is exact.
  const std::uint64_t nonDigit =
      ((bytes + 0x4646464646464646) | (bytes - 0x3030303030303030)) & 0x8080808080808080;
  count = std::countr_zero(nonDigit) / 8;
  std::uint64_t value = (bytes - 0x3030303030303030) << ((64 - 8 * count) & 63);
  value = count == 0 ? 0 : value;
  value = value * 10 + (value >> 8);
  return (((value & 0x000000FF000000FF) * 0x000F424000000064) +
          (((value >> 16) & 0x000000FF000000FF) * 0x0000271000000001)) >>
         32;
}

// A number read from the start of a field.
struct Number {
  double value;
  std::int32_t integer;
};

// [sign] digits [. digits] with both runs under 8 digits and 8 readable bytes
// after each run's start: read without a branch per digit. The integer is the
// signed run before the point, as atoi reads it. False (p unchanged) for any
// other form.
inline bool ReadShortDecimal(const char*& p, const char* end, Number& number) {
  if constexpr (std::endian::native != std::endian::little) return false;
  const char* q = p;
  const bool negative = q != end && *q == '-';
  if (q != end && (*q == '-' || *q == '+')) ++q;
  if (end - q < 8) return false;
  int digits = 0;
  const std::uint64_t integer = ReadEightDigits(q, digits);
  if (digits == 8) return false;
  q += digits;
  std::uint64_t mantissa = integer;
  int fraction = 0;
  if (*q == '.') {
    ++q;
    if (end - q < 8) return false;
    const std::uint64_t fractionDigits = ReadEightDigits(q, fraction);
    if (fraction == 8) return false;
    mantissa = mantissa * kIntegerPowersOfTen[fraction] + fractionDigits;
    q += fraction;
  }
  if (digits + fraction == 0) return false;
  if (q != end && (*q == 'e' || *q == 'E' || *q == 'x' || *q == 'X')) return false;
  const double magnitude = static_cast<double>(mantissa) / kPowersOfTen[fraction];
  number.value = negative ? -magnitude : magnitude;
  number.integer = negative ? -static_cast<std::int32_t>(integer) : static_cast<std::int32_t>(integer);
  p = q;
  return true;
}

// Plain decimals ([sign] digits [. digits], at most 19 digits, no exponent)
// whose digits fit 2^53: one exact division, correctly rounded like strtod.
// Only the value is read. Anything else is left to ReadDouble.
bool ReadPlainDecimal(const char*& p, const char* end, double& value) {
  const char* q = p;
  bool negative = false;
  if (q != end && (*q == '-' || *q == '+')) {
    negative = *q == '-';
    ++q;
  }
  std::uint64_t mantissa = 0;
  const auto readDigits = [&] {
    const char* const start = q;
    for (; q != end; ++q) {
      const unsigned digit = static_cast<unsigned char>(*q) - static_cast<unsigned>('0');
      if (digit > 9) break;
      mantissa = mantissa * 10 + digit;
    }
    return static_cast<int>(q - start);
  };
  const int digits = readDigits();
  int fraction = 0;
  if (q != end && *q == '.') {
    ++q;
    fraction = readDigits();
  }
  if (digits + fraction == 0 || digits + fraction > 19 || mantissa > (std::uint64_t{1} << 53)) return false;
  if (q != end && (*q == 'e' || *q == 'E' || *q == 'x' || *q == 'X')) return false;
  const double magnitude = static_cast<double>(mantissa) / kPowersOfTen[fraction];
  value = negative ? -magnitude : magnitude;
  p = q;
  return true;
}

}  // namespace

DataLine::DataLine(std::string_view token) : mText(token.data()) {
  Split(token);
  // Block, point and segment lines have fewer fields: they are not triangles.
  if (mCount >= kTriangleFields) mTriangleNormal = CornersNormal();
}

math::float3 DataLine::CornersNormal() const { return FaceNormal(StoredPoint(1), StoredPoint(4), StoredPoint(7)); }

void DataLine::Split(std::string_view token) {
  const char* const text = token.data();
  const char* p = text;
  const char* const end = p + std::min<std::size_t>(token.size(), std::numeric_limits<std::uint32_t>::max());
  while (mCount < kFields) {
    while (p != end && *p == ',') ++p;
    if (p == end || *p == '\0') return;
    const char* const start = p;
    Number number;
    const bool shortDecimal = ReadShortDecimal(p, end, number);
    const bool plain = shortDecimal || ReadPlainDecimal(p, end, number.value);
    while (p != end && *p != ',' && *p != '\0') ++p;
    const std::string_view field(start, static_cast<std::size_t>(p - start));
    mStart[mCount] = static_cast<std::uint32_t>(start - text);
    mLength[mCount] = static_cast<std::uint32_t>(field.size());
    mFloat[mCount] = static_cast<float>(plain ? number.value : ReadDouble(field));
    mInt[mCount] = shortDecimal ? number.integer : ReadInt(field);
    ++mCount;
    if (p != end && *p == '\0') return;
  }
}

}  // namespace projectfile
