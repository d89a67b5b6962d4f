/*
 * Tests how each geometry object kind appends elements. An Add call writes vertices and identity
 * indices and records the element's start in the object's last item. It also widens the caller's
 * max/min bounds unless the fixed flag is true. Cases cover the three segment kinds, block
 * corners, normals, order and winding, triangle normals including degenerate and overflowing ones,
 * UVs on the last triangle, and Add calls of a kind the object does not build. WithOneItem gives
 * each object one item first, since every element is registered to an item.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <iterator>
#include <memory>

#include "scene/ZuBlocks.h"
#include "scene/ZuDHoles.h"
#include "scene/ZuLines.h"
#include "scene/ZuPoints.h"
#include "scene/ZuSurfaces.h"
#include "scene/ZuTriangles.h"

namespace {

// Inverted bounds, so any first position widened into them replaces both. Tests also compare
// against them to show that nothing was widened.
constexpr math::float3 kEmptyMax{-FLT_MAX, -FLT_MAX, -FLT_MAX};
constexpr math::float3 kEmptyMin{FLT_MAX, FLT_MAX, FLT_MAX};
constexpr math::float4 kRed{1, 0, 0, 1};

template <class Object>
std::unique_ptr<Object> WithOneItem() {
  auto object = std::make_unique<Object>();
  object->AddItem(std::make_unique<GeometryItem>());
  return object;
}

std::vector<std::uint32_t> Iota(std::uint32_t n) {
  std::vector<std::uint32_t> v(n);
  for (std::uint32_t i = 0; i < n; ++i) v[i] = i;
  return v;
}

TEST(AddingTest, FirstElementOfEachKindStartsAtZeroWithIdentityIndices) {
  math::float3 max = kEmptyMax, min = kEmptyMin;
  auto points = WithOneItem<ZuPoints>();
  points->AddPoint({1, 2, 3}, kRed, false, max, min);
  auto triangles = WithOneItem<ZuTriangles>();
  triangles->AddTriangle({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, kRed, false, max, min);
  auto blocks = WithOneItem<ZuBlocks>();
  blocks->AddBlock({0, 0, 0}, kRed, false, max, min);

  // Vertices per element: a point 1, a triangle 3, a block 36 (six faces of two triangles of three
  // vertices).
  const std::vector<std::pair<ZuGeometryObject*, std::uint32_t>> cases{
      {points.get(), 1}, {triangles.get(), 3}, {blocks.get(), 36}};
  for (const auto& [object, count] : cases) {
    EXPECT_EQ(object->mIndices, Iota(count)) << object->mKind;
    EXPECT_EQ(object->mItems[0]->elementStarts, (std::vector<std::uint32_t>{0})) << object->mKind;
    EXPECT_EQ(object->mItems[0]->elementCount, 1u);
  }
}

TEST(AddingTest, SegmentsOfEverySegmentKindAppendFreshVertices) {
  std::vector<std::unique_ptr<ZuGeometryObject>> objects;
  objects.push_back(WithOneItem<ZuLines>());
  objects.push_back(WithOneItem<ZuSurfaces>());
  objects.push_back(WithOneItem<ZuDHoles>());
  for (const auto& object : objects) {
    math::float3 max = kEmptyMax, min = kEmptyMin;
    // Each segment appends two fresh vertices even when its first end equals the previous
    // segment's last, so the second segment starts at position 2.
    object->AddSegment({0, 0, 0}, {1, 1, 1}, kRed, false, max, min);
    object->AddSegment({1, 1, 1}, {2, -3, 4}, {0, 1, 0, 1}, false, max, min);
    const auto& v = object->VerticesPC();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[2].position, (math::float3{1, 1, 1}));
    EXPECT_EQ(v[3].colour, (math::float4{0, 1, 0, 1}));
    EXPECT_EQ(object->mIndices, Iota(4));
    EXPECT_EQ(object->mItems[0]->elementStarts, (std::vector<std::uint32_t>{0, 2}));
    // Bounds combine components from different ends: max x 2 and z 4 come from (2, -3, 4), max y 1
    // from (1, 1, 1), and min y -3 again from (2, -3, 4).
    EXPECT_EQ(max, (math::float3{2, 1, 4}));
    EXPECT_EQ(min, (math::float3{0, -3, 0}));
  }
}

TEST(AddingTest, ElementsGoToTheLastItem) {
  math::float3 max = kEmptyMax, min = kEmptyMin;
  ZuLines lines;
  lines.AddItem(std::make_unique<GeometryItem>());
  lines.AddSegment({0, 0, 0}, {1, 0, 0}, kRed, false, max, min);
  auto second = std::make_unique<GeometryItem>();
  // The second item's first index is the current index count, 2, so the later segments at
  // positions 2 and 4 are counted in it and none in the first.
  second->firstIndex = static_cast<std::int32_t>(lines.mIndices.size());
  lines.AddItem(std::move(second));
  lines.AddSegment({0, 0, 0}, {1, 0, 0}, kRed, false, max, min);
  lines.AddSegment({0, 0, 0}, {1, 0, 0}, kRed, false, max, min);
  EXPECT_EQ(lines.mItems[0]->elementStarts, (std::vector<std::uint32_t>{0}));
  EXPECT_EQ(lines.mItems[1]->elementStarts, (std::vector<std::uint32_t>{2, 4}));
}

TEST(AddingTest, FixedBoundsStayEvenWhenEmpty) {
  math::float3 max = kEmptyMax, min = kEmptyMin;
  auto points = WithOneItem<ZuPoints>();
  // With the fixed flag true, vertices are still stored but the bounds are left alone, even while
  // they are still inverted.
  points->AddPoint({1, 2, 3}, kRed, true, max, min);
  auto blocks = WithOneItem<ZuBlocks>();
  blocks->mBlockSize = {2, 2, 2};
  blocks->AddBlock({5, 5, 5}, kRed, true, max, min);
  EXPECT_EQ(max, kEmptyMax);
  EXPECT_EQ(min, kEmptyMin);
  EXPECT_EQ(points->mVertices.size(), 1u);
}

TEST(AddingTest, BlockCornersNormalsAndBounds) {
  math::float3 max = kEmptyMax, min = kEmptyMin;
  auto blocks = WithOneItem<ZuBlocks>();
  // Size (2, 4, 8) gives half extents (1, 2, 4) about the centre. Vertex 0 is the all-minus corner
  // (99, 198, 296) and vertex 8 the all-plus corner (101, 202, 304).
  blocks->mBlockSize = {2, 4, 8};
  blocks->AddBlock({100, 200, 300}, kRed, false, max, min);
  const auto& v = blocks->mVertices;
  ASSERT_EQ(v.size(), 36u);
  EXPECT_EQ(v[0].position, (math::float3{99, 198, 296}));
  EXPECT_EQ(v[8].position, (math::float3{101, 202, 304}));
  EXPECT_EQ(max, (math::float3{101, 202, 304}));
  EXPECT_EQ(min, (math::float3{99, 198, 296}));

  // Face order by outward normal: -z, +y, +x, +z, -x, -y.
  const math::float3 normals[6] = {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}};
  for (std::size_t face = 0; face < 6; ++face) {
    const std::size_t a = face * 6;
    // Two triangles A, B, C and A, C, D.
    EXPECT_EQ(v[a + 3].position, v[a].position) << face;
    EXPECT_EQ(v[a + 4].position, v[a + 2].position) << face;
    for (std::size_t k = 0; k < 6; ++k) {
      const VertexPNC& vertex = v[a + k];
      EXPECT_EQ(vertex.normal, normals[face]);
      EXPECT_EQ(vertex.colour, kRed);
      // Every vertex of the face lies on the face's side of the box.
      const math::float3 offset = vertex.position - math::float3{100, 200, 300};
      // Each vertex's offset along its face normal equals the half extent on that axis, for
      // example 1 on the +x face and 4 on the -z face.
      EXPECT_FLOAT_EQ(math::Dot(offset, normals[face]),
                      std::abs(math::Dot(math::float3{1, 2, 4}, normals[face])));
    }
    // Every face winds the same way: (B - A) x (C - A) points out of the box.
    const math::float3 n = math::Cross(v[a + 1].position - v[a].position, v[a + 2].position - v[a].position);
    // A positive dot product means the corners run counter-clockwise seen from outside.
    EXPECT_GT(math::Dot(n, normals[face]), 0.0f) << face;
  }
}

TEST(AddingTest, BlockFacesEmitTheirCornersInTheirOrder) {
  // Per face the quad A, B, C, D by the signs of the offsets in stored x, y, z.
  const int quads[6][4][3] = {
      {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}},
      {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}},
      {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}},
      {{1, -1, 1}, {1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}},
      {{-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}},
      {{1, -1, -1}, {1, -1, 1}, {-1, -1, 1}, {-1, -1, -1}},
  };
  const int corners[6] = {0, 1, 2, 0, 2, 3};  // triangles (A, B, C) and (A, C, D)
  math::float3 max = kEmptyMax, min = kEmptyMin;
  auto blocks = WithOneItem<ZuBlocks>();
  blocks->mBlockSize = {2, 4, 8};
  blocks->AddBlock({100, 200, 300}, kRed, false, max, min);
  ASSERT_EQ(blocks->mVertices.size(), 36u);
  for (int face = 0; face < 6; ++face) {
    for (int k = 0; k < 6; ++k) {
      // corners maps the face's six vertex slots to quad corners A, B, C, A, C, D.
      const int* signs = quads[face][corners[k]];
      // For example, face 0 slot 2 is corner C with signs (1, 1, -1): (100 + 1, 200 + 2, 300 - 4)
      // = (101, 202, 296).
      const math::float3 expected{100.0f + 1.0f * static_cast<float>(signs[0]),
                                  200.0f + 2.0f * static_cast<float>(signs[1]),
                                  300.0f + 4.0f * static_cast<float>(signs[2])};
      EXPECT_EQ(blocks->mVertices[static_cast<std::size_t>(face * 6 + k)].position, expected)
          << "face " << face + 1 << ", vertex " << k;
    }
  }
}

TEST(AddingTest, BlockOfSizeZeroSitsAtItsCentre) {
  math::float3 max = kEmptyMax, min = kEmptyMin;
  auto blocks = WithOneItem<ZuBlocks>();
  // mBlockSize is left unset, and every corner is expected at the centre, so the default size is
  // zero on every axis.
  blocks->AddBlock({1, 2, 3}, kRed, false, max, min);
  for (const VertexPNC& vertex : blocks->mVertices) EXPECT_EQ(vertex.position, (math::float3{1, 2, 3}));
  EXPECT_EQ(max, (math::float3{1, 2, 3}));
  EXPECT_EQ(min, (math::float3{1, 2, 3}));
}

struct NormalCase {
  math::float3 a, b, c, normal;
};

TEST(AddingTest, TriangleNormals) {
  // First case: edges (1, 0, 0) and (0, 0, 1) cross to (0, -1, 0). The third case's (0, 0, 15) is
  // scaled to unit length. Coincident or collinear corners expect a zero normal.
  const NormalCase cases[] = {
      {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
      {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
      {{0, 0, 0}, {3, 0, 0}, {0, 5, 0}, {0, 0, 1}},
      {{2, 2, 2}, {2, 2, 2}, {2, 2, 2}, {0, 0, 0}},
      {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 0, 0}},
  };
  for (const NormalCase& c : cases) {
    math::float3 max = kEmptyMax, min = kEmptyMin;
    auto triangles = WithOneItem<ZuTriangles>();
    triangles->AddTriangle(c.a, c.b, c.c, kRed, false, max, min);
    ASSERT_EQ(triangles->mVertices.size(), 3u);
    for (const VertexPNCT& vertex : triangles->mVertices) {
      EXPECT_NEAR(vertex.normal.x, c.normal.x, 1e-6f);
      EXPECT_NEAR(vertex.normal.y, c.normal.y, 1e-6f);
      EXPECT_NEAR(vertex.normal.z, c.normal.z, 1e-6f);
      EXPECT_EQ(vertex.texCoord, (math::float2{}));
      EXPECT_EQ(vertex.colour, kRed);
    }
    // Corners are stored in the order given, so vertex 1 holds b.
    EXPECT_EQ(triangles->mVertices[1].position, c.b);
  }
}

TEST(AddingTest, TriangleNormalIsTheCrossProductDividedByItsLength) {
  // Edges whose cross products are (9, 4, 1), (9, 2, 1) and (9, 1, 1): dividing by
  // the length and multiplying by its reciprocal differ in the last bit of x.
  const math::float3 secondCorners[] = {{1, 0, -9}, {1, 0, -9}, {1, 0, -9}};
  const math::float3 thirdCorners[] = {{0, 1, -4}, {0, 1, -2}, {0, 1, -1}};
  for (std::size_t i = 0; i < std::size(secondCorners); ++i) {
    math::float3 max = kEmptyMax, min = kEmptyMin;
    auto triangles = WithOneItem<ZuTriangles>();
    triangles->AddTriangle({0, 0, 0}, secondCorners[i], thirdCorners[i], kRed, false, max, min);
    const math::float3 n = math::Cross(secondCorners[i], thirdCorners[i]);
    const float length = std::sqrt(math::Dot(n, n));
    // Only the exact division of each component by the length is accepted, which the next check
    // distinguishes from multiplying by its reciprocal.
    EXPECT_EQ(triangles->mVertices[0].normal, (math::float3{n.x / length, n.y / length, n.z / length})) << i;
    EXPECT_NE(triangles->mVertices[0].normal.x, n.x * (1.0f / length)) << i;  // the case tells the two apart
  }
}

// With edges of 1e30 the cross product's z term, 1e60, exceeds float range. NaN is expected in the
// normal, not a clamped or zero vector.
TEST(AddingTest, OverflowingTriangleNormalIsNotANumber) {
  math::float3 max = kEmptyMax, min = kEmptyMin;
  auto triangles = WithOneItem<ZuTriangles>();
  triangles->AddTriangle({0, 0, 0}, {1e30f, 0, 0}, {0, 1e30f, 0}, kRed, false, max, min);
  EXPECT_TRUE(std::isnan(triangles->mVertices[0].normal.x));
  EXPECT_TRUE(std::isnan(triangles->mVertices[0].normal.z));
}

TEST(AddingTest, SetLastTriangleUVsTouchesTheLastThreeVertices) {
  math::float3 max = kEmptyMax, min = kEmptyMin;
  auto triangles = WithOneItem<ZuTriangles>();
  triangles->SetLastTriangleUVs({1, 1}, {1, 1}, {1, 1});  // no triangle yet: nothing
  triangles->AddTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, kRed, false, max, min);
  triangles->AddTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, kRed, false, max, min);
  triangles->SetLastTriangleUVs({0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.6f});
  // Only the last three vertices change. The first triangle's vertex 2 keeps its zero texture
  // coordinate.
  EXPECT_EQ(triangles->mVertices[2].texCoord, (math::float2{}));
  EXPECT_EQ(triangles->mVertices[3].texCoord, (math::float2{0.1f, 0.2f}));
  EXPECT_EQ(triangles->mVertices[4].texCoord, (math::float2{0.3f, 0.4f}));
  EXPECT_EQ(triangles->mVertices[5].texCoord, (math::float2{0.5f, 0.6f}));
}

// Each object is called with Add methods of a kind it does not build: blocks get a triangle,
// triangles a block, point and segment, lines a point. None may add vertices, indices or starts,
// or touch the shared bounds.
TEST(AddingTest, AddingToAnotherKindChangesNothing) {
  math::float3 max = kEmptyMax, min = kEmptyMin;
  auto blocks = WithOneItem<ZuBlocks>();
  blocks->AddTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, kRed, false, max, min);
  auto triangles = WithOneItem<ZuTriangles>();
  triangles->AddBlock({0, 0, 0}, kRed, false, max, min);
  triangles->AddPoint({0, 0, 0}, kRed, false, max, min);
  triangles->AddSegment({0, 0, 0}, {1, 1, 1}, kRed, false, max, min);
  auto lines = WithOneItem<ZuLines>();
  lines->AddPoint({0, 0, 0}, kRed, false, max, min);
  for (const ZuGeometryObject* object : {static_cast<ZuGeometryObject*>(blocks.get()),
                                         static_cast<ZuGeometryObject*>(triangles.get()),
                                         static_cast<ZuGeometryObject*>(lines.get())}) {
    EXPECT_TRUE(object->mIndices.empty());
    EXPECT_TRUE(object->mItems[0]->elementStarts.empty());
  }
  EXPECT_TRUE(blocks->mVertices.empty());
  EXPECT_TRUE(triangles->mVertices.empty());
  EXPECT_EQ(max, kEmptyMax);
  EXPECT_EQ(min, kEmptyMin);
}

}  // namespace
