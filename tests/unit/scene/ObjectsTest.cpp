/*
 * Checks the geometry kinds through their common base ZuGeometryObject: the kind number and
 * default material each starts with, which vertex format each kind stores, and that calls for
 * another kind's format leave an object alone. Lines keep position-colour vertices, triangles keep
 * vertices with normal and texture coordinate, and blocks keep vertices with a normal. Clear must
 * empty items, indices, chunks, vertices and kind-specific state but keep kind and material. After
 * Clear an object must refill from index zero.
 */
#include <gtest/gtest.h>

#include <memory>

#include "scene/ZuBlocks.h"
#include "scene/ZuDHoles.h"
#include "scene/ZuLines.h"
#include "scene/ZuPoints.h"
#include "scene/ZuSurfaces.h"
#include "scene/ZuTriangles.h"

namespace {

// The order matters: the tests expect mKind to equal the position plus one, from ZuTriangles at 1
// to ZuDHoles at 6, and they cast objects by position.
std::vector<std::unique_ptr<ZuGeometryObject>> OneOfEachKind() {
  std::vector<std::unique_ptr<ZuGeometryObject>> objects;
  objects.push_back(std::make_unique<ZuTriangles>());
  objects.push_back(std::make_unique<ZuLines>());
  objects.push_back(std::make_unique<ZuSurfaces>());
  objects.push_back(std::make_unique<ZuBlocks>());
  objects.push_back(std::make_unique<ZuPoints>());
  objects.push_back(std::make_unique<ZuDHoles>());
  return objects;
}

TEST(ObjectsTest, EachKindStartsEmptyWithItsKindAndTheDefaultMaterial) {
  const auto objects = OneOfEachKind();
  for (std::uint32_t i = 0; i < objects.size(); ++i) {
    const ZuGeometryObject& object = *objects[i];
    EXPECT_EQ(object.mKind, i + 1);
    EXPECT_EQ(object.mItemCount, 0u);
    EXPECT_TRUE(object.mItems.empty());
    EXPECT_TRUE(object.mChunks.empty());
    EXPECT_TRUE(object.mIndices.empty());
    EXPECT_EQ(object.mIndexBuffer, nullptr);
    EXPECT_FALSE(object.IsSmoothed());
    // The default material is the same for every kind. Its diffuse alpha of 0.5 is the value
    // SetAlpha replaces.
    EXPECT_EQ(object.mMaterial.ambient, (math::float4{0.4f, 0.4f, 0.4f, 1.0f}));
    EXPECT_EQ(object.mMaterial.diffuse, (math::float4{0.8f, 0.8f, 0.8f, 0.5f}));
    EXPECT_EQ(object.mMaterial.specular, (math::float4{0.5f, 0.5f, 0.5f, 10.0f}));
    EXPECT_EQ(object.mMaterial.reflect, (math::float4{}));
  }
  // Only blocks carry a size, and it starts at zero.
  EXPECT_EQ(static_cast<const ZuBlocks&>(*objects[3]).mBlockSize, (math::float3{}));
}

TEST(ObjectsTest, VertexAccessorsOfOtherFormatsAreEmpty) {
  ZuTriangles triangles;
  ZuLines lines;
  ZuBlocks blocks;
  // Inverted start bounds as in Model. Passing false as the fixed flag lets each Add call widen
  // them.
  math::float3 max{-FLT_MAX, -FLT_MAX, -FLT_MAX}, min{FLT_MAX, FLT_MAX, FLT_MAX};
  triangles.AddItem(std::make_unique<GeometryItem>());
  triangles.AddTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1, 1}, false, max, min);
  lines.AddItem(std::make_unique<GeometryItem>());
  lines.AddSegment({0, 0, 0}, {1, 0, 0}, {1, 1, 1, 1}, false, max, min);
  blocks.AddItem(std::make_unique<GeometryItem>());
  blocks.AddBlock({0, 0, 0}, {1, 1, 1, 1}, false, max, min);

  // Each kind answers only for its own format: one segment gives two position-colour vertices, one
  // triangle three full vertices, and one block 36 vertices with normals. The other accessors
  // return empty lists.
  EXPECT_TRUE(lines.VerticesPNCT().empty());
  EXPECT_TRUE(lines.VerticesPNC().empty());
  EXPECT_EQ(lines.VerticesPC().size(), 2u);
  EXPECT_TRUE(triangles.VerticesPC().empty());
  EXPECT_TRUE(triangles.VerticesPNC().empty());
  EXPECT_EQ(triangles.VerticesPNCT().size(), 3u);
  EXPECT_TRUE(blocks.VerticesPC().empty());
  EXPECT_EQ(blocks.VerticesPNC().size(), 36u);
}

// Each object gets the foreign setter once after its own setter and once before it, so a foreign
// setter must neither replace nor clear existing data.
TEST(ObjectsTest, SettersReplaceOnlyTheirOwnFormat) {
  ZuTriangles triangles;
  ZuPoints points;
  const std::vector<VertexPC> pc{{{1, 2, 3}, {1, 0, 0, 1}}, {{4, 5, 6}, {0, 1, 0, 1}}};
  const std::vector<VertexPNCT> pnct{{{1, 2, 3}, {0, 1, 0}, {1, 1, 1, 1}, {0.5f, 0.5f}}};
  points.SetVerticesPC(pc);
  points.SetVerticesPNCT(pnct);  // not its format: nothing
  triangles.SetVerticesPNCT(pnct);
  triangles.SetVerticesPC(pc);
  ASSERT_EQ(points.mVertices.size(), 2u);
  EXPECT_EQ(points.mVertices[1].position, (math::float3{4, 5, 6}));
  ASSERT_EQ(triangles.mVertices.size(), 1u);
  EXPECT_EQ(triangles.mVertices[0].texCoord, (math::float2{0.5f, 0.5f}));
}

TEST(ObjectsTest, SetAlphaResetsTheDiffuseColour) {
  ZuLines lines;
  lines.mMaterial.diffuse = {0.1f, 0.2f, 0.3f, 0.9f};
  // SetAlpha rewrites the whole diffuse colour to the default grey with the new alpha, dropping
  // the earlier 0.1, 0.2, 0.3. Ambient is not touched.
  lines.SetAlpha(0.25f);
  EXPECT_EQ(lines.mMaterial.diffuse, (math::float4{0.8f, 0.8f, 0.8f, 0.25f}));
  EXPECT_EQ(lines.mMaterial.ambient, (math::float4{0.4f, 0.4f, 0.4f, 1.0f}));
}

TEST(ObjectsTest, ClearEmptiesEverythingButKindAndMaterialAndCanBeRefilled) {
  auto objects = OneOfEachKind();
  math::float3 max{-FLT_MAX, -FLT_MAX, -FLT_MAX}, min{FLT_MAX, FLT_MAX, FLT_MAX};
  // Every Add call goes to every kind. Each object therefore ends with indices from whichever
  // calls its format accepts, as checked before Clear.
  for (auto& object : objects) {
    object->AddItem(std::make_unique<GeometryItem>());
    object->AddTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1, 1}, false, max, min);
    object->AddSegment({0, 0, 0}, {1, 0, 0}, {1, 1, 1, 1}, false, max, min);
    object->AddBlock({0, 0, 0}, {1, 1, 1, 1}, false, max, min);
    object->AddPoint({0, 0, 0}, {1, 1, 1, 1}, false, max, min);
    object->SetAlpha(0.3f);
  }
  // Casting by position holds only because OneOfEachKind puts triangles at 0, blocks at 3 and
  // ZuDHoles at 5.
  auto& triangles = static_cast<ZuTriangles&>(*objects[0]);
  // Kind-specific state is set by hand so that Clear can be seen resetting it.
  triangles.mSmoothed = true;
  triangles.mNormalBackup.resize(3);
  auto& blocks = static_cast<ZuBlocks&>(*objects[3]);
  blocks.mBlockSize = {1, 2, 3};
  auto& holes = static_cast<ZuDHoles&>(*objects[5]);
  holes.mCollarLabels.push_back({{1, 2, 3}, "DH1"});

  for (std::uint32_t i = 0; i < objects.size(); ++i) {
    ZuGeometryObject& object = *objects[i];
    EXPECT_FALSE(object.mIndices.empty()) << i;
    object.Clear();
    EXPECT_EQ(object.mKind, i + 1);
    EXPECT_EQ(object.mItemCount, 0u);
    EXPECT_TRUE(object.mItems.empty());
    EXPECT_TRUE(object.mIndices.empty());
    EXPECT_TRUE(object.mChunks.empty());
    EXPECT_TRUE(object.VerticesPC().empty());
    EXPECT_TRUE(object.VerticesPNC().empty());
    EXPECT_TRUE(object.VerticesPNCT().empty());
    // Material survives Clear, including the 0.3 alpha set above.
    EXPECT_EQ(object.mMaterial.diffuse, (math::float4{0.8f, 0.8f, 0.8f, 0.3f}));
  }
  EXPECT_FALSE(triangles.IsSmoothed());
  EXPECT_TRUE(triangles.mNormalBackup.empty());
  EXPECT_EQ(blocks.mBlockSize, (math::float3{}));
  EXPECT_TRUE(holes.mCollarLabels.empty());

  // After Clear the indices restart at 0 and the new item's first element starts at 0, so Clear
  // resets counters as well as emptying lists.
  triangles.AddItem(std::make_unique<GeometryItem>());
  triangles.AddTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1, 1}, false, max, min);
  EXPECT_EQ(triangles.mIndices, (std::vector<std::uint32_t>{0, 1, 2}));
  EXPECT_EQ(triangles.mItems[0]->elementStarts, (std::vector<std::uint32_t>{0}));
}

}  // namespace
