/*
 * A fixed pool that spreads the indices of one Run call over its threads and the calling thread.
 * Run publishes the task, count and a new generation under mMutex and wakes the pool. Every thread
 * then claims indices from the shared atomic mNext until it passes mCount. Each pool thread
 * decrements mBusy when done, and Run waits for zero before it clears the task, so runs never
 * overlap. The destructor sets mStopping and joins every thread.
 */
#include "viewer/ScenePickWorkers.h"

#include <algorithm>
#include <utility>

#include "platform/util/Processors.h"
#include "platform/util/Threads.h"

namespace {

// Ranges per thread, so that a thread slowed by other work holds up little.
constexpr std::size_t RangesPerThread = 8;

}  // namespace

ScenePickWorkers::ScenePickWorkers(unsigned threads, std::size_t minimumRange)
    : mMinimumRange(std::max<std::size_t>(1, minimumRange)) {
  // threads includes the caller, so the pool holds threads−1. Zero or one gives an empty pool, and
  // Run then works inline.
  StartThreads(mThreads, std::max(1u, threads) - 1, [this] { Work(); });
}

ScenePickWorkers::ScenePickWorkers() : ScenePickWorkers(PickThreads()) {}

ScenePickWorkers::~ScenePickWorkers() {
  {
    const std::lock_guard lock(mMutex);
    mStopping = true;
  }
  mWake.notify_all();
  for (std::thread& thread : mThreads) thread.join();
}

std::size_t ScenePickWorkers::RangeCount(std::uint64_t elements) const {
  if (mThreads.empty()) return 1;
  const std::uint64_t byLength = elements / mMinimumRange;
  // Example: 100000 elements with the 16384 floor give 6. With 4 threads the cap is 32, so 6
  // ranges are used. 1000 elements give 0, which is raised to 1.
  return static_cast<std::size_t>(std::clamp<std::uint64_t>(byLength, 1, Threads() * RangesPerThread));
}

void ScenePickWorkers::Run(std::size_t count, const std::function<void(std::size_t)>& task) {
  if (count == 0) return;
  if (mThreads.empty() || count == 1) {
    for (std::size_t k = 0; k < count; ++k) task(k);
    return;
  }
  {
    const std::lock_guard lock(mMutex);
    mTask = &task;
    mCount = count;
    mNext.store(0, std::memory_order_relaxed);
    // Only pool threads are counted, because the caller's own share needs no signal.
    mBusy = static_cast<unsigned>(mThreads.size());
    mFailure = nullptr;
    // The new generation is what wakes a worker. Each worker records the value it saw, so it joins
    // each run only once.
    ++mGeneration;
  }
  mWake.notify_all();
  TakeTasks();
  std::unique_lock lock(mMutex);
  // Once mBusy is zero, no thread can still be reading mTask, so it may be cleared.
  mFinished.wait(lock, [this] { return mBusy == 0; });
  mTask = nullptr;
  if (mFailure) std::rethrow_exception(std::exchange(mFailure, nullptr));
}

void ScenePickWorkers::TakeTasks() {
  for (std::size_t k = mNext.fetch_add(1, std::memory_order_relaxed); k < mCount;
       k = mNext.fetch_add(1, std::memory_order_relaxed)) {
    try {
      (*mTask)(k);
    } catch (...) {
      // The first failure ends the run for every thread; Run throws it.
      const std::lock_guard lock(mMutex);
      if (!mFailure) mFailure = std::current_exception();
      // Pushing mNext to mCount makes every other thread's next claim fall outside the range, so
      // they stop after their current call.
      mNext.store(mCount, std::memory_order_relaxed);
      return;
    }
  }
}

void ScenePickWorkers::Work() {
  std::uint64_t seen = 0;
  std::unique_lock lock(mMutex);
  for (;;) {
    // The predicate also guards against spurious wake-ups and a notify sent before this thread
    // began waiting.
    mWake.wait(lock, [&] { return mStopping || mGeneration != seen; });
    if (mStopping) return;
    seen = mGeneration;
    lock.unlock();
    TakeTasks();
    lock.lock();
    if (--mBusy == 0) mFinished.notify_one();
  }
}
