#include "platform/util/PageWarmer.h"

#include <algorithm>
#include <cstdint>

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

PageWarmer::PageWarmer() : mThread([this] { Run(); }) {}

PageWarmer::~PageWarmer() {
  {
    const std::lock_guard lock(mMutex);
    mStopping = true;
  }
  mWork.notify_all();
  mThread.join();
}

void PageWarmer::AheadBytes(Cursor& cursor, const char* data, std::size_t filledBytes, std::size_t capacityBytes) {
  const char* const filled = data + filledBytes;
  if (data != cursor.mData) {
    cursor.mData = data;
    cursor.mWarmedTo = filled;
  }
  cursor.mWarmedTo = std::max(cursor.mWarmedTo, filled);
  if (static_cast<std::size_t>(cursor.mWarmedTo - filled) >= kAheadBytes / 2) return;
  const char* const end = data + std::min(capacityBytes, filledBytes + kAheadBytes);
  if (end <= cursor.mWarmedTo) return;
  {
    const std::lock_guard lock(mMutex);
    mRanges.push_back({cursor.mWarmedTo, end});
  }
  mWork.notify_one();
  cursor.mWarmedTo = end;
}

void PageWarmer::Run() {
  std::unique_lock lock(mMutex);
  for (;;) {
    mWork.wait(lock, [this] { return mStopping || !mRanges.empty(); });
    if (mStopping) return;
    const Range range = mRanges.front();
    mRanges.pop_front();
    lock.unlock();
    Populate(range.begin, range.end);
    lock.lock();
  }
}
