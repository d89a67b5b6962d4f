#pragma once
// 8-bit texts that hold UTF-8 widened for the window layer.
#include <string>
#include <string_view>

namespace util {

// What a byte becomes that starts no well-formed sequence (overlong, surrogate,
// cut short, beyond U+10FFFF).
enum class StrayByte {
  Latin1,                // the code point of the same value
  ReplacementCharacter,  // U+FFFD
};

// Each well-formed UTF-8 sequence becomes its code point; each stray byte as the rule says.
std::wstring WidenUtf8(std::string_view bytes, StrayByte stray);

}  // namespace util
