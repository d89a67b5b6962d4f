// Memory the driver frees after a frame stays with the process for the next
// frame: blocks freed together are not returned to the kernel and faulted in
// again, zeroed, by the next frame.
#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <vector>

#include "platform/gpu/ScratchMemory.h"
#include "tests/render/gpu/ColourFixture.h"

namespace gpu::test {
namespace {

long PageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

// Mallocs the blocks as a frame's binning does, writes a byte on every page and
// frees them all; returns the page faults this took.
long FaultsOfOneFrame(std::size_t blocks, std::size_t blockBytes) {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  std::vector<void*> held(blocks, nullptr);
  const long before = PageFaults();
  for (void*& block : held) {
    block = std::malloc(blockBytes);
    auto* bytes = static_cast<volatile unsigned char*>(block);
    for (std::size_t offset = 0; offset < blockBytes; offset += page) bytes[offset] = 1;
  }
  const long faults = PageFaults() - before;
  for (auto it = held.rbegin(); it != held.rend(); ++it) std::free(*it);
  return faults;
}

using gpuScratchMemory = ColourFixture;

TEST_F(gpuScratchMemory, FramesAfterTheFirstReuseTheFreedPagesOfBlocksOfEverySize) {
  ASSERT_TRUE(KeepScratchMemory());  // the device has set it already: true again
  struct Case {
    std::size_t blocks, blockBytes;
  };
  // Binning blocks, vertex batches, and blocks near the largest kept from the heap.
  const Case cases[] = {{1024, 64 << 10}, {96, 1 << 20}, {4, 30 << 20}};
  const auto page = static_cast<long>(sysconf(_SC_PAGESIZE));
  for (const Case& c : cases) {
    const long pages = static_cast<long>(c.blocks * c.blockBytes) / page;
    FaultsOfOneFrame(c.blocks, c.blockBytes);
    FaultsOfOneFrame(c.blocks, c.blockBytes);
    const long third = FaultsOfOneFrame(c.blocks, c.blockBytes);
    EXPECT_LT(third, pages / 20) << c.blocks << " blocks of " << c.blockBytes << " bytes: " << third
                                 << " page faults for " << pages << " pages";
  }
}

}  // namespace
}  // namespace gpu::test
