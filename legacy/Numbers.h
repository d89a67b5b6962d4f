#pragma once
// Lenient number conversions with the semantics of atoi and atof: the longest
// numeric beginning of the text after leading white space, 0 when there is none.
// They do not depend on the program's locale and never overflow.
#include <cstdint>
#include <string>

namespace pentaro {

// Values beyond the 32-bit range give the nearest limit.
std::int32_t ParseInt(const std::string& text);
double ParseDouble(const std::string& text);
// A double stored as a float; values beyond the float range become infinite.
float ToFloat(double value);
float ParseFloat(const std::string& text);

}  // namespace pentaro
