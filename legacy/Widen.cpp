#include "legacy/Widen.h"

#include "platform/util/Utf8Widening.h"

namespace pentaro {
namespace {

// Code points of the bytes 0x80 to 0x9F; the five unassigned bytes keep their own value.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

std::wstring WidenAnsi(std::string_view bytes) {
  std::wstring wide;
  wide.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0) break;
    wide.push_back(byte >= 0x80 && byte < 0xA0 ? static_cast<wchar_t>(Cp1252High[byte - 0x80])
                                               : static_cast<wchar_t>(byte));
  }
  return wide;
}

std::wstring WidenUtf8(std::string_view bytes) {
  return util::WidenUtf8(bytes, util::StrayByte::ReplacementCharacter);
}

}  // namespace pentaro
