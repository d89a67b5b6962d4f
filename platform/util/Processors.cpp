/*
 * Counts the processors this process may use and splits them between a file's reader, its
 * read-ahead workers and its page warmers.
 */
#include "platform/util/Processors.h"

#include <algorithm>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

unsigned UsableProcessors() {
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
  return std::max(1u, std::thread::hardware_concurrency());
}

unsigned PageWarmerThreads(std::int64_t fileBytes, unsigned processors) {
  // 8 processors give 3 warmers, 4 give 1.
  if (fileBytes < kWarmedFileBytes || processors < kWarmerProcessors) return 0;
  // One thread clears pages at a fraction of the speed the reader fills them:
  // several share the clearing.
  return std::max(1u, processors / 2 - 1);
}

unsigned ReadAheadWorkers(std::int64_t fileBytes, std::size_t blockBytes, unsigned most, unsigned processors) {
  // Example: with 8 processors and a large file, 3 warmers and the reader leave up to 4 workers;
  // the inner min keeps the subtraction from wrapping.
  if (fileBytes <= static_cast<std::int64_t>(4 * blockBytes)) return 0;
  const unsigned others = 1 + PageWarmerThreads(fileBytes, processors);
  return std::min(processors - std::min(processors, others), most);
}

unsigned PickThreads(unsigned processors) { return std::max(1u, processors); }
