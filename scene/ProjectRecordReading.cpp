#include "scene/ProjectRecordReading.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace projectfile {

namespace {

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Appends the run of decimal digits at q to mantissa; count receives how many
// digits there were (the mantissa is meaningful while the total stays at 19
// digits or fewer).
void ReadDigits(const char*& q, const char* end, std::uint64_t& mantissa, int& count) {
  const char* const start = q;
  for (; q != end; ++q) {
    const unsigned digit = static_cast<unsigned char>(*q) - static_cast<unsigned>('0');
    if (digit > 9) break;
    mantissa = mantissa * 10 + digit;
  }
  count = static_cast<int>(q - start);
}

constexpr std::uint64_t kIntegerPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

// The leading run of decimal digits in the 8 bytes at q (at least 8 readable):
// count receives its length (0..8), the result its value.
std::uint64_t ReadEightDigits(const char* q, int& count) {
  std::uint64_t bytes;
  std::memcpy(&bytes, q, sizeof bytes);
  // A byte's high bit is set when it is no digit; bytes before the first such
  // byte take no carry or borrow, so the lowest set bit is exact.
  const std::uint64_t nonDigit =
      ((bytes + 0x4646464646464646) | (bytes - 0x3030303030303030)) & 0x8080808080808080;
  count = std::countr_zero(nonDigit) / 8;
  if (count == 0) return 0;
  std::uint64_t value = (bytes - 0x3030303030303030) << (8 * (8 - count));
  value = value * 10 + (value >> 8);
  return (((value & 0x000000FF000000FF) * 0x000F424000000064) +
          (((value >> 16) & 0x000000FF000000FF) * 0x0000271000000001)) >>
         32;
}

// ReadPlainDecimal for short fields with 8 readable bytes after each digit
// run's start: both runs under 8 digits, read without per-digit branches.
// Returns false (p unchanged) when the field does not fit that form.
bool ReadShortDecimal(const char*& p, const char* end, double& value) {
  if constexpr (std::endian::native != std::endian::little) return false;
  const char* q = p;
  const bool negative = q != end && *q == '-';
  if (q != end && (*q == '-' || *q == '+')) ++q;
  if (end - q < 8) return false;
  int digits = 0;
  std::uint64_t mantissa = ReadEightDigits(q, digits);
  if (digits == 8) return false;
  q += digits;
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
  value = negative ? -magnitude : magnitude;
  p = q;
  return true;
}

// Plain decimals ([sign] digits [. digits], at most 19 digits, no exponent)
// whose digits fit 2^53 and whose fraction has at most 22 digits: one exact
// division, correctly rounded like strtod. Anything else goes to ReadDouble.
bool ReadPlainDecimal(const char*& p, const char* end, double& value) {
  const char* q = p;
  bool negative = false;
  if (q != end && (*q == '-' || *q == '+')) {
    negative = *q == '-';
    ++q;
  }
  std::uint64_t mantissa = 0;
  int digits = 0;
  ReadDigits(q, end, mantissa, digits);
  int fraction = 0;
  if (q != end && *q == '.') {
    ++q;
    ReadDigits(q, end, mantissa, fraction);
  }
  if (digits + fraction == 0 || digits + fraction > 19 || mantissa > (std::uint64_t{1} << 53)) return false;
  if (q != end && (*q == 'e' || *q == 'E' || *q == 'x' || *q == 'X')) return false;
  const double magnitude = static_cast<double>(mantissa) / kPowersOfTen[fraction];
  value = negative ? -magnitude : magnitude;
  p = q;
  return true;
}

}  // namespace

DataLine::DataLine(std::string_view token) {
  const char* p = token.data();
  const char* const end = p + token.size();
  while (mCount < kFields) {
    while (p != end && *p == ',') ++p;
    if (p == end || *p == '\0') return;
    const char* const start = p;
    double value = 0.0;
    const bool plain = ReadShortDecimal(p, end, value) || ReadPlainDecimal(p, end, value);
    while (p != end && *p != ',' && *p != '\0') ++p;
    mFields[mCount] = std::string_view(start, static_cast<std::size_t>(p - start));
    mValues[mCount] = plain ? value : ReadDouble(mFields[mCount]);
    ++mCount;
    if (p != end && *p == '\0') return;
  }
}

bool ReadSplitLine(ProjectTokenSource& tokens, FieldSplitter& splitter) {
  std::string_view token;
  const bool delivered = tokens.Read(token);
  splitter.SetText(token);
  splitter.Split(',');
  return delivered;
}

std::string ReadName(ProjectTokenSource& tokens, FieldSplitter& splitter) {
  ReadSplitLine(tokens, splitter);
  if (splitter.Count() == 0) return {};
  std::string joined(splitter.Field(1));
  if (splitter.Count() == 1) {
    while (ReadSplitLine(tokens, splitter) && splitter.Count() > 0) {
      joined += ' ';
      joined += splitter.Field(1);
      if (splitter.Count() != 1) break;
    }
  }
  return std::string(WithoutEnds(joined));
}

std::string ProjectDirectory(std::string_view path) {
  const auto last = path.find_last_of("\\/");
  return last == std::string_view::npos ? std::string{} : std::string(path.substr(0, last + 1));
}

std::filesystem::path TexturePath(std::string_view directory, std::string_view name) {
  const bool driveAbsolute = name.size() >= 3 && name[1] == ':' && (name[2] == '\\' || name[2] == '/');
  const bool rootAbsolute = !name.empty() && name[0] == '/';
  std::string text = driveAbsolute || rootAbsolute ? std::string(name) : std::string(directory) + std::string(name);
#ifndef _WIN32
  std::replace(text.begin(), text.end(), '\\', '/');
#endif
  return std::filesystem::path(text);
}

}  // namespace projectfile
