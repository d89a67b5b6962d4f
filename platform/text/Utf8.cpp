/*
 * Widens UTF-8 through the shared decoder, reading stray bytes as Latin-1.
 */
#include "platform/text/Utf8.h"

#include "platform/util/Utf8Widening.h"

namespace text {

std::wstring WidenUtf8(std::string_view bytes) { return util::WidenUtf8(bytes, util::StrayByte::Latin1); }

}  // namespace text
