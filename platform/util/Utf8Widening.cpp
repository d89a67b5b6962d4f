/*
 * Turns 8-bit UTF-8 text into wide text one unit at a time. WidenUtf8 keeps bytes below 0x80 as
 * they are and hands the others to DecodeSequence. It then takes either the whole well-formed
 * sequence or only the one byte, which the StrayByte rule turns into its own value or U+FFFD.
 */
#include "platform/util/Utf8Widening.h"

namespace util {
namespace {

// Length and code point of the well-formed sequence at the start of bytes; 0 when there is none.
std::size_t DecodeSequence(std::string_view bytes, char32_t& code) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  char32_t least = 0;
  // The lead ranges leave out 0xC0 and 0xC1, whose sequences are always overlong, and 0xF5 and
  // above, which would go past U+10FFFF; continuation bytes 0x80 to 0xBF are refused as leads
  // here.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, least = 0x80, code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, least = 0x800, code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, least = 0x10000, code = lead & 0x07u;
  } else {
    return 0;
  }
  if (bytes.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0u) != 0x80u) return 0;
    code = (code << 6) | (byte(i) & 0x3Fu);
  }
  // Checked after all the bytes are joined. For example, E0 80 80 gives 0, below the least value
  // 0x800, so it is overlong; ED A0 80 gives 0xD800, a surrogate.
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

std::wstring WidenUtf8(std::string_view bytes, StrayByte stray) {
  std::wstring wide;
  wide.reserve(bytes.size());
  while (!bytes.empty()) {
    char32_t code = static_cast<unsigned char>(bytes[0]);
    // A stray byte uses up only itself, so the next byte is tried as the start of a fresh
    // sequence.
    std::size_t length = 1;
    char32_t decoded = 0;
    if (code >= 0x80) {
      if (const std::size_t sequence = DecodeSequence(bytes, decoded); sequence > 0) {
        code = decoded;
        length = sequence;
      } else if (stray == StrayByte::ReplacementCharacter) {
        code = 0xFFFD;
      }
    }
    wide.push_back(static_cast<wchar_t>(code));
    bytes.remove_prefix(length);
  }
  return wide;
}

}  // namespace util
