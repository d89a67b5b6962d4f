#pragma once
// 8-bit names (drill-hole labels, file names) widened for drawing: each byte
// becomes the code point of the same value (Latin-1).
#include <string>
#include <string_view>

namespace text {

std::wstring WidenLatin1(std::string_view bytes);

}  // namespace text
