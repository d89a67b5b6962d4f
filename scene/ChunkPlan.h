#pragma once
// How a geometry object's vertices are cut into GPU vertex buffers of bounded size.
#include <cstddef>
#include <cstdint>
#include <vector>

enum class ChunkRule {
  Fixed,        // full chunks of perChunk vertices, the last one shorter
  EqualShares,  // count / perChunk + 1 equal shares, the last one taking the remainder
};

struct ChunkPlan {
  ChunkRule rule = ChunkRule::Fixed;
  std::uint32_t perChunk = 1;
};

inline constexpr ChunkPlan TriangleChunkPlan{ChunkRule::Fixed, 2'499'999};  // 833,333 triangles
inline constexpr ChunkPlan BlockChunkPlan{ChunkRule::Fixed, 2'499'984};     // 69,444 blocks
inline constexpr ChunkPlan SegmentChunkPlan{ChunkRule::Fixed, 2'500'000};   // 1,250,000 segments
inline constexpr ChunkPlan PointChunkPlan{ChunkRule::EqualShares, 2'500'000};

// A run [first, end) of vertex numbers (or of index positions, for meshes that
// share vertices).
struct ChunkRange {
  std::int64_t first = 0;
  std::int64_t end = 0;
  bool operator==(const ChunkRange&) const = default;
};

// The chunks for count vertices: none for 0 under the fixed rule, one empty chunk
// under the equal-shares rule.
std::vector<ChunkRange> PlanChunks(const ChunkPlan& plan, std::size_t count);
