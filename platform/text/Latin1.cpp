/*
 * Widens each byte to the wide character of equal value, optionally reusing the caller's string.
 */
#include "platform/text/Latin1.h"

namespace text {

std::wstring WidenLatin1(std::string_view bytes) {
  std::wstring wide;
  WidenLatin1(bytes, wide);
  return wide;
}

void WidenLatin1(std::string_view bytes, std::wstring& wide) {
  wide.resize(bytes.size());
  // Goes through unsigned char, so 0xE9 gives 233, not a negative value.
  for (std::size_t i = 0; i < bytes.size(); ++i) wide[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]));
}

}  // namespace text
