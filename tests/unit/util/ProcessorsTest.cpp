#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "platform/util/Processors.h"

namespace {

constexpr std::size_t kBlockBytes = std::size_t{256} << 10;
constexpr unsigned kMostWorkers = 7;

// A file's reading keeps to the processors: its reader, the block workers and
// the page warmers are at most as many threads, and as many where the workers
// are not held back by their limit or by a file of a few blocks.
TEST(ProcessorsThreadBudget, ReadingUsesEveryProcessorAndNoMore) {
  const std::int64_t sizes[] = {0,
                                static_cast<std::int64_t>(4 * kBlockBytes),
                                static_cast<std::int64_t>(4 * kBlockBytes) + 1,
                                kWarmedFileBytes - 1,
                                kWarmedFileBytes,
                                std::int64_t{1} << 34};
  for (unsigned processors = 1; processors <= 16; ++processors) {
    for (const std::int64_t size : sizes) {
      const unsigned workers = ReadAheadWorkers(size, kBlockBytes, kMostWorkers, processors);
      const unsigned warmers = PageWarmerThreads(size, processors);
      const unsigned threads = 1 + workers + warmers;
      EXPECT_LE(threads, processors) << processors << " processors, " << size << " bytes";
      EXPECT_LE(workers, kMostWorkers);
      const bool fewBlocks = size <= static_cast<std::int64_t>(4 * kBlockBytes);
      if (fewBlocks) {
        EXPECT_EQ(workers, 0u) << size;
      } else if (workers < kMostWorkers) {
        EXPECT_EQ(threads, processors) << processors << ", " << size;
      }
      // Large files are warmed from kWarmerProcessors on, smaller ones never.
      EXPECT_EQ(warmers > 0, size >= kWarmedFileBytes && processors >= kWarmerProcessors) << processors << ", " << size;
    }
  }
}

TEST(ProcessorsThreadBudget, APickUsesEveryProcessor) {
  for (const unsigned processors : {1u, 2u, 8u, 64u}) EXPECT_EQ(PickThreads(processors), processors);
  EXPECT_EQ(PickThreads(), UsableProcessors());
}

}  // namespace
