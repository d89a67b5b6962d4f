#pragma once
// High-resolution counter for frame timing (a monotonic clock).
#include <cstdint>

namespace win {

// Counts per second of PerformanceCounter.
std::int64_t PerformanceFrequency();
// The counter now; never goes backwards.
std::int64_t PerformanceCounter();

}  // namespace win
