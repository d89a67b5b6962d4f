// Runs several cases side by side: every round runs each case once, the order
// rotating from round to round, so that a change in the machine's load falls on
// all cases alike. Reports the median of each case's rounds.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace bench {

struct Case {
  std::string name;
  std::function<void()> run;  // one timed repetition
  std::function<void()> after = [] {};  // untimed clean-up after each repetition
  std::function<void()> before = [] {};  // untimed preparation before each repetition
  // When set, one repetition that times itself (in a process of its own, say)
  // and gives its seconds; run is then not used.
  std::function<double()> timed = {};
};

struct Timing {
  std::string name;
  std::vector<double> seconds;  // one per round, in round order
  double median = 0;
  double low = 0;
  double high = 0;
};

inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 == 1 ? values[mid] : 0.5 * (values[mid - 1] + values[mid]);
}

inline double Seconds(const std::function<void()>& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// warmUpRounds rounds run first and are not counted.
inline std::vector<Timing> RunInterleaved(const std::vector<Case>& cases, int rounds, int warmUpRounds = 1) {
  std::vector<Timing> timings(cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) timings[i].name = cases[i].name;
  for (int round = -warmUpRounds; round < rounds; ++round) {
    const std::size_t first = static_cast<std::size_t>(round + warmUpRounds) % std::max<std::size_t>(cases.size(), 1);
    for (std::size_t k = 0; k < cases.size(); ++k) {
      const std::size_t i = (first + k) % cases.size();
      cases[i].before();
      const double seconds = cases[i].timed ? cases[i].timed() : Seconds(cases[i].run);
      cases[i].after();
      if (round >= 0) timings[i].seconds.push_back(seconds);
    }
  }
  for (Timing& timing : timings) {
    timing.median = Median(timing.seconds);
    if (!timing.seconds.empty()) {
      const auto [low, high] = std::minmax_element(timing.seconds.begin(), timing.seconds.end());
      timing.low = *low;
      timing.high = *high;
    }
  }
  return timings;
}

inline void PrintTimings(const std::vector<Timing>& timings, const char* unit = "ms", double scale = 1e3) {
  for (const Timing& timing : timings) {
    std::printf("%-24s median %10.2f %s   (min %.2f, max %.2f, %zu rounds)\n", timing.name.c_str(),
                timing.median * scale, unit, timing.low * scale, timing.high * scale, timing.seconds.size());
  }
}

inline const Timing& Find(const std::vector<Timing>& timings, const std::string& name) {
  return *std::find_if(timings.begin(), timings.end(), [&](const Timing& t) { return t.name == name; });
}

}  // namespace bench
