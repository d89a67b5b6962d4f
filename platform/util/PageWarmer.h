#pragma once
// Makes the fresh pages of large arrays resident a little ahead of the code
// that fills them, on threads of their own, so that the filling does not wait
// for the system to clear each new page. Only a hint: no content changes, and
// an array that moves or shrinks meanwhile is harmless. Threads that cannot be
// started and memory that runs out for the queue only mean less warming.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class PageWarmer {
 public:
  // How far ahead of the filled part an array is warmed.
  static constexpr std::size_t kAheadBytes = std::size_t{64} << 20;
  // Ranges are warmed in pieces of this size, so that several threads share them.
  static constexpr std::size_t kPieceBytes = std::size_t{2} << 20;

  // Where one array stands: its storage and how far it is warmed.
  class Cursor {
    friend class PageWarmer;
    const char* mData = nullptr;
    const char* mWarmedTo = nullptr;
  };

  // threads: how many threads fault pages in (at least 1; fewer start when the
  // system refuses them).
  explicit PageWarmer(unsigned threads = 1);
  ~PageWarmer();
  // A warmer of PageWarmerThreads(fileBytes) threads for the reading of a
  // file, when that is any and they start; else none.
  static std::unique_ptr<PageWarmer> ForFile(std::int64_t fileBytes);

  // The threads that started; without any, Ahead does nothing and Now warms on
  // the calling thread.
  unsigned Threads() const { return static_cast<unsigned>(mThreads.size()); }

  PageWarmer(const PageWarmer&) = delete;
  PageWarmer& operator=(const PageWarmer&) = delete;

  // Warms the array's capacity up to kAheadBytes beyond its filled part, once
  // less than half of that is warmed.
  template <class T>
  void Ahead(Cursor& cursor, const std::vector<T>& entries) {
    AheadBytes(cursor, reinterpret_cast<const char*>(entries.data()), entries.size() * sizeof(T),
               entries.capacity() * sizeof(T));
  }
  void AheadBytes(Cursor& cursor, const char* data, std::size_t filledBytes, std::size_t capacityBytes);

  // Warms the range before returning, the calling thread taking part; for
  // storage about to be filled at once. The range must stay allocated meanwhile.
  void Now(const void* data, std::size_t bytes);

 private:
  struct Batch {
    std::size_t left = 0;  // pieces not yet warmed
  };
  struct Range {
    const char* begin;
    const char* end;
    Batch* batch;  // the Now call waiting for it, if any
  };
  // Queues the range in pieces; at the front when a caller waits for it.
  void Queue(const char* begin, const char* end, Batch* batch);
  // Warms the front range and tells its batch; called and returns with the lock held.
  void WarmFront(std::unique_lock<std::mutex>& lock);
  void Run();

  std::mutex mMutex;
  std::condition_variable mWork;
  std::condition_variable mDone;
  std::deque<Range> mRanges;
  bool mStopping = false;
  std::vector<std::thread> mThreads;  // last: start when the rest is ready
};
