// Deleting and recolouring elements of imported meshes, whose elements share
// vertices: the pick's element is an element start (an index position).
#include <gtest/gtest.h>

#include "EditingTestSupport.h"
#include "scene/ZuPoints.h"
#include "scene/ZuTriangles.h"

namespace editing_test {
namespace {

using Indices = std::vector<std::uint32_t>;
// Opaque and unlike kYellow, so a recoloured corner is told apart from the rest.
constexpr math::float4 kBlue{0, 0, 1, 1};

// Item 0: the quad 0-1-2-3 as triangles (0, 1, 2) and (0, 2, 3); item 1: the
// triangle (2, 3, 4). Every vertex but 1 and 4 is shared.
std::unique_ptr<ZuTriangles> SharedMesh() {
  auto mesh = std::make_unique<ZuTriangles>();
  const std::vector<math::float3> corners{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 2, 0}};
  // Each corner gets the same normal, the yellow colour and a last field taken from its x and y.
  for (const math::float3& p : corners) mesh->mVertices.push_back({p, {0, 0, -1}, kYellow, {p.x, p.y}});
  mesh->mIndices = {0, 1, 2, 0, 2, 3, 2, 3, 4};
  auto quad = std::make_unique<GeometryItem>();
  quad->elementStarts = {0, 3};
  quad->elementCount = 2;
  mesh->AddItem(std::move(quad));
  auto single = std::make_unique<GeometryItem>();
  // Item 1's only triangle begins at index position 6, after the quad's six indices.
  single->firstIndex = 6;
  single->elementStarts = {6};
  single->elementCount = 1;
  mesh->AddItem(std::move(single));
  return mesh;
}

// The colour of each corner of the triangle at the index position.
std::vector<math::float4> CornerColours(const ZuTriangles& mesh, std::uint32_t start) {
  std::vector<math::float4> colours;
  // at() throws on a bad index, so a wrong corner fails the test instead of reading past the
  // arrays.
  for (std::uint32_t k = 0; k < 3; ++k) colours.push_back(mesh.mVertices.at(mesh.mIndices.at(start + k)).colour);
  return colours;
}

std::vector<math::float3> CornerPositions(const ZuTriangles& mesh, std::uint32_t start) {
  std::vector<math::float3> positions;
  for (std::uint32_t k = 0; k < 3; ++k) positions.push_back(mesh.mVertices.at(mesh.mIndices.at(start + k)).position);
  return positions;
}

TEST(SharedVertexMeshTest, DeletingRemovesTheIndicesAndKeepsTheSharedVertices) {
  auto mesh = SharedMesh();
  int counter = 2;
  // Deleting the triangle at position 3 takes out indices 3..5. Vertices 0, 2 and 3 are still used
  // by other triangles, so all five vertices stay. Item 1's start and firstIndex move from 6 to 3.
  // The counter stays 2 because item 0 keeps a triangle.
  mesh->DeleteTriangle(Pick(0, 3), counter);
  EXPECT_EQ(mesh->mIndices, (Indices{0, 1, 2, 2, 3, 4}));
  EXPECT_EQ(mesh->mVertices.size(), 5u);
  EXPECT_EQ(mesh->mItems[0]->elementStarts, (Indices{0}));
  EXPECT_EQ(mesh->mItems[1]->elementStarts, (Indices{3}));
  EXPECT_EQ(mesh->mItems[1]->firstIndex, 3);
  EXPECT_EQ(counter, 2);
}

TEST(SharedVertexMeshTest, DeletingTheOnlyTriangleOfAnItemRemovesTheItem) {
  auto mesh = SharedMesh();
  mesh->mSmoothed = true;
  mesh->mNormalBackup.assign(5, {0, 0, -1});
  int counter = 2;
  // Item 1 loses its last triangle, so the item goes and the counter drops from 2 to 1. The normal
  // backup of a smoothed mesh must stay one per vertex.
  mesh->DeleteTriangle(Pick(1, 6), counter);
  EXPECT_EQ(counter, 1);
  ASSERT_EQ(mesh->mItemCount, 1u);
  EXPECT_EQ(mesh->mIndices, (Indices{0, 1, 2, 0, 2, 3}));
  EXPECT_EQ(mesh->mNormalBackup.size(), mesh->mVertices.size()) << "no vertex was erased";
}

TEST(SharedVertexMeshTest, RecolouringGivesTheTriangleVerticesOfItsOwn) {
  auto mesh = SharedMesh();
  // All of (0, 2, 3) is shared, so three copies are appended (5 + 3 = 8 vertices) and indices 3..5
  // point at them. Their positions stay the same and the index count stays 9.
  mesh->SetElementColour(Pick(0, 3), kBlue);
  EXPECT_EQ(CornerColours(*mesh, 3), (std::vector<math::float4>{kBlue, kBlue, kBlue}));
  EXPECT_EQ(CornerColours(*mesh, 0), (std::vector<math::float4>{kYellow, kYellow, kYellow}));
  EXPECT_EQ(CornerColours(*mesh, 6), (std::vector<math::float4>{kYellow, kYellow, kYellow}));
  EXPECT_EQ(CornerPositions(*mesh, 3), (std::vector<math::float3>{{0, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
  EXPECT_EQ(mesh->mVertices.size(), 8u);
  EXPECT_EQ(mesh->mIndices.size(), 9u);
}

TEST(SharedVertexMeshTest, AVertexUsedByNoOtherTriangleIsRecolouredInPlace) {
  auto mesh = SharedMesh();
  mesh->mSmoothed = true;
  for (std::size_t v = 0; v < mesh->mVertices.size(); ++v) {
    // Each backup's x holds its vertex's number, so a copy shows which vertex its backup came
    // from.
    mesh->mNormalBackup.push_back({static_cast<float>(v), 0, 0});
  }
  // Of (2, 3, 4), only 2 and 3 are shared. They get two copies (5 + 2 = 7), while vertex 4 is
  // recoloured where it is, and the backup grows in step.
  mesh->SetElementColour(Pick(1, 6), kBlue);
  EXPECT_EQ(CornerColours(*mesh, 6), (std::vector<math::float4>{kBlue, kBlue, kBlue}));
  EXPECT_EQ(CornerColours(*mesh, 3), (std::vector<math::float4>{kYellow, kYellow, kYellow}));
  EXPECT_EQ(mesh->mIndices[8], 4u) << "vertex 4 belongs to this triangle only";
  ASSERT_EQ(mesh->mVertices.size(), 7u);
  ASSERT_EQ(mesh->mNormalBackup.size(), 7u);
  EXPECT_EQ(mesh->mNormalBackup[mesh->mIndices[6]].x, 2.0f) << "the copy of vertex 2 keeps its backup";
  EXPECT_EQ(mesh->mNormalBackup[mesh->mIndices[7]].x, 3.0f);
}

TEST(SharedVertexMeshTest, NothingOutsideTheArraysIsTouched) {
  auto mesh = SharedMesh();
  // The quad's own indices stay in range.
  mesh->mIndices[7] = 99;                   // a corner past the vertices
  mesh->mItems[1]->AddElementStart(9);      // a start past the indices
  mesh->SetElementColour(Pick(1, 6), kBlue);
  EXPECT_EQ(mesh->mVertices.at(mesh->mIndices[6]).colour, kBlue);
  EXPECT_EQ(mesh->mIndices[7], 99u);
  EXPECT_EQ(mesh->mVertices.at(4).colour, kBlue);

  const std::size_t vertices = mesh->mVertices.size();
  int counter = 2;
  // A pick at the start of 9, which is past the nine indices, makes both calls change nothing.
  mesh->SetElementColour(Pick(1, 9), kBlue);
  mesh->DeleteTriangle(Pick(1, 9), counter);
  EXPECT_EQ(mesh->mIndices.size(), 9u);
  EXPECT_EQ(mesh->mVertices.size(), vertices);
  // Deleting the triangle at 6 removes indices 6..8, including the 99.
  mesh->DeleteTriangle(Pick(1, 6), counter);
  EXPECT_EQ(mesh->mIndices, (Indices{0, 1, 2, 0, 2, 3}));
}

TEST(SharedVertexMeshTest, ImportedPointsLoseTheirIndexPosition) {
  ZuPoints points;
  points.mVertices = {{{0, 0, 0}, kYellow}, {{1, 0, 0}, kYellow}, {{2, 0, 0}, kYellow}};
  points.mIndices = {2, 0, 1};
  auto item = std::make_unique<GeometryItem>();
  item->elementStarts = {0, 1, 2};
  item->elementCount = 3;
  points.AddItem(std::move(item));
  int counter = 1;
  // The pick removes index position 1 (vertex 0). Later starts move down by one to {0, 1}, and
  // vertex 0 stays although no index uses it.
  points.DeletePoint(Pick(0, 1), counter);
  EXPECT_EQ(points.mIndices, (Indices{2, 1}));
  EXPECT_EQ(points.mItems[0]->elementStarts, (Indices{0, 1}));
  EXPECT_EQ(points.mVertices.size(), 3u);
}

}  // namespace
}  // namespace editing_test
