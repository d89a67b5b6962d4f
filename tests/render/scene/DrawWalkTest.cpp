// The chunk walk of Draw, seen through the context's draw observer.
#include <gtest/gtest.h>

#include <memory>

#include "tests/support/scene/SceneRenderFixture.h"
#include "scene/Effects.h"
#include "scene/RenderStateGlobals.h"
#include "scene/ZuBlocks.h"
#include "scene/ZuDHoles.h"
#include "scene/ZuLines.h"
#include "scene/ZuPoints.h"
#include "scene/ZuSurfaces.h"
#include "scene/ZuTriangles.h"

namespace scene_test {
namespace {

using DrawWalkTest = SceneRenderFixture;

// One item for LinesOfItems: how many segments it gets, and its visible and transparent flags.
// Each segment adds two indices, so an item of n segments covers 2n positions; the 2,500,006
// asserted below is 2 × (1,249,999 + 2 + 1 + 1).
struct ItemPlan {
  std::uint32_t segments;
  bool visible = true;
  bool transparent = false;
};

// Lines of items of the given segment counts, each item added before its elements.
std::unique_ptr<ZuLines> LinesOfItems(const std::vector<ItemPlan>& items) {
  auto lines = std::make_unique<ZuLines>();
  math::float3 max{}, min{};
  for (const ItemPlan& plan : items) {
    auto item = std::make_unique<GeometryItem>();
    // firstIndex is the index count before this item's segments are added, so items tile the index
    // list in order, and an item with zero segments shares its position with the next one.
    item->firstIndex = static_cast<std::int32_t>(lines->mIndices.size());
    item->visible = plan.visible;
    item->transparent = plan.transparent;
    lines->AddItem(std::move(item));
    for (std::uint32_t s = 0; s < plan.segments; ++s) {
      lines->AddSegment({0, 0, 0}, {1, 0, 0}, {1, 1, 1, 1}, true, max, min);
    }
  }
  return lines;
}

// One expected indexed draw: its index count, its start counted from the chunk's first position,
// and which of the object's chunks supplies the vertex buffer.
struct Expected {
  unsigned count, start;
  std::size_t chunk;
};

// Compares the recorded draws with the expected list in order. For these objects every draw uses
// the object's single index buffer with 32-bit indices, zero offsets and zero base vertex, so only
// the start and the vertex buffer change between chunks. The transparent pass must bind
// TransparentBlendState with a zero blend factor and a full sample mask; the opaque pass binds no
// blend state.
void ExpectDraws(const std::vector<gpu::DrawCall>& calls, const ZuGeometryObject& object,
                 const std::vector<Expected>& expected, bool transparentPass) {
  // ASSERT stops on a count mismatch because the loop below indexes expected by each call's
  // position.
  ASSERT_EQ(calls.size(), expected.size());
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const gpu::DrawCall& call = calls[i];
    EXPECT_TRUE(call.indexed);
    EXPECT_EQ(call.count, expected[i].count) << "draw " << i;
    EXPECT_EQ(call.start, expected[i].start) << "draw " << i;
    EXPECT_EQ(call.baseVertex, 0);
    EXPECT_EQ(call.vertexBuffer, object.mChunks[expected[i].chunk].vertexBuffer.get()) << "draw " << i;
    EXPECT_EQ(call.indexBuffer, object.mIndexBuffer.get());
    EXPECT_EQ(call.indexFormat, gpu::Format::R32_UInt);
    EXPECT_EQ(call.indexOffset, 0u);
    EXPECT_EQ(call.vertexOffset, 0u);
    if (transparentPass) {
      EXPECT_EQ(call.blendState, TransparentBlendState.get());
      EXPECT_EQ(call.blendFactor, (std::array<float, 4>{0, 0, 0, 0}));
      EXPECT_EQ(call.sampleMask, 0xffffffffu);
    } else {
      EXPECT_EQ(call.blendState, nullptr);
    }
  }
}

TEST_F(DrawWalkTest, ItemsAcrossAndBeyondTheFirstChunk) {
  // Segment chunks end at vertex 2,500,000. Items: [0, 2,499,998), [2,499,998, 2,500,002)
  // across the end, [2,500,002, 2,500,004) transparent, [2,500,004, 2,500,006) hidden.
  auto lines = LinesOfItems({{1'249'999}, {2}, {1, true, true}, {1, false}});
  ASSERT_EQ(lines->mIndices.size(), 2'500'006u);
  gpu::IgnoreResult(lines->CreateBuffers(GetDevice()));
  ASSERT_EQ(lines->mChunks.size(), 2u);

  const auto opaque = RecordDraw(*lines, false);
  // The item across the chunk end splits into two draws. Positions 2,499,998 and 2,499,999 come
  // from chunk 0, and the other two come from chunk 1 at start 2,500,000 − 2,500,000 = 0. The
  // transparent and hidden items are absent from this pass.
  ExpectDraws(opaque, *lines, {{2'499'998, 0, 0}, {2, 2'499'998, 0}, {2, 0, 1}}, false);
  for (const gpu::DrawCall& call : opaque) {
    EXPECT_EQ(call.topology, gpu::Topology::LineList);
    EXPECT_EQ(call.inputLayout, InputLayoutPC.get());
    EXPECT_EQ(call.vertexStride, 28u);
  }

  const auto transparent = RecordDraw(*lines, true);
  // Only the transparent item, positions 2,500,002 to 2,500,004, is drawn, from chunk 1 at start
  // 2,500,002 − 2,500,000 = 2.
  ExpectDraws(transparent, *lines, {{2, 2, 1}}, true);
  // The default blend state is back after the pass.
  std::array<float, 4> factor{};
  unsigned mask = 0;
  // The context shows no blend state and a full mask after the transparent pass, so drawing that
  // follows does not blend.
  EXPECT_EQ(GetContext().OMGetBlendState(&factor, &mask), nullptr);
  EXPECT_EQ(mask, 0xffffffffu);
}

TEST_F(DrawWalkTest, ItemWhollyInTheSecondChunkStartsAtItsOffsetInThatChunk) {
  // The hidden first item fills 2,500,006 positions, so the visible one lies wholly past the chunk
  // end with 4 × 2 = 8 positions.
  auto lines = LinesOfItems({{1'250'003}, {4}});
  lines->mItems[0]->visible = false;
  gpu::IgnoreResult(lines->CreateBuffers(GetDevice()));
  const auto calls = RecordDraw(*lines, false);
  // The start is the item's offset inside chunk 1, 6, not its global position.
  ExpectDraws(calls, *lines, {{8, 2'500'006 - 2'500'000, 1}}, false);
}

TEST_F(DrawWalkTest, HiddenItemsAreNeverDrawnAndOpaqueOnesOnlyInTheOpaquePass) {
  // The hidden opaque item takes 6 positions and the hidden transparent one 4, so the visible item
  // starts at 10 with 2.
  auto lines = LinesOfItems({{3, false, false}, {2, false, true}, {1}});
  gpu::IgnoreResult(lines->CreateBuffers(GetDevice()));
  ExpectDraws(RecordDraw(*lines, false), *lines, {{2, 10, 0}}, false);
  // The only transparent item is hidden, so this pass issues no draw at all.
  EXPECT_TRUE(RecordDraw(*lines, true).empty());
}

TEST_F(DrawWalkTest, EmptyRangesDrawNothing) {
  // The first item comes from a record without elements and shares position 0.
  auto lines = LinesOfItems({{0}, {2}, {0}});
  gpu::IgnoreResult(lines->CreateBuffers(GetDevice()));
  // The zero-length items give no draw of count 0; only the two-segment item is drawn.
  ExpectDraws(RecordDraw(*lines, false), *lines, {{4, 0, 0}}, false);
}

TEST_F(DrawWalkTest, ObjectWithoutItemsStillAppliesItsPass) {
  ZuTriangles triangles;
  gpu::IgnoreResult(triangles.CreateBuffers(GetDevice()));
  // Clearing program, layout and topology first makes the checks below show that Draw set them
  // even though it issued no draw.
  GetContext().SetProgram(nullptr);
  GetContext().IASetInputLayout(nullptr);
  GetContext().IASetPrimitiveTopology(gpu::Topology::Undefined);
  EXPECT_TRUE(RecordDraw(triangles, false).empty());
  EXPECT_NE(GetContext().GetProgram(), nullptr);
  EXPECT_EQ(GetContext().IAGetInputLayout(), InputLayoutPNCT.get());
  EXPECT_EQ(GetContext().IAGetPrimitiveTopology(), gpu::Topology::TriangleList);
}

// Each kind gets one item with one triangle, block, segment and point. The single draw's count
// shows that only the kind's own element is drawn: 3 indices for a triangle, 36 for a block, 2 for
// a segment and 1 for a point.
TEST_F(DrawWalkTest, EachKindDrawsWithItsTopologyLayoutAndStride) {
  struct KindCase {
    std::unique_ptr<ZuGeometryObject> object;
    gpu::Topology topology;
    const gpu::InputLayout* layout;
    unsigned stride;
    unsigned count;
  };
  std::vector<KindCase> cases;
  cases.push_back({std::make_unique<ZuTriangles>(), gpu::Topology::TriangleList, InputLayoutPNCT.get(), 48, 3});
  cases.push_back({std::make_unique<ZuBlocks>(), gpu::Topology::TriangleList, InputLayoutPNC.get(), 40, 36});
  cases.push_back({std::make_unique<ZuLines>(), gpu::Topology::LineList, InputLayoutPC.get(), 28, 2});
  cases.push_back({std::make_unique<ZuSurfaces>(), gpu::Topology::LineList, InputLayoutPC.get(), 28, 2});
  cases.push_back({std::make_unique<ZuDHoles>(), gpu::Topology::LineList, InputLayoutPC.get(), 28, 2});
  cases.push_back({std::make_unique<ZuPoints>(), gpu::Topology::PointList, InputLayoutPC.get(), 28, 1});
  for (KindCase& c : cases) {
    ZuGeometryObject& object = *c.object;
    math::float3 max{}, min{};
    object.AddItem(std::make_unique<GeometryItem>());
    object.AddTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1, 1}, true, max, min);
    object.AddBlock({0, 0, 0}, {1, 1, 1, 1}, true, max, min);
    object.AddSegment({0, 0, 0}, {1, 0, 0}, {1, 1, 1, 1}, true, max, min);
    object.AddPoint({0, 0, 0}, {1, 1, 1, 1}, true, max, min);
    gpu::IgnoreResult(object.CreateBuffers(GetDevice()));
    const auto calls = RecordDraw(object, false);
    ASSERT_EQ(calls.size(), 1u) << object.mKind;
    EXPECT_EQ(calls[0].topology, c.topology) << object.mKind;
    EXPECT_EQ(calls[0].inputLayout, c.layout) << object.mKind;
    EXPECT_EQ(calls[0].vertexStride, c.stride) << object.mKind;
    EXPECT_EQ(calls[0].count, c.count) << object.mKind;
  }
}

// A mesh of shared vertices too large for one buffer. Each chunk draws through its own
// localIndexBuffer instead of mIndexBuffer, and each start is counted inside that chunk.
TEST_F(DrawWalkTest, SharedVertexMeshBeyondOneBufferDrawsFromChunkLocalIndices) {
  const std::size_t vertexCount = 2'600'000;
  ZuTriangles mesh;
  mesh.SetVerticesPNCT(std::vector<VertexPNCT>(vertexCount));
  mesh.mIndices.resize(3'000'000);
  for (std::size_t p = 0; p < mesh.mIndices.size(); ++p) {
    // Index values wrap around the whole vertex array instead of rising with position.
    mesh.mIndices[p] = static_cast<std::uint32_t>((p * 31) % vertexCount);
  }
  for (const std::int32_t first : {0, 2'400'000}) {
    auto item = std::make_unique<GeometryItem>();
    item->firstIndex = first;
    mesh.AddItem(std::move(item));
  }
  gpu::IgnoreResult(mesh.CreateBuffers(GetDevice()));
  ASSERT_EQ(mesh.mChunks.size(), 2u);
  const auto calls = RecordDraw(mesh, false);
  ASSERT_EQ(calls.size(), 3u);
  // The first chunk ends after 2,499,999 positions, 833,333 whole triangles. The second item, from
  // 2,400,000, draws 99,999 there and the remaining 3,000,000 − 2,499,999 = 500,001 from chunk 1
  // at start 0.
  const Expected expected[] = {{2'400'000, 0, 0}, {99'999, 2'400'000, 0}, {500'001, 0, 1}};
  for (std::size_t i = 0; i < 3; ++i) {
    const VertexChunk& chunk = mesh.mChunks[expected[i].chunk];
    EXPECT_EQ(calls[i].count, expected[i].count) << i;
    EXPECT_EQ(calls[i].start, expected[i].start) << i;
    EXPECT_EQ(calls[i].vertexBuffer, chunk.vertexBuffer.get()) << i;
    EXPECT_EQ(calls[i].indexBuffer, chunk.localIndexBuffer.get()) << i;
  }
}

TEST_F(DrawWalkTest, SharedVertexRunWithoutItsIndexBufferDrawsNothing) {
  const std::size_t vertexCount = 2'600'000;
  ZuTriangles mesh;
  mesh.SetVerticesPNCT(std::vector<VertexPNCT>(vertexCount));
  mesh.mIndices.resize(3'000'000);
  for (std::size_t p = 0; p < mesh.mIndices.size(); ++p) {
    mesh.mIndices[p] = static_cast<std::uint32_t>((p * 31) % vertexCount);
  }
  mesh.AddItem(std::make_unique<GeometryItem>());
  gpu::IgnoreResult(mesh.CreateBuffers(GetDevice()));
  ASSERT_EQ(mesh.mChunks.size(), 2u);
  ASSERT_NE(mesh.mIndexBuffer, nullptr);
  // As if the second run's index buffer could not be created.
  mesh.mChunks[1].localIndexBuffer.reset();
  const auto calls = RecordDraw(mesh, false);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].vertexBuffer, mesh.mChunks[0].vertexBuffer.get());
  EXPECT_EQ(calls[0].indexBuffer, mesh.mChunks[0].localIndexBuffer.get());
  EXPECT_EQ(calls[0].count, 2'499'999u);
}

TEST_F(DrawWalkTest, TexturedItemsBindTheirOwnTexture) {
  const std::uint8_t red[4] = {255, 0, 0, 255};
  gpu::Texture2DDesc desc;
  desc.width = desc.height = 1;
  std::unique_ptr<gpu::Texture2D> texture;
  ASSERT_EQ(GetDevice().CreateTexture2D(desc, red, texture), gpu::S_Ok);
  std::unique_ptr<gpu::ShaderResourceView> view;
  ASSERT_EQ(GetDevice().CreateShaderResourceView(std::move(texture), view), gpu::S_Ok);
  // The raw pointer is kept because view is moved into the first item below.
  const gpu::ShaderResourceView* redView = view.get();

  ZuTriangles triangles;
  math::float3 max{}, min{};
  for (int i = 0; i < 3; ++i) {
    auto item = std::make_unique<GeometryItem>();
    item->firstIndex = static_cast<std::int32_t>(triangles.mIndices.size());
    if (i == 0) {
      item->textured = true;
      item->texture = std::move(view);
    }
    // Item 0 stays textured, item 1 is untextured, and item 2 is textured without any texture.
    item->textured = item->textured || i == 2;  // the third names a texture that failed to load
    triangles.AddItem(std::move(item));
    triangles.AddTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1, 1}, true, max, min);
  }
  gpu::IgnoreResult(triangles.CreateBuffers(GetDevice()));
  const auto calls = RecordDraw(triangles, false);
  ASSERT_EQ(calls.size(), 3u);
  // Returns the first non-null shader resource of a call, or null if no slot holds one.
  const auto bound = [](const gpu::DrawCall& call) {
    for (const gpu::ShaderResourceView* v : call.shaderResources) {
      if (v) return v;
    }
    return static_cast<const gpu::ShaderResourceView*>(nullptr);
  };
  // The red view is bound only for its own item; neither the untextured item nor the one lacking a
  // texture inherits it.
  EXPECT_EQ(bound(calls[0]), redView);
  EXPECT_EQ(bound(calls[1]), nullptr);
  EXPECT_EQ(bound(calls[2]), nullptr);
}

}  // namespace
}  // namespace scene_test
