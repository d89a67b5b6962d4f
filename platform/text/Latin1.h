#pragma once
// 8-bit names (drill-hole labels, file names) widened for drawing: each byte
// becomes the code point of the same value (Latin-1).
#include <string>
#include <string_view>

namespace text {

std::wstring WidenLatin1(std::string_view bytes);
// The same into wide, which keeps its storage for the next name.
void WidenLatin1(std::string_view bytes, std::wstring& wide);

}  // namespace text
