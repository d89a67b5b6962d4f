/*
 * Counts in performance-counter ticks and turns them into seconds with a factor fixed at
 * construction. Stop and Start add each stopped span to mPausedTime, which TotalTime subtracts.
 */
#include "Others/FrameTimer.h"

#include "platform/win/Clock.h"

FrameTimer::FrameTimer() : mSecondsPerCount(1.0 / static_cast<double>(win::PerformanceFrequency())) {}

double FrameTimer::TotalTime() const {
  // mCurrTime changes only in Tick, so a running total advances only as frames tick.
  const std::int64_t end = mStopped ? mStopTime : mCurrTime;
  return static_cast<double>(end - mPausedTime - mBaseTime) * mSecondsPerCount;
}

void FrameTimer::Reset() {
  const std::int64_t now = win::PerformanceCounter();
  mBaseTime = now;
  mPrevTime = now;
  mPausedTime = 0;  // stops before the reset lie before the new base
  mStopTime = 0;
  mStopped = false;
}

void FrameTimer::Start() {
  const std::int64_t now = win::PerformanceCounter();
  if (mStopped) {
    // Moving mPrevTime to now keeps the stopped span out of the next tick's delta.
    mPausedTime += now - mStopTime;
    mPrevTime = now;
    mStopTime = 0;
    mStopped = false;
  }
}

void FrameTimer::Stop() {
  if (!mStopped) {
    mStopTime = win::PerformanceCounter();
    mStopped = true;
  }
}

void FrameTimer::Tick() {
  if (mStopped) {
    mDeltaTime = 0.0;
    return;
  }
  mCurrTime = win::PerformanceCounter();
  mDeltaTime = static_cast<double>(mCurrTime - mPrevTime) * mSecondsPerCount;
  mPrevTime = mCurrTime;
  // A counter that went backwards gives 0, never a negative delta.
  if (mDeltaTime < 0.0) mDeltaTime = 0.0;
}
