/*
 * Faults in the pages of large ranges ahead of use on a pool of threads that pop 2 MiB pieces from
 * one mutex-guarded queue. AheadBytes queues background work past an array's filled part and
 * returns at once. Now queues its pieces at the front as a batch and waits, warming them itself
 * when it finds them first. WarmFront is the one place a piece is warmed, with the lock released
 * meanwhile. The destructor stops the threads, which leave any queued pieces unwarmed.
 */
#include "platform/util/PageWarmer.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "platform/util/Processors.h"
#include "platform/util/Threads.h"

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

// Faults in the whole pages of the range for writing without touching them.
void Populate(const char* begin, const char* end) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  static const auto pageBytes = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(begin) + pageBytes - 1) & ~(pageBytes - 1);
  const std::uintptr_t last = reinterpret_cast<std::uintptr_t>(end) & ~(pageBytes - 1);
  // A range that was freed meanwhile fails harmlessly.
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#else
  static_cast<void>(begin);
  static_cast<void>(end);
#endif
}

}  // namespace

std::unique_ptr<PageWarmer> PageWarmer::ForFile(std::int64_t fileBytes) {
  const unsigned threads = PageWarmerThreads(fileBytes);
  // Too small a file or too few processors means no warmer at all.
  if (threads == 0) return nullptr;
  try {
    auto warmer = std::make_unique<PageWarmer>(threads);
    // A warmer whose threads all failed to start is dropped, since its Ahead calls would do
    // nothing.
    if (warmer->Threads() > 0) return warmer;
  } catch (const std::bad_alloc&) {
    // A hint only: the load goes on without it.
  }
  return nullptr;
}

PageWarmer::PageWarmer(unsigned threads) { StartThreads(mThreads, std::max(threads, 1u), [this] { Run(); }); }

PageWarmer::~PageWarmer() {
  {
    const std::lock_guard lock(mMutex);
    mStopping = true;
  }
  mWork.notify_all();
  for (std::thread& thread : mThreads) thread.join();
}

void PageWarmer::Queue(const char* begin, const char* end, Batch* batch) {
  // Pieces end on piece boundaries of the address space, so that none splits a huge page.
  std::vector<Range> pieces;
  for (const char* from = begin; from < end;) {
    const auto address = reinterpret_cast<std::uintptr_t>(from);
    // Example: a range starting 1 MiB past a boundary and 5 MiB long splits into pieces of 1, 2
    // and 2 MiB.
    const std::size_t toBoundary = kPieceBytes - (address & (kPieceBytes - 1));
    const char* const to = from + std::min(toBoundary, static_cast<std::size_t>(end - from));
    pieces.push_back({from, to, batch});
    from = to;
  }
  if (batch) {
    mRanges.insert(mRanges.begin(), pieces.begin(), pieces.end());
    batch->left = pieces.size();
  } else {
    mRanges.insert(mRanges.end(), pieces.begin(), pieces.end());
  }
}

void PageWarmer::AheadBytes(Cursor& cursor, const char* data, std::size_t filledBytes, std::size_t capacityBytes) {
  // Nobody would take the ranges off the queue.
  if (mThreads.empty()) return;
  const char* const filled = data + filledBytes;
  // New storage, as after a vector reallocates, restarts warming from its filled end.
  if (data != cursor.mData) {
    cursor.mData = data;
    cursor.mWarmedTo = filled;
  }
  cursor.mWarmedTo = std::max(cursor.mWarmedTo, filled);
  // Example: filled to 10 MiB and warmed to 40 MiB is 30 MiB ahead, under half of 64, so pieces up
  // to 74 MiB, capped at the capacity, are queued.
  if (static_cast<std::size_t>(cursor.mWarmedTo - filled) >= kAheadBytes / 2) return;
  const char* const end = data + std::min(capacityBytes, filledBytes + kAheadBytes);
  if (end <= cursor.mWarmedTo) return;
  try {
    const std::lock_guard lock(mMutex);
    Queue(cursor.mWarmedTo, end, nullptr);
  } catch (const std::bad_alloc&) {
    return;  // the pages fault in as they are filled
  }
  mWork.notify_all();
  cursor.mWarmedTo = end;
}

void PageWarmer::Now(const void* data, std::size_t bytes) {
  if (bytes == 0) return;
  const char* const begin = static_cast<const char*>(data);
  Batch batch;
  std::unique_lock lock(mMutex);
  try {
    Queue(begin, begin + bytes, &batch);
  } catch (const std::bad_alloc&) {
    return;  // the pages fault in as they are filled
  }
  mWork.notify_all();
  // The caller warms its own pieces while they lead the queue, and otherwise waits for the workers
  // that took them.
  while (batch.left > 0) {
    if (!mRanges.empty() && mRanges.front().batch == &batch) {
      WarmFront(lock);
    } else {
      mDone.wait(lock);
    }
  }
}

void PageWarmer::WarmFront(std::unique_lock<std::mutex>& lock) {
  const Range range = mRanges.front();
  mRanges.pop_front();
  lock.unlock();
  Populate(range.begin, range.end);
  lock.lock();
  if (range.batch && --range.batch->left == 0) mDone.notify_all();
}

void PageWarmer::Run() {
  std::unique_lock lock(mMutex);
  for (;;) {
    mWork.wait(lock, [this] { return mStopping || !mRanges.empty(); });
    if (mStopping) return;
    WarmFront(lock);
  }
}
