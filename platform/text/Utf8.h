#pragma once
// 8-bit texts that hold UTF-8 (paths, messages built from them) widened for
// message boxes and titles.
#include <string>
#include <string_view>

namespace text {

// Each well-formed UTF-8 sequence becomes its code point; a byte that starts no
// well-formed sequence (overlong, surrogate, cut short, beyond U+10FFFF) is taken
// as Latin-1, as the programs read other 8-bit names.
std::wstring WidenUtf8(std::string_view bytes);

}  // namespace text
