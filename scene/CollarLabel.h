#pragma once
// One drill-hole name of a drill-holes object, drawn as screen text at its collar.
#include <string>

#include "platform/math/Vector.h"

struct CollarLabel {
  math::float3 position;  // stored axes
  std::string name;
};
