// Deleting picked elements of a model: objects rebuilt or removed, bounds, counter.
#include <gtest/gtest.h>

#include "EditingRenderFixture.h"
#include "scene/Effects.h"
#include "scene/ZuLines.h"
#include "scene/ZuTriangles.h"

namespace editing_test {
namespace {

using DeletePickedTest = EditingRenderFixture;
using Starts = std::vector<std::uint32_t>;
using gpu::test::PixelNear;

// Fills a PickRecord in field order: a leading 0, then object, item and element, then the element
// kind and the pick kind. As these tests use it, the element is the index of the picked element's
// first vertex in the object's vertex array, so element 2 of three segments is the middle one.
PickRecord Picked(std::uint32_t object, std::uint32_t item, std::uint32_t element, std::uint32_t kind,
                  std::uint32_t pickKind) {
  return {0, object, item, element, kind, pickKind};
}

// Three segments at x = 0, 1 and 2 give six vertices with starts {0, 2, 4}. Removing the one at
// vertex 2 leaves four vertices, moves the last segment's start from 4 to 2 and its first vertex
// to index 2, and shrinks both buffers to four entries; x = 2 still stands, so the model's maximum
// stays {2, 1, 0}.
TEST_F(DeletePickedTest, TheMiddleOfThreeDrawnSegmentsGoesAndTheObjectIsRebuilt) {
  for (int i = 0; i < 3; ++i) {
    const auto x = static_cast<float>(i);
    // Each line after the first joins the one DrawnLines item, so the counter stays 1.
    model0.AddDrawnLine({x, 0, 0}, {x, 1, 0}, sceneMax, sceneMin, GetDevice(), namedItemCount);
  }
  model0.DeletePickedSegment(Picked(0, 0, 2, KindLines, PickSegment), sceneMax, sceneMin, GetDevice(),
                             namedItemCount);
  ASSERT_EQ(model0.objectCount, 1u);
  const ZuGeometryObject& lines = *model0.objects[0];
  ASSERT_EQ(lines.VerticesPC().size(), 4u);
  EXPECT_EQ(lines.VerticesPC()[2].position, (math::float3{2, 0, 0}));
  EXPECT_EQ(lines.mItems[0]->elementStarts, (Starts{0, 2}));
  EXPECT_EQ(lines.mItems[0]->elementCount, 2u);
  EXPECT_EQ(FirstChunkBytes(lines), 4 * sizeof(VertexPC));
  ASSERT_NE(lines.mIndexBuffer, nullptr);
  EXPECT_EQ(lines.mIndexBuffer->Desc().byteWidth, 4 * sizeof(std::uint32_t));
  EXPECT_EQ(namedItemCount, 1);
  EXPECT_EQ(model0.boundsMax, (math::float3{2, 1, 0}));
}

// Builds two items by hand: "first" with two segments (vertices 0 to 3) and "second" with one
// (vertices 4 and 5). AddSegment widens only the model's own box, so the scene box is still empty
// until the deletion.
TEST_F(DeletePickedTest, TheOnlyElementOfTheSecondItemRemovesTheItemAndKeepsTheObject) {
  Model model;
  auto lines = std::make_unique<ZuLines>();
  for (int i = 0; i < 2; ++i) {
    auto item = std::make_unique<GeometryItem>();
    // Each item's first index is the index count before its segments: 0, then 4.
    item->firstIndex = static_cast<std::int32_t>(lines->mIndices.size());
    item->name = i == 0 ? "first" : "second";
    lines->AddItem(std::move(item));
    for (int k = 0; k < 2 - i; ++k) {
      lines->AddSegment({0, 0, 0}, {1, 1, 1}, {1, 1, 1, 1}, false, model.boundsMax, model.boundsMin);
    }
  }
  model.AddObject(std::move(lines));
  namedItemCount = 2;
  // Vertex 4 of item 1 is the second item's only segment.
  model.DeletePickedSegment(Picked(0, 1, 4, KindLines, PickSegment), sceneMax, sceneMin, GetDevice(),
                            namedItemCount);
  EXPECT_EQ(namedItemCount, 1);
  ASSERT_EQ(model.objectCount, 1u);
  const ZuGeometryObject& object = *model.objects[0];
  ASSERT_EQ(object.mItemCount, 1u);
  EXPECT_EQ(object.mItems[0]->name, "first");
  EXPECT_EQ(object.mItems[0]->elementStarts, (Starts{0, 2}));
  EXPECT_EQ(FirstChunkBytes(object), 4 * sizeof(VertexPC));
  // The scene box, empty before the deletion, now holds the remaining segments' maximum {1, 1, 1}.
  EXPECT_EQ(sceneMax, (math::float3{1, 1, 1}));
}

TEST_F(DeletePickedTest, TheOnlyElementOfTheModelRemovesTheObjectAndResetsTheModel) {
  model0.AddDrawnTriangle({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, sceneMax, sceneMin, GetDevice(), namedItemCount);
  // Kept to show that the deletion does not shrink the scene box.
  const math::float3 keptMax = sceneMax, keptMin = sceneMin;
  model0.DeletePickedTriangle(Picked(0, 0, 0, KindTriangles, PickTriangle), sceneMax, sceneMin, GetDevice(),
                              namedItemCount);
  EXPECT_EQ(namedItemCount, 0);
  EXPECT_EQ(model0.objectCount, 0u);
  EXPECT_TRUE(model0.objects.empty());
  // With no object left, the model's box returns to the empty sentinels and its centre and half
  // extent to zero.
  EXPECT_EQ(model0.boundsMin, (math::float3{FLT_MAX, FLT_MAX, FLT_MAX}));
  EXPECT_EQ(model0.boundsMax, (math::float3{-FLT_MAX, -FLT_MAX, -FLT_MAX}));
  EXPECT_EQ(model0.centre, (math::float3{}));
  EXPECT_EQ(model0.halfExtent, (math::float3{}));
  EXPECT_EQ(sceneMax, keptMax);
  EXPECT_EQ(sceneMin, keptMin);

  model0.AddDrawnTriangle({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, sceneMax, sceneMin, GetDevice(), namedItemCount);
  EXPECT_EQ(model0.objectCount, 1u) << "drawing starts again after the reset";
  EXPECT_EQ(namedItemCount, 1);
}

// Each call mismatches: a triangle deletion given a lines pick, a point deletion given a vertex
// pick on a lines object, and a segment deletion naming object 3 of a one-object model. The line
// keeps its two vertices, its buffer and the counter.
TEST_F(DeletePickedTest, APickOfAnotherKindOrOfNoObjectDeletesNothing) {
  model0.AddDrawnLine({0, 0, 0}, {1, 0, 0}, sceneMax, sceneMin, GetDevice(), namedItemCount);
  model0.DeletePickedTriangle(Picked(0, 0, 0, KindLines, PickSegment), sceneMax, sceneMin, GetDevice(),
                              namedItemCount);
  model0.DeletePickedPoint(Picked(0, 0, 0, KindLines, PickVertex), sceneMax, sceneMin, GetDevice(),
                           namedItemCount);
  model0.DeletePickedSegment(Picked(3, 0, 0, KindLines, PickSegment), sceneMax, sceneMin, GetDevice(),
                             namedItemCount);
  ASSERT_EQ(model0.objectCount, 1u);
  EXPECT_EQ(model0.objects[0]->VerticesPC().size(), 2u);
  EXPECT_EQ(FirstChunkBytes(*model0.objects[0]), 2 * sizeof(VertexPC));
  EXPECT_EQ(namedItemCount, 1);
}

// Pixel (16, 32) lies in the left triangle and (48, 32) in the right; with white ambient and alpha
// 1 both are expected red within 2 per channel.
TEST_F(DeletePickedTest, ADeletedTriangleIsNoLongerDrawnAndTheOtherStillIs) {
  // Stored z 0.5 is the depth; the two triangles sit left and right of the centre.
  model0.AddDrawnTriangle({-0.9f, -0.5f, 0.5f}, {-0.1f, -0.5f, 0.5f}, {-0.5f, 0.5f, 0.5f}, sceneMax, sceneMin,
                          GetDevice(), namedItemCount);
  model0.AddDrawnTriangle({0.1f, -0.5f, 0.5f}, {0.9f, -0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, sceneMax, sceneMin,
                          GetDevice(), namedItemCount);
  // Both triangles share object 0 and its one item.
  ZuGeometryObject& triangles = *model0.objects[0];
  triangles.mMaterial.ambient = {1, 1, 1, 1};
  triangles.SetAlpha(1.0f);
  SetFrameState();

  Clear({0, 0, 0, 1});
  DrawOpaque(triangles);
  gpu::Image before = ReadTarget();
  EXPECT_TRUE(PixelNear(before, 16, 32, {255, 0, 0, 255}, 2));
  EXPECT_TRUE(PixelNear(before, 48, 32, {255, 0, 0, 255}, 2));

  // Element 0 is the left triangle, so only the right one should still cover its pixel.
  model0.DeletePickedTriangle(Picked(0, 0, 0, KindTriangles, PickTriangle), sceneMax, sceneMin, GetDevice(),
                              namedItemCount);
  Clear({0, 0, 0, 1});
  DrawOpaque(*model0.objects[0]);
  gpu::Image after = ReadTarget();
  EXPECT_TRUE(PixelNear(after, 16, 32, {0, 0, 0, 255}));
  EXPECT_TRUE(PixelNear(after, 48, 32, {255, 0, 0, 255}, 2));
}

}  // namespace
}  // namespace editing_test
