// What the objects draw, read back from the headless target.
#include <gtest/gtest.h>

#include <memory>

#include "tests/support/scene/SceneRenderFixture.h"
#include "scene/Effects.h"
#include "scene/ZuBlocks.h"
#include "scene/ZuTriangles.h"

namespace scene_test {
namespace {

using gpu::test::PixelNear;
using gpu::test::Rgba;

class DrawPixelsTest : public SceneRenderFixture {
 protected:
  void SetUp() override {
    SceneRenderFixture::SetUp();
    if (HasFatalFailure()) return;
    SetFrameState();
    Clear({0, 0, 0, 1});
  }

  // Full ambient, no diffuse or specular light: surfaces show their base colour.
  static void MakeFlat(ZuGeometryObject& object, float alpha = 1.0f) {
    object.mMaterial.ambient = {1, 1, 1, 1};
    object.SetAlpha(alpha);
  }

  void DrawBothPasses(ZuGeometryObject& object) {
    SendMaterial(object);
    object.Draw(GetContext(), false);
    object.Draw(GetContext(), true);
  }

  std::unique_ptr<gpu::ShaderResourceView> SolidTexture(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    const std::uint8_t texel[4] = {r, g, b, 255};
    gpu::Texture2DDesc desc;
    desc.width = desc.height = 1;
    std::unique_ptr<gpu::Texture2D> texture;
    EXPECT_EQ(GetDevice().CreateTexture2D(desc, texel, texture), gpu::S_Ok);
    std::unique_ptr<gpu::ShaderResourceView> view;
    EXPECT_EQ(GetDevice().CreateShaderResourceView(std::move(texture), view), gpu::S_Ok);
    return view;
  }
};

constexpr math::float4 kWhite{1, 1, 1, 1};
constexpr Rgba kBlack{0, 0, 0, 255};

VertexPNCT At(float x, float y, math::float4 colour) { return {{x, y, 0.5f}, {0, 0, -1}, colour, {0.5f, 0.5f}}; }

TEST_F(DrawPixelsTest, SharedVertexMeshLargerThanOneChunkDrawsItsOwnVertices) {
  // Vertices the filler triangles use sit beyond the far plane; two visible triangles
  // use vertices from both ends of the array and lie at the two sides of the first
  // chunk's end in the index list.
  const std::uint32_t n = 2'600'000;
  ZuTriangles mesh;
  MakeFlat(mesh);
  std::vector<VertexPNCT> vertices(n, VertexPNCT{{0, 0, 5}, {0, 0, -1}, kWhite, {}});
  vertices[0] = At(-0.9f, -0.9f, {1, 0, 0, 1});
  vertices[n - 1] = At(-0.9f, 0.9f, {1, 0, 0, 1});
  vertices[1'300'000] = At(-0.1f, 0.0f, {1, 0, 0, 1});
  vertices[5] = At(0.9f, -0.9f, {0, 1, 0, 1});
  vertices[n - 2] = At(0.9f, 0.9f, {0, 1, 0, 1});
  vertices[2'000'000] = At(0.1f, 0.0f, {0, 1, 0, 1});
  mesh.SetVerticesPNCT(vertices);
  mesh.mIndices.resize(3'000'000);
  for (std::size_t p = 0; p < mesh.mIndices.size(); ++p) {
    mesh.mIndices[p] = 10 + static_cast<std::uint32_t>(p * 7919 % (n - 3'000'000 / 2));
  }
  const std::uint32_t left[3] = {0, n - 1, 1'300'000};
  const std::uint32_t right[3] = {5, n - 2, 2'000'000};
  for (std::size_t k = 0; k < 3; ++k) {
    mesh.mIndices[2'499'996 + k] = left[k];   // last triangle of the first chunk
    mesh.mIndices[2'499'999 + k] = right[k];  // first triangle of the second
  }
  mesh.AddItem(std::make_unique<GeometryItem>());
  gpu::IgnoreResult(mesh.CreateBuffers(GetDevice()));
  ASSERT_EQ(mesh.mChunks.size(), 2u);

  DrawBothPasses(mesh);
  const gpu::Image image = ReadTarget();
  EXPECT_TRUE(PixelNear(image, 16, 32, {255, 0, 0, 255}));
  EXPECT_TRUE(PixelNear(image, 48, 32, {0, 255, 0, 255}));
  EXPECT_TRUE(PixelNear(image, 32, 32, kBlack));
  EXPECT_TRUE(PixelNear(image, 16, 2, kBlack));
}

TEST_F(DrawPixelsTest, BlocksInTheFirstAndThirdChunkBothShow) {
  ZuBlocks blocks;
  MakeFlat(blocks);
  blocks.mBlockSize = {1, 1, 0.2f};
  blocks.AddItem(std::make_unique<GeometryItem>());
  math::float3 max{}, min{};
  const std::uint32_t count = 2 * 69'444 + 1;  // the last block opens a third chunk
  for (std::uint32_t i = 0; i < count; ++i) {
    const bool first = i == 0, last = i + 1 == count;
    const math::float3 centre = first ? math::float3{-0.75f, 0.75f, 0.5f}
                                : last ? math::float3{0.25f, -0.25f, 0.5f}
                                       : math::float3{0, 0, 5};
    const math::float4 colour = first ? math::float4{1, 0, 0, 1} : last ? math::float4{0, 0, 1, 1} : kWhite;
    blocks.AddBlock(centre, colour, false, max, min);
  }
  gpu::IgnoreResult(blocks.CreateBuffers(GetDevice()));
  ASSERT_EQ(blocks.mChunks.size(), 3u);

  DrawBothPasses(blocks);
  const gpu::Image image = ReadTarget();
  EXPECT_TRUE(PixelNear(image, 4, 4, {255, 0, 0, 255}));
  EXPECT_TRUE(PixelNear(image, 40, 40, {0, 0, 255, 255}));
  EXPECT_TRUE(PixelNear(image, 60, 4, kBlack));
  EXPECT_TRUE(PixelNear(image, 4, 60, kBlack));
}

TEST_F(DrawPixelsTest, TexturesPerItemAndTheUntexturedItemAfterThem) {
  // Four quads side by side: red texture, green texture, untextured, texture that failed.
  ZuTriangles triangles;
  MakeFlat(triangles);
  math::float3 max{}, min{};
  for (int i = 0; i < 4; ++i) {
    auto item = std::make_unique<GeometryItem>();
    item->firstIndex = static_cast<std::int32_t>(triangles.mIndices.size());
    if (i == 0) item->texture = SolidTexture(255, 0, 0);
    if (i == 1) item->texture = SolidTexture(0, 255, 0);
    item->textured = i != 2;
    triangles.AddItem(std::move(item));
    const float x0 = -1.0f + 0.5f * static_cast<float>(i), x1 = x0 + 0.5f;
    triangles.AddTriangle({x0, -1, 0.5f}, {x0, 1, 0.5f}, {x1, 1, 0.5f}, kWhite, false, max, min);
    triangles.AddTriangle({x0, -1, 0.5f}, {x1, 1, 0.5f}, {x1, -1, 0.5f}, kWhite, false, max, min);
  }
  gpu::IgnoreResult(triangles.CreateBuffers(GetDevice()));
  DrawBothPasses(triangles);
  const gpu::Image image = ReadTarget();
  EXPECT_TRUE(PixelNear(image, 8, 32, {255, 0, 0, 255}));
  EXPECT_TRUE(PixelNear(image, 24, 32, {0, 255, 0, 255}));
  EXPECT_TRUE(PixelNear(image, 40, 32, {255, 255, 255, 255}));
  // No texture of an earlier item stays bound for the one whose texture failed,
  // and it is still drawn as textured: with nothing bound it samples black
  // instead of showing its white vertices.
  const std::uint8_t* failed = image.Pixel(56, 32);
  EXPECT_EQ(failed[0], failed[1]);
  EXPECT_EQ(failed[1], failed[2]);
  EXPECT_TRUE(PixelNear(image, 56, 32, kBlack));
}

TEST_F(DrawPixelsTest, TransparentItemsBlendOnlyInTheTransparentPass) {
  ZuTriangles triangles;
  MakeFlat(triangles, 0.5f);
  math::float3 max{}, min{};
  auto item = std::make_unique<GeometryItem>();
  item->transparent = true;
  triangles.AddItem(std::move(item));
  triangles.AddTriangle({-1, -1, 0.5f}, {-1, 3, 0.5f}, {3, -1, 0.5f}, kWhite, false, max, min);
  gpu::IgnoreResult(triangles.CreateBuffers(GetDevice()));
  SendMaterial(triangles);

  triangles.Draw(GetContext(), false);
  EXPECT_TRUE(PixelNear(ReadTarget(), 32, 32, kBlack));
  triangles.Draw(GetContext(), true);
  EXPECT_TRUE(PixelNear(ReadTarget(), 32, 32, {128, 128, 128, 128}, 2));
}

}  // namespace
}  // namespace scene_test
