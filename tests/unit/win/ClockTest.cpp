/*
 * Checks the platform clock wrappers: the frequency is at least 1000 ticks per second, 10000
 * successive reads of the counter never decrease, and the ticks over a 5 ms sleep, divided by the
 * frequency, come to at least 0.005 seconds.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/win/Clock.h"

namespace {

TEST(Clock, CountsAtAFixedFrequencyWithoutGoingBack) {
  const std::int64_t frequency = win::PerformanceFrequency();
  ASSERT_GE(frequency, 1000);  // at least millisecond resolution
  std::int64_t previous = win::PerformanceCounter();
  for (int i = 0; i < 10000; ++i) {
    const std::int64_t now = win::PerformanceCounter();
    ASSERT_GE(now, previous);
    previous = now;
  }
}

TEST(Clock, ElapsedCountsCoverASleep) {
  const std::int64_t start = win::PerformanceCounter();
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const double seconds =
      static_cast<double>(win::PerformanceCounter() - start) / static_cast<double>(win::PerformanceFrequency());
  EXPECT_GE(seconds, 0.005);
}

}  // namespace
