#include "platform/text/Latin1.h"

namespace text {

std::wstring WidenLatin1(std::string_view bytes) {
  std::wstring wide;
  wide.reserve(bytes.size());
  for (const char byte : bytes) wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(byte)));
  return wide;
}

}  // namespace text
