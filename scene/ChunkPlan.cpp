/*
 * Turns a count of vertices into [first, end) runs under a ChunkPlan's rule. A perChunk of 0 is
 * treated as 1, so the loop always moves forward.
 */
#include "scene/ChunkPlan.h"

#include <algorithm>

std::vector<ChunkRange> PlanChunks(const ChunkPlan& plan, std::size_t count) {
  const auto n = static_cast<std::int64_t>(count);
  const std::int64_t size = std::max<std::int64_t>(plan.perChunk, 1);
  std::vector<ChunkRange> chunks;
  if (plan.rule == ChunkRule::Fixed) {
    for (std::int64_t first = 0; first < n; first += size) chunks.push_back({first, std::min(n, first + size)});
    return chunks;
  }
  // For example, n = 7 with size 3 gives k = 3 and share 2, which makes the runs [0,2), [2,4) and
  // [4,7): the last run takes the remainder.
  const std::int64_t k = n / size + 1;
  const std::int64_t share = n / k;
  for (std::int64_t i = 0; i < k; ++i) chunks.push_back({i * share, i + 1 == k ? n : (i + 1) * share});
  return chunks;
}
