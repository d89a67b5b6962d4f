// The check every benchmark makes before it prints a ratio: the cases it
// compares did the same work (read the same numbers, built the same elements,
// picked the same records, drew the same pixels). A benchmark whose check fails
// prints no ratio and exits with status 1.
#pragma once

#include <cstdarg>
#include <cstdio>

namespace bench {

// False, after "CASE did not do the work it is compared on: DETAIL" on stderr,
// unless same. The detail is a printf format and its arguments.
[[gnu::format(printf, 3, 4)]] inline bool SameWork(bool same, const char* caseName, const char* detail, ...) {
  if (same) return true;
  std::fflush(stdout);
  std::fprintf(stderr, "%s did not do the work it is compared on: ", caseName);
  va_list args;
  va_start(args, detail);
  std::vfprintf(stderr, detail, args);
  va_end(args);
  std::fputc('\n', stderr);
  return false;
}

}  // namespace bench
