#pragma once
// The software rasterizer bins every frame's triangles into scratch memory that
// it mallocs and frees again each frame. With the C library's default policy
// the freed blocks go back to the kernel (trimmed heap, unmapped chunks) and the
// next frame faults them in anew, zeroed page by page: for a large mesh a large
// part of the frame. Keeping freed memory up to these sizes in the heap lets
// each frame reuse the last one's pages.

#include <cstddef>

namespace gpu {

// Blocks below this size come from the heap and are kept when freed.
inline constexpr std::size_t ScratchBlockLimit = std::size_t{32} << 20;
// Free memory at the top of the heap up to this size is kept.
inline constexpr std::size_t ScratchKeptLimit = std::size_t{256} << 20;

// Sets that policy for the process; once, before the first device. Returns
// false where the C library has no such settings.
bool KeepScratchMemory();

}  // namespace gpu
