#pragma once
// A child process at its memory limit, for the tests of threads that cannot be
// started: its address space keeps room for small allocations but none for the
// stack of another thread, and the stacks the process could still reuse are
// taken by threads that wait until it ends.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace testmemory {

inline constexpr int NoRoomForThreadsFailed = 1;
inline constexpr int ThreadsStillStart = 2;

// Runs body in a forked child without room for new threads. The child's exit
// code: 0 when body returned true, NoRoomForThreadsFailed when it returned
// false, ThreadsStillStart when threads could still be started there.
inline int RunWithoutRoomForThreads(const std::function<bool()>& body) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    int gate[2];
    if (pipe(gate) != 0) _exit(ThreadsStillStart);
    std::vector<std::thread> waiting;
    waiting.reserve(512);
    std::size_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    // Room for a few small allocations, not for an 8 MB stack.
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) + (std::size_t{6} << 20);
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(ThreadsStillStart);
    const auto wait = [fd = gate[0]] {
      char byte;
      while (read(fd, &byte, 1) < 0) {
      }
    };
    try {
      while (waiting.size() < waiting.capacity()) waiting.emplace_back(wait);
      _exit(ThreadsStillStart);
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    const bool held = body();
    std::fflush(nullptr);
    _exit(held ? 0 : NoRoomForThreadsFailed);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace testmemory
