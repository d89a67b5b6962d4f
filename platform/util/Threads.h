#pragma once
// Starting helper threads that the work can do without: a thread that cannot
// be started (the system refuses one, or there is no memory for it) is left
// out, and the callers run its share themselves.
#include <new>
#include <system_error>
#include <thread>
#include <vector>

// Starts up to count threads running body, appending them to threads; stops at
// the first that cannot be started. The number started.
template <class Body>
unsigned StartThreads(std::vector<std::thread>& threads, unsigned count, const Body& body) {
  unsigned started = 0;
  try {
    threads.reserve(threads.size() + count);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  for (; started < count; ++started) {
    try {
      threads.emplace_back(body);
    } catch (const std::system_error&) {
      break;
    } catch (const std::bad_alloc&) {
      break;
    }
  }
  return started;
}
