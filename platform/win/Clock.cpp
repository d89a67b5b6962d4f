/*
 * Builds the performance counter on std::chrono::steady_clock; one counter unit is one clock tick.
 */
#include "platform/win/Clock.h"

#include <chrono>

namespace win {

using CounterClock = std::chrono::steady_clock;

std::int64_t PerformanceFrequency() {
  // Ticks per second from the clock's period; a nanosecond period of 1/1000000000 gives
  // 1000000000.
  return static_cast<std::int64_t>(CounterClock::period::den / CounterClock::period::num);
}

std::int64_t PerformanceCounter() {
  return static_cast<std::int64_t>(CounterClock::now().time_since_epoch().count());
}

}  // namespace win
