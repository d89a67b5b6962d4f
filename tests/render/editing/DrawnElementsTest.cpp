// Lines, surface segments and triangles drawn into model 0.
#include <gtest/gtest.h>

#include "EditingRenderFixture.h"
#include "scene/ZuLines.h"
#include "scene/ZuSurfaces.h"
#include "scene/ZuTriangles.h"

namespace editing_test {
namespace {

using DrawnElementsTest = EditingRenderFixture;
using Starts = std::vector<std::uint32_t>;

// The first line makes a ZuLines object with one DrawnLines item in yellow; the scene box becomes
// the line's own {1, 2, 3} to {4, 5, 6}, whose midpoint is the centre {2.5, 3.5, 4.5}. The second
// line joins that item as a new element starting at vertex 2.
TEST_F(DrawnElementsTest, TheFirstLineMakesTheObjectAndTheSecondJoinsItsItem) {
  model0.AddDrawnLine({1, 2, 3}, {4, 5, 6}, sceneMax, sceneMin, GetDevice(), namedItemCount);
  ASSERT_EQ(model0.objectCount, 1u);
  auto* lines = dynamic_cast<ZuLines*>(model0.objects[0].get());
  ASSERT_NE(lines, nullptr);
  ASSERT_EQ(lines->mItemCount, 1u);
  const GeometryItem& item = *lines->mItems[0];
  EXPECT_EQ(item.name, "DrawnLines");
  EXPECT_EQ(item.colour1, 0xffff);
  EXPECT_EQ(item.colour2, 0);
  EXPECT_EQ(item.colourMode, 0);
  EXPECT_EQ(item.firstIndex, 0);
  EXPECT_TRUE(item.visible);
  EXPECT_FALSE(item.transparent);
  EXPECT_EQ(namedItemCount, 1);
  ASSERT_EQ(lines->mVertices.size(), 2u);
  for (const VertexPC& v : lines->mVertices) EXPECT_EQ(v.colour, (math::float4{1, 1, 0, 1}));
  // The vertex buffer is sized to exactly the two vertices.
  EXPECT_EQ(FirstChunkBytes(*lines), 2 * sizeof(VertexPC));
  EXPECT_EQ(sceneMax, (math::float3{4, 5, 6}));
  EXPECT_EQ(sceneMin, (math::float3{1, 2, 3}));
  EXPECT_EQ(model0.centre, (math::float3{2.5f, 3.5f, 4.5f}));

  model0.AddDrawnLine({-1, 0, 0}, {0, 0, 0}, sceneMax, sceneMin, GetDevice(), namedItemCount);
  ASSERT_EQ(model0.objectCount, 1u);
  ASSERT_EQ(lines->mItemCount, 1u);
  EXPECT_EQ(lines->mItems[0]->elementStarts, (Starts{0, 2}));
  EXPECT_EQ(namedItemCount, 1);
  EXPECT_EQ(FirstChunkBytes(*lines), 4 * sizeof(VertexPC));
  // The point {-1, 0, 0} lowers the scene minimum; the maximum stays {4, 5, 6}.
  EXPECT_EQ(sceneMin, (math::float3{-1, 0, 0}));
}

// Each kind gets its own object in the order drawn, each with one named item, so the counter
// reaches 2; the surface segment's vertices are green, the triangle's three VertexPNCT vertices
// red.
TEST_F(DrawnElementsTest, ASurfaceSegmentThenATriangleGiveTwoObjectsInThatOrder) {
  model0.AddDrawnSurfaceSegment({0, 0, 0}, {1, 1, 1}, sceneMax, sceneMin, GetDevice(), namedItemCount);
  model0.AddDrawnTriangle({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, sceneMax, sceneMin, GetDevice(), namedItemCount);
  ASSERT_EQ(model0.objectCount, 2u);
  ASSERT_NE(dynamic_cast<ZuSurfaces*>(model0.objects[0].get()), nullptr);
  auto* triangles = dynamic_cast<ZuTriangles*>(model0.objects[1].get());
  ASSERT_NE(triangles, nullptr);
  EXPECT_EQ(namedItemCount, 2);

  const GeometryItem& surfaces = *model0.objects[0]->mItems[0];
  EXPECT_EQ(surfaces.name, "DrawnSurfaces");
  EXPECT_EQ(surfaces.colour1, 0xff00);
  for (const VertexPC& v : model0.objects[0]->VerticesPC()) EXPECT_EQ(v.colour, (math::float4{0, 1, 0, 1}));

  EXPECT_EQ(triangles->mItems[0]->name, "DrawnTriangles");
  EXPECT_EQ(triangles->mItems[0]->colour1, 0xff);
  ASSERT_EQ(triangles->mVertices.size(), 3u);
  for (const VertexPNCT& v : triangles->mVertices) EXPECT_EQ(v.colour, (math::float4{1, 0, 0, 1}));
  EXPECT_EQ(FirstChunkBytes(*triangles), 3 * sizeof(VertexPNCT));
}

// With boundsFixed set, the model keeps its -10 to 10 box although the line reaches x = 100, and
// the scene box takes that fixed box, so its maximum is {10, 10, 10}, not {100, 0, 0}.
TEST_F(DrawnElementsTest, AFixedModelBoxStaysWhileTheSceneTakesIt) {
  model0.boundsFixed = true;
  model0.boundsMin = {-10, -10, -10};
  model0.boundsMax = {10, 10, 10};
  model0.AddDrawnLine({100, 0, 0}, {0, 0, 0}, sceneMax, sceneMin, GetDevice(), namedItemCount);
  EXPECT_EQ(model0.boundsMax, (math::float3{10, 10, 10}));
  EXPECT_EQ(sceneMax, (math::float3{10, 10, 10}));
}

}  // namespace
}  // namespace editing_test
