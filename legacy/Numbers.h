#pragma once
// Lenient number conversions with the semantics of atoi and atof: the longest
// numeric beginning of the text after leading white space, 0 when there is none.
// They do not depend on the program's locale and never overflow; the editor's
// reader uses the same routines.
#include <cstdint>
#include <string_view>

#include "platform/util/LenientNumbers.h"

namespace pentaro {

// Values beyond the 32-bit range give the nearest limit.
inline std::int32_t ParseInt(std::string_view text) { return util::ParseInt(text); }
inline double ParseDouble(std::string_view text) { return util::ParseDouble(text); }
// A double stored as a float; values beyond the float range become infinite.
float ToFloat(double value);
inline float ParseFloat(std::string_view text) { return ToFloat(ParseDouble(text)); }

}  // namespace pentaro
