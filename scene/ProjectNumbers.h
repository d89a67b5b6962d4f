#pragma once
// Numbers and colours of project-file fields, read with the lenient rules of
// atof and atoi: the longest prefix that forms a number, 0 when there is none.
// The results do not depend on the global locale ('.' is the decimal point).
#include <cstdint>
#include <string_view>

#include "platform/math/Vector.h"

namespace projectfile {

// atof: decimal, hexadecimal, inf and nan as strtod reads them in the "C" locale.
double ReadDouble(std::string_view field);
// A float field: read as double, then rounded to float.
inline float ReadFloat(std::string_view field) { return static_cast<float>(ReadDouble(field)); }
// atoi: optional sign and decimal digits; values beyond the 32-bit range saturate.
std::int32_t ReadInt(std::string_view field);

// Packed 0x00BBGGRR to (red, green, blue, 1). A negative value is divided with
// truncation toward zero before the low byte of each quotient is taken.
math::float4 ColourFromPacked(std::int32_t packed);

}  // namespace projectfile
