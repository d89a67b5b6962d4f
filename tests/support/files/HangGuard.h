#pragma once
// Ends the test program (SIGALRM) when what it guards is still running after a
// while: a read that would wait for ever fails the test at once instead of hanging it.
#include <unistd.h>

class HangGuard {
 public:
  explicit HangGuard(unsigned seconds = 30) { ::alarm(seconds); }
  ~HangGuard() { ::alarm(0); }
  HangGuard(const HangGuard&) = delete;
  HangGuard& operator=(const HangGuard&) = delete;
};
