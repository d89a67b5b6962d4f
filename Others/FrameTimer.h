#pragma once
// Frame timer on the high-resolution counter: time between ticks and total
// running time, not counting the time while stopped.
#include <cstdint>

class FrameTimer {
 public:
  FrameTimer();

  // Seconds between the last two ticks (0 while stopped; -1 before the first tick).
  double DeltaTime() const { return mDeltaTime; }
  // Seconds since Reset, without the stopped spans.
  double TotalTime() const;

  // Counts the total from now on; what was stopped before does not count.
  void Reset();
  void Start();
  void Stop();
  void Tick();

 private:
  double mSecondsPerCount;
  double mDeltaTime = -1.0;
  std::int64_t mBaseTime = 0;
  std::int64_t mPausedTime = 0;
  std::int64_t mStopTime = 0;
  std::int64_t mPrevTime = 0;
  std::int64_t mCurrTime = 0;
  bool mStopped = false;
};
