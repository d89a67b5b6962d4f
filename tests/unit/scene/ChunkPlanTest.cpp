/*
 * Tests PlanChunks, which splits a vertex count into consecutive [first, end) ranges by a
 * ChunkPlan's rule and perChunk size. Fixed plans cut full chunks of perChunk with the remainder
 * last, and zero vertices give no chunk. The point plan gives one empty chunk for zero, and from
 * the limit on shares the count equally with the remainder in the last chunk. Size tests relate
 * each perChunk to its element size and a byte bound.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "scene/ChunkPlan.h"

namespace {

using Ranges = std::vector<ChunkRange>;

// One parameterised case: plan, vertex count and the exact ranges expected.
struct PlanCase {
  const char* what;
  ChunkPlan plan;
  std::size_t count;
  Ranges chunks;
};

// gtest calls this to print a case, so failures show its description rather than a byte dump.
void PrintTo(const PlanCase& c, std::ostream* out) { *out << c.what; }

class ChunkPlanTest : public testing::TestWithParam<PlanCase> {};

TEST_P(ChunkPlanTest, Chunks) {
  const PlanCase& c = GetParam();
  EXPECT_EQ(PlanChunks(c.plan, c.count), c.chunks) << c.what;
}

// Triangle and block chunks are 2'499'999 and 2'499'984, whole multiples of 3 and 36 just below
// 2'500'000. Points with 5'000'002 split into 1'666'667, 1'666'667 and the remainder, 1'666'668.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, ChunkPlanTest,
    testing::Values(
        PlanCase{"segments: zero vertices, no chunk", SegmentChunkPlan, 0, {}},
        PlanCase{"segments: one full chunk", SegmentChunkPlan, 2'500'000, {{0, 2'500'000}}},
        PlanCase{"segments: one over", SegmentChunkPlan, 2'500'001, {{0, 2'500'000}, {2'500'000, 2'500'001}}},
        PlanCase{"triangles: one full chunk", TriangleChunkPlan, 2'499'999, {{0, 2'499'999}}},
        PlanCase{"triangles: one triangle over", TriangleChunkPlan, 2'500'002,
                 {{0, 2'499'999}, {2'499'999, 2'500'002}}},
        PlanCase{"blocks: one block over", BlockChunkPlan, 2'500'020, {{0, 2'499'984}, {2'499'984, 2'500'020}}},
        PlanCase{"blocks: exactly three chunks", BlockChunkPlan, 3 * 2'499'984,
                 {{0, 2'499'984}, {2'499'984, 4'999'968}, {4'999'968, 7'499'952}}},
        PlanCase{"points: zero makes one empty chunk", PointChunkPlan, 0, {{0, 0}}},
        PlanCase{"points: below the limit one chunk", PointChunkPlan, 2'499'999, {{0, 2'499'999}}},
        PlanCase{"points: at the limit two halves", PointChunkPlan, 2'500'000,
                 {{0, 1'250'000}, {1'250'000, 2'500'000}}},
        PlanCase{"points: the last chunk takes the remainder", PointChunkPlan, 2'500'001,
                 {{0, 1'250'000}, {1'250'000, 2'500'001}}},
        PlanCase{"points: three shares", PointChunkPlan, 5'000'002,
                 {{0, 1'666'667}, {1'666'667, 3'333'334}, {3'333'334, 5'000'002}}},
        PlanCase{"small fixed plan", ChunkPlan{ChunkRule::Fixed, 6}, 13, {{0, 6}, {6, 12}, {12, 13}}}));

TEST(ChunkPlanSizesTest, LargestBuffersStayBelowTheirBounds) {
  // Each full chunk times a per-vertex byte figure stays at or below a round bound, and each
  // perChunk holds whole triangles, blocks or segments, so no element is split between chunks.
  EXPECT_EQ(TriangleChunkPlan.perChunk * 48u, 119'999'952u);
  EXPECT_EQ(BlockChunkPlan.perChunk * 40u, 99'999'360u);
  EXPECT_EQ(SegmentChunkPlan.perChunk * 28u, 70'000'000u);
  EXPECT_EQ(TriangleChunkPlan.perChunk % 3, 0u);
  EXPECT_EQ(BlockChunkPlan.perChunk % 36, 0u);
  EXPECT_EQ(SegmentChunkPlan.perChunk % 2, 0u);
}

TEST(ChunkPlanSizesTest, ThirtyMillionVerticesAreCoveredWithoutGaps) {
  const std::size_t n = 30'000'000;
  // At 30 million vertices every plan must tile the count without gaps or overlap, each chunk no
  // larger than perChunk, including the equal shares of the point plan.
  for (const ChunkPlan& plan : {TriangleChunkPlan, BlockChunkPlan, SegmentChunkPlan, PointChunkPlan}) {
    const Ranges chunks = PlanChunks(plan, n);
    std::int64_t expectedFirst = 0;
    for (const ChunkRange& chunk : chunks) {
      EXPECT_EQ(chunk.first, expectedFirst);
      EXPECT_LE(chunk.end - chunk.first, plan.perChunk);
      expectedFirst = chunk.end;
    }
    EXPECT_EQ(expectedFirst, static_cast<std::int64_t>(n));
  }
}

}  // namespace
