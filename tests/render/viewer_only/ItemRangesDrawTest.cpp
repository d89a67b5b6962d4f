// What the objects of the viewer build draw: each item from its first index up to
// the next item's, seen through the context's draw observer and read back.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "scene/Effects.h"
#include "scene/Model.h"
#include "scene/ZuLines.h"
#include "scene/ZuTriangles.h"
#include "tests/support/scene/ProjectRecords.h"
#include "tests/support/scene/SceneRenderFixture.h"

namespace scene_test {
namespace {

#ifndef VIEWER_ONLY_BUILD
#error "These tests are of the viewer build."
#endif

using ItemRangesDrawTest = SceneRenderFixture;

// The count and start of one draw call; comparing vectors of them checks how many draws there are
// and their order.
struct Range {
  unsigned count, start;
  bool operator==(const Range&) const = default;
};

std::vector<Range> RangesOf(const std::vector<gpu::DrawCall>& calls) {
  std::vector<Range> ranges;
  for (const gpu::DrawCall& call : calls) ranges.push_back({call.count, call.start});
  return ranges;
}

// Items of the given first indices, all added before any segment.
std::unique_ptr<ZuLines> LinesWithItemsAt(const std::vector<std::int32_t>& firstIndices, unsigned segments) {
  // Items are added before any segment, so each firstIndex is set by the caller and not by the
  // segments.
  auto lines = std::make_unique<ZuLines>();
  for (const std::int32_t first : firstIndices) {
    auto item = std::make_unique<GeometryItem>();
    item->firstIndex = first;
    lines->AddItem(std::move(item));
  }
  math::float3 max{}, min{};
  // Each segment adds two indices: three segments give the six of the first case. max and min take
  // the bounds and are not looked at here.
  for (unsigned s = 0; s < segments; ++s) lines->AddSegment({0, 0, 0}, {1, 0, 0}, {1, 1, 1, 1}, false, max, min);
  return lines;
}

TEST_F(ItemRangesDrawTest, EachItemRunsToTheNextItemsFirstIndexAndTheLastToTheEnd) {
  struct Case {
    std::vector<std::int32_t> firstIndices;
    unsigned segments;
    std::vector<Range> expected;
  };
  // With first indices {0, 2, 6} and 5 segments, that is 10 indices: 0 to 2 gives count 2, 2 to 6
  // gives 4, and 6 to the end gives 4.
  const Case cases[] = {
      {{0}, 3, {{6, 0}}},
      {{0, 2, 6}, 5, {{2, 0}, {4, 2}, {4, 6}}},
      {{0, 0, 4}, 4, {{4, 0}, {4, 4}}},  // an item without elements draws nothing
  };
  for (const Case& c : cases) {
    auto lines = LinesWithItemsAt(c.firstIndices, c.segments);
    gpu::IgnoreResult(lines->CreateBuffers(GetDevice()));
    // The ranges come from the draw calls recorded for the opaque pass.
    EXPECT_EQ(RangesOf(RecordDraw(*lines, false)), c.expected) << c.firstIndices.size() << " items";
  }
}

TEST_F(ItemRangesDrawTest, FlagsSetThroughTheListedPointersTakeEffectInTheNextFrame) {
  auto lines = LinesWithItemsAt({0, 2, 6}, 5);
  gpu::IgnoreResult(lines->CreateBuffers(GetDevice()));
  // At first all three items draw.
  ASSERT_EQ(RecordDraw(*lines, false).size(), 3u);
  // Items() hands out pointers to the object's own items, so these writes change what the next
  // RecordDraw sees.
  lines->Items()[1]->visible = false;
  lines->Items()[2]->transparent = true;
  // The opaque pass leaves out the hidden item and the transparent one; the transparent pass draws
  // only the transparent one.
  EXPECT_EQ(RangesOf(RecordDraw(*lines, false)), (std::vector<Range>{{2, 0}}));
  EXPECT_EQ(RangesOf(RecordDraw(*lines, true)), (std::vector<Range>{{4, 6}}));
}

TEST_F(ItemRangesDrawTest, ChangingACopyOfTheTriangleVerticesChangesNothingDrawn) {
  SetFrameState();
  ZuTriangles triangles;
  triangles.mMaterial.ambient = {1, 1, 1, 1};
  triangles.SetAlpha(1.0f);
  triangles.AddItem(std::make_unique<GeometryItem>());
  math::float3 max{}, min{};
  // A red triangle that covers the pixel at (8, 16) but not the one at (56, 16).
  triangles.AddTriangle({-1, -1, 0.5f}, {-1, 1, 0.5f}, {0, 1, 0.5f}, {1, 0, 0, 1}, false, max, min);
  // Buffers are rebuilt on every draw, so any change made to the stored vertices would show up in
  // the second image.
  const auto drawn = [&] {
    gpu::IgnoreResult(triangles.CreateBuffers(GetDevice()));
    Clear({0, 0, 0, 1});
    SendMaterial(triangles);
    triangles.Draw(GetContext(), false);
    return ReadTarget();
  };
  const gpu::Image before = drawn();
  ASSERT_TRUE(gpu::test::PixelNear(before, 8, 16, {255, 0, 0, 255}));

  // The vertices go into a vector of this test's own; each one is moved one unit right and turned
  // green.
  std::vector<VertexPNCT> copy = triangles.VerticesPNCT();
  for (VertexPNCT& vertex : copy) {
    vertex.position.x += 1.0f;
    vertex.colour = {0, 1, 0, 1};
  }
  const gpu::Image after = drawn();
  EXPECT_EQ(after.rgba, before.rgba);
  // The pixel that the shifted triangle would cover is still black.
  EXPECT_TRUE(gpu::test::PixelNear(after, 56, 16, {0, 0, 0, 255}));
}

TEST_F(ItemRangesDrawTest, RecordsReadIntoItemsThatEndWhereTheNextRecordBegins) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("viewer-ranges-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(folder);
  const auto path = folder / "roads.lin";
  // Two records: North with two segments and South with one.
  std::ofstream(path, std::ios::binary) << LinesRecord("North", {"0,0,0,1,0,0", "1,0,0,2,0,0"}, 255)
                                        << LinesRecord("South", {"0,1,0,1,1,0"}, 65280);
  Model model;
  // The bounds start at the opposite extremes, so the first point loaded replaces them.
  math::float3 sceneMax{-FLT_MAX, -FLT_MAX, -FLT_MAX}, sceneMin{FLT_MAX, FLT_MAX, FLT_MAX};
  model.LoadProjectFile(path.string(), sceneMax, sceneMin, GetDevice(), nullptr);
  // The folder is removed right after loading; the checks below use only what the model already
  // holds.
  std::filesystem::remove_all(folder);

  const std::vector<ZuGeometryObject*> objects = model.Objects();
  // Both records go into a single object, one item each.
  ASSERT_EQ(objects.size(), 1u);
  const std::vector<GeometryItem*> items = objects[0]->Items();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]->Name(), "North");
  EXPECT_EQ(items[0]->firstIndex, 0);
  EXPECT_EQ(items[1]->Name(), "South");
  // North's two segments take indices 0 to 3, so South begins at 4, and the object holds 6 indices
  // in all.
  EXPECT_EQ(items[1]->firstIndex, 4);
  EXPECT_EQ(objects[0]->mIndices.size(), 6u);
  // Each item runs up to where the next begins: North draws 4 from 0, South 2 from 4.
  EXPECT_EQ(RangesOf(RecordDraw(*objects[0], false)), (std::vector<Range>{{4, 0}, {2, 4}}));
}

}  // namespace
}  // namespace scene_test
