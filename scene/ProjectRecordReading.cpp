#include "scene/ProjectRecordReading.h"

#include <algorithm>
#include <cstdint>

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
    const bool plain = ReadPlainDecimal(p, end, value);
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
