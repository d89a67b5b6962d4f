#pragma once
// Threads that scan the elements of one hover pick together. The pool is made
// once and kept: its threads wait between picks. Run is called from one thread
// at a time (the GUI thread); that thread takes part in the work. Threads that
// cannot be started leave their share to the others.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class ScenePickWorkers {
 public:
  // threads counts the calling thread (fewer when the system refuses some); a
  // walk is cut into ranges of at least minimumRange elements.
  explicit ScenePickWorkers(unsigned threads, std::size_t minimumRange = 16384);
  // PickThreads(): as many threads as processors the process may use.
  ScenePickWorkers();
  ~ScenePickWorkers();
  ScenePickWorkers(const ScenePickWorkers&) = delete;
  ScenePickWorkers& operator=(const ScenePickWorkers&) = delete;

  unsigned Threads() const { return static_cast<unsigned>(mThreads.size()) + 1; }
  // How many contiguous ranges a walk of elements is cut into: 1 for a short walk.
  std::size_t RangeCount(std::uint64_t elements) const;
  // Calls task(k) once for every k in [0, count), on the pool's threads and the
  // calling one; returns when every call has returned. When a call throws, the
  // calls not yet begun are left out and Run throws that exception once every
  // thread is done.
  void Run(std::size_t count, const std::function<void(std::size_t)>& task);

 private:
  void Work();
  void TakeTasks();

  const std::size_t mMinimumRange;
  std::mutex mMutex;
  std::condition_variable mWake;
  std::condition_variable mFinished;
  const std::function<void(std::size_t)>* mTask = nullptr;
  std::size_t mCount = 0;
  std::atomic<std::size_t> mNext{0};
  std::uint64_t mGeneration = 0;
  unsigned mBusy = 0;  // pool threads still in the current run
  std::exception_ptr mFailure;  // the first exception of the current run
  bool mStopping = false;
  std::vector<std::thread> mThreads;  // last: they start when the rest is ready
};
