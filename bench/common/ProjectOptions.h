// The command-line options of the benchmarks that generate their project.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "samples/ProjectGenerator.h"

namespace bench {

// --triangles=N, --seed=S and --rounds=N into the options and the round count;
// false when the argument is none of them.
inline bool ReadProjectOption(const char* argument, samples::ProjectOptions& options, int& rounds) {
  if (std::strncmp(argument, "--triangles=", 12) == 0) {
    options.triangles = std::strtoull(argument + 12, nullptr, 10);
  } else if (std::strncmp(argument, "--seed=", 7) == 0) {
    options.seed = std::strtoull(argument + 7, nullptr, 10);
  } else if (std::strncmp(argument, "--rounds=", 9) == 0) {
    rounds = std::max(1, std::atoi(argument + 9));
  } else {
    return false;
  }
  return true;
}

}  // namespace bench
