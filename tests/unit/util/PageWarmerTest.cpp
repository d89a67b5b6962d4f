/*
 * Tests that PageWarmer makes memory resident without changing it. Ahead warms a window of
 * kAheadBytes past the filled end of a vector on background threads, and Now warms a given range
 * before it returns. ResidentShare measures the result with mincore over the whole pages in a
 * range. Each test reserves far more than it fills, asserts that the unfilled capacity starts
 * mostly non-resident, and polls against a deadline because warming ahead runs asynchronously.
 * Other tests cover storage that moves while it is being warmed, and a warmer whose threads cannot
 * start.
 */
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/util/PageWarmer.h"
#include "tests/support/memory/NoRoomForThreads.h"

namespace {

// Share of the pages of [begin, end) that are resident.
double ResidentShare(const char* begin, const char* end) {
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  // Rounds begin up and end down to page boundaries so that only pages lying wholly inside the
  // range count. With 4096-byte pages, begin 0x1001 and end 0x3FFF give first 0x2000 and last
  // 0x3000, which is one page.
  const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(begin) + page - 1) & ~(page - 1);
  const std::uintptr_t last = reinterpret_cast<std::uintptr_t>(end) & ~(page - 1);
  // A range holding no whole page reports 0.
  if (last <= first) return 0;
  std::vector<unsigned char> resident((last - first) / page);
  if (mincore(reinterpret_cast<void*>(first), last - first, resident.data()) != 0) return -1;
  std::size_t count = 0;
  // Bit 0 of each byte that mincore writes is that page's residency flag.
  for (const unsigned char flags : resident) count += flags & 1;
  return static_cast<double>(count) / static_cast<double>(resident.size());
}

TEST(PageWarmer, WarmsAWindowAheadOfTheFilledPartAndChangesNothing) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  std::vector<std::uint32_t> entries;
  entries.reserve(128 * kMiB / sizeof(std::uint32_t));
  // 128 MiB is reserved but only 1 MiB is filled, so the window after the filled part lies in
  // untouched capacity.
  entries.resize(kMiB / sizeof(std::uint32_t));
  for (std::size_t i = 0; i < entries.size(); ++i) entries[i] = static_cast<std::uint32_t>(i * 2654435761u);
  const char* const data = reinterpret_cast<const char*>(entries.data());
  const char* const filled = data + entries.size() * sizeof(std::uint32_t);
  const char* const windowEnd = filled + PageWarmer::kAheadBytes;
  // The measured range stays 4 MiB inside each end of the window, so the check does not depend on
  // exactly where the warmed pages begin or end. kAheadBytes must exceed 8 MiB, or the range holds
  // no whole page.
  ASSERT_LT(ResidentShare(filled + 4 * kMiB, windowEnd - 4 * kMiB), 0.5);
  {
    PageWarmer warmer;
    PageWarmer::Cursor cursor;
    warmer.Ahead(cursor, entries);
    // Warming ahead is asynchronous, so this polls every 5 ms for up to 30 s. The warmer is
    // destroyed at the closing brace, before the final checks.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (ResidentShare(filled + 4 * kMiB, windowEnd - 4 * kMiB) < 1.0 &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  EXPECT_EQ(ResidentShare(filled + 4 * kMiB, windowEnd - 4 * kMiB), 1.0);
  // Nothing beyond the window.
  EXPECT_LT(ResidentShare(windowEnd + 4 * kMiB, data + 128 * kMiB), 0.5);
  // Warming must only touch pages, so each entry must still hold the value written before.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    ASSERT_EQ(entries[i], static_cast<std::uint32_t>(i * 2654435761u));
  }
}

// Several threads warm the window between them; warming now returns with the
// range resident. The contents stay.
TEST(PageWarmer, SeveralThreadsWarmAheadAndNow) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  std::vector<std::uint64_t> entries;
  entries.reserve(192 * kMiB / sizeof(std::uint64_t));
  entries.resize(kMiB / sizeof(std::uint64_t), 0x5a5a5a5a5a5a5a5au);
  const char* const data = reinterpret_cast<const char*>(entries.data());
  const char* const filled = data + entries.size() * sizeof(std::uint64_t);
  const char* const windowEnd = filled + PageWarmer::kAheadBytes;
  const char* const nowBegin = windowEnd + 16 * kMiB;
  const char* const nowEnd = nowBegin + 48 * kMiB;
  ASSERT_LT(ResidentShare(nowBegin, nowEnd), 0.5);
  {
    // Three threads, and 192 MiB reserved, leave room for both the Ahead window and a separate 48
    // MiB Now range 16 MiB after it.
    PageWarmer warmer(3);
    PageWarmer::Cursor cursor;
    warmer.Ahead(cursor, entries);
    warmer.Now(nowBegin, static_cast<std::size_t>(nowEnd - nowBegin));
    // Checked at once, with no polling, because Now returns only when the range is resident.
    EXPECT_EQ(ResidentShare(nowBegin, nowEnd), 1.0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (ResidentShare(filled + 4 * kMiB, windowEnd - 4 * kMiB) < 1.0 &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  EXPECT_EQ(ResidentShare(filled + 4 * kMiB, windowEnd - 4 * kMiB), 1.0);
  // Nothing after the Now range was warmed.
  EXPECT_LT(ResidentShare(nowEnd + 4 * kMiB, data + 192 * kMiB), 0.5);
  for (const std::uint64_t entry : entries) ASSERT_EQ(entry, 0x5a5a5a5a5a5a5a5au);
}

// An array that moved away from the warmed storage is no fault.
TEST(PageWarmer, StorageFreedWhileWarmingIsHarmless) {
  PageWarmer warmer;
  PageWarmer::Cursor cursor;
  for (int round = 0; round < 20; ++round) {
    std::vector<double> entries(1000 * (round + 1));
    warmer.Ahead(cursor, entries);
    // Growing the vector fortyfold can move its storage away from what the first Ahead call began
    // warming. The reused cursor then meets a different array.
    entries.resize(entries.size() * 40);
    warmer.Ahead(cursor, entries);
    // A value-initialised double is 0.0, so this checks that warming left the new storage's
    // contents alone.
    EXPECT_EQ(entries.front(), 0.0);
  }
}

// A warmer whose threads cannot start: Now warms on the caller, Ahead queues
// nothing that nobody would take, and a load gets no warmer at all.
TEST(PageWarmer, WithoutItsThreadsNowWarmsOnTheCallerAndAheadDoesNothing) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  std::vector<std::uint32_t> entries;
  entries.reserve(32 * kMiB / sizeof(std::uint32_t));
  entries.resize(kMiB / sizeof(std::uint32_t), 7u);
  const char* const data = reinterpret_cast<const char*>(entries.data());
  const char* const nowBegin = data + 8 * kMiB;
  const char* const nowEnd = data + 24 * kMiB;
  ASSERT_LT(ResidentShare(nowBegin, nowEnd), 0.5);
  const int exitCode = testmemory::RunWithoutRoomForThreads([&] {
    PageWarmer warmer(3);
    // Threads() reports the threads that actually started, and here none can.
    if (warmer.Threads() != 0) return false;
    PageWarmer::Cursor cursor;
    // With no threads, Ahead must return without anything taking its work.
    warmer.Ahead(cursor, entries);
    // Without threads, Now has to do the warming on the calling thread.
    warmer.Now(nowBegin, static_cast<std::size_t>(nowEnd - nowBegin));
    if (ResidentShare(nowBegin, nowEnd) != 1.0) {
      std::fprintf(stderr, "Now left pages cold\n");
      return false;
    }
    for (const std::uint32_t entry : entries) {
      if (entry != 7u) return false;
    }
    // Asked for a 1 GiB file, ForFile returns no warmer when threads cannot start.
    return PageWarmer::ForFile(std::int64_t{1} << 30) == nullptr;
  });
  EXPECT_EQ(exitCode, 0);
}

}  // namespace
