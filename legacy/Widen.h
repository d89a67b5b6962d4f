#pragma once
// Narrow texts widened for menus, captions and messages.
#include <string>
#include <string_view>

namespace pentaro {

// 8-bit names as Windows-1252, up to the first NUL (as the system's ANSI code page widens them).
std::wstring WidenAnsi(std::string_view bytes);
// UTF-8 text (system messages); a malformed sequence becomes U+FFFD.
std::wstring WidenUtf8(std::string_view bytes);

}  // namespace pentaro
