#pragma once
// Makes the fresh pages of large arrays resident a little ahead of the code
// that fills them, on a thread of its own, so that the filling does not wait
// for the system to clear each new page. Only a hint: no content changes, and
// an array that moves or shrinks meanwhile is harmless.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

class PageWarmer {
 public:
  // How far ahead of the filled part an array is warmed.
  static constexpr std::size_t kAheadBytes = std::size_t{32} << 20;

  // Where one array stands: its storage and how far it is warmed.
  class Cursor {
    friend class PageWarmer;
    const char* mData = nullptr;
    const char* mWarmedTo = nullptr;
  };

  PageWarmer();
  ~PageWarmer();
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

 private:
  struct Range {
    const char* begin;
    const char* end;
  };
  void Run();

  std::mutex mMutex;
  std::condition_variable mWork;
  std::deque<Range> mRanges;
  bool mStopping = false;
  std::thread mThread;  // last: starts when the rest is ready
};
