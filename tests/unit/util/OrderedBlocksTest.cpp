// Blocks prepared ahead by worker threads: what a preparation throws reaches the
// reader at that block, and workers that cannot be started leave the blocks to
// the reader, with the same results.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <new>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "platform/util/OrderedBlocks.h"
#include "tests/support/memory/NoRoomForThreads.h"

namespace {

// The text is 5 bytes short of kBlocks full blocks: 64 * 24 - 5 = 1531 bytes.
constexpr std::size_t kBlockBytes = 64;
constexpr std::size_t kBlocks = 24;

struct SummedBlock : util::FileBlock {
  std::uint64_t sum = 0;
  std::thread::id preparedBy;
};

std::string Text() {
  std::string text(kBlockBytes * kBlocks - 5, ' ');
  // Stepping by 7919 mod 26 fills neighbouring bytes with different letters, so each block's sum
  // depends on where the block starts.
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + (i * 7919) % 26);
  return text;
}

// A base-31 polynomial over unsigned bytes: swapping two bytes or shifting a block's start changes
// the result.
std::uint64_t Sum(const char* text, std::size_t size) {
  return std::accumulate(text, text + size, std::uint64_t{0},
                         [](std::uint64_t total, char c) { return total * 31 + static_cast<unsigned char>(c); });
}

// Stores the preparing thread so a test can tell whether the reader or a worker prepared a block.
void Prepare(SummedBlock& block) {
  block.sum = Sum(block.text.get(), block.size);
  block.preparedBy = std::this_thread::get_id();
}

// The sums of the blocks of the text as a reader that prepares every block itself finds them.
std::vector<std::uint64_t> ExpectedSums() {
  const std::string text = Text();
  std::vector<std::uint64_t> sums;
  // The loop condition is from <= size, so a text ending exactly on a block boundary would add a
  // final empty block. Here, 1531 bytes give 24 blocks, and the last has 1531 - 1472 = 59 bytes.
  for (std::size_t from = 0; from <= text.size(); from += kBlockBytes) {
    sums.push_back(Sum(text.data() + from, std::min(kBlockBytes, text.size() - from)));
  }
  return sums;
}

TEST(OrderedBlocks, ASplitThatThrowsOnAWorkerReachesTheReaderAtItsBlock) {
  // Block 6 begins at offset 6 * 64 = 384, and the lambda checks for that offset.
  constexpr std::uint64_t kFailing = 6;
  std::atomic<bool> failedOnWorker{false};
  const std::thread::id reader = std::this_thread::get_id();
  // The 3 asks for three workers. The preparer throws std::bad_alloc for block 6 and notes whether
  // the throw ran on a thread other than the reader.
  util::OrderedBlocks<SummedBlock> blocks(Text(), kBlockBytes, 3, [&](SummedBlock& block) {
    if (static_cast<std::uint64_t>(block.offset) == kFailing * kBlockBytes) {
      if (std::this_thread::get_id() != reader) failedOnWorker = true;
      throw std::bad_alloc();
    }
    Prepare(block);
  });
  ASSERT_EQ(blocks.Workers(), 3u);
  const std::vector<std::uint64_t> expected = ExpectedSums();
  for (std::uint64_t n = 0; n < kFailing; ++n) {
    EXPECT_EQ(blocks.Get(n).sum, expected[n]) << "block " << n;
    // Once the reader stands a little before it, the workers claim the failing block.
    if (n + 2 == kFailing) {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (!failedOnWorker && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
  }
  EXPECT_TRUE(failedOnWorker) << "no worker prepared the failing block";
  // Blocks 0 to 5 came back correct, and only now does the failure reach the reader.
  EXPECT_THROW(blocks.Get(kFailing), std::bad_alloc);
}

TEST(OrderedBlocks, ASplitThatThrowsOnTheReaderIsThrownFromGet) {
  // With no workers, Get prepares each block on the reader, so the throw for block 2 (offset 128)
  // comes straight out of Get(2).
  util::OrderedBlocks<SummedBlock> blocks(Text(), kBlockBytes, 0, [](SummedBlock& block) {
    if (block.offset == 2 * static_cast<std::int64_t>(kBlockBytes)) throw std::bad_alloc();
    Prepare(block);
  });
  const std::vector<std::uint64_t> expected = ExpectedSums();
  EXPECT_EQ(blocks.Get(0).sum, expected[0]);
  EXPECT_EQ(blocks.Get(1).sum, expected[1]);
  EXPECT_THROW(blocks.Get(2), std::bad_alloc);
}

TEST(OrderedBlocks, WorkersThatCannotStartLeaveTheSameBlocksToTheReader) {
  const std::vector<std::uint64_t> expected = ExpectedSums();
  const std::string text = Text();
  // The lambda reports through its return value and stderr rather than gtest checks, and the test
  // passes only on exit code 0.
  const int exitCode = testmemory::RunWithoutRoomForThreads([&] {
    util::OrderedBlocks<SummedBlock> blocks(text, kBlockBytes, 3, &Prepare);
    if (blocks.Workers() != 0) {
      std::fprintf(stderr, "%u workers started\n", blocks.Workers());
      return false;
    }
    for (std::uint64_t n = 0; n < expected.size(); ++n) {
      const SummedBlock& block = blocks.Get(n);
      // For every block, the sum must match, the reader must have prepared it, and last must be
      // true only for block 23.
      if (block.sum != expected[n] || block.preparedBy != std::this_thread::get_id() ||
          block.last != (n + 1 == expected.size())) {
        std::fprintf(stderr, "block %llu differs\n", static_cast<unsigned long long>(n));
        return false;
      }
    }
    return true;
  });
  EXPECT_EQ(exitCode, 0);
}

}  // namespace
