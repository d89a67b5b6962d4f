#pragma once
// The cost of a step repeated many times, early against late: medians of the seconds each
// step took, so that a cost growing with the number of steps shows as a ratio.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <vector>

namespace win::test {

struct EarlyAndLate {
  double early = 0, late = 0;  // median seconds of one step
};

// Runs step(0) .. step(count - 1); the median of `sample` steps after the first ten and of the last `sample`.
inline EarlyAndLate MedianStepCost(int count, int sample, const std::function<void(int)>& step) {
  std::vector<double> seconds;
  seconds.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const auto start = std::chrono::steady_clock::now();
    step(i);
    seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  auto median = [](std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
    return values[values.size() / 2];
  };
  return {median({seconds.begin() + 10, seconds.begin() + 10 + sample}), median({seconds.end() - sample, seconds.end()})};
}

}  // namespace win::test
