/*
 * Narrows doubles to float, saturating to infinity so that out-of-range values never reach the
 * undefined float conversion.
 */
#include "legacy/Numbers.h"

#include <limits>

namespace pentaro {

float ToFloat(double value) {
  constexpr double largest = std::numeric_limits<float>::max();
  if (value > largest) return std::numeric_limits<float>::infinity();
  if (value < -largest) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

}  // namespace pentaro
