// Deleting one element of an object that follows the identity rule.
#include <gtest/gtest.h>

#include "EditingTestSupport.h"
#include "scene/ZuBlocks.h"
#include "scene/ZuDHoles.h"
#include "scene/ZuLines.h"
#include "scene/ZuPoints.h"
#include "scene/ZuSurfaces.h"
#include "scene/ZuTriangles.h"

namespace editing_test {
namespace {

using Starts = std::vector<std::uint32_t>;

// The three kinds that delete segments, each built with the same items so that one expectation
// covers them all.
std::vector<std::unique_ptr<ZuGeometryObject>> SegmentObjects(const std::vector<int>& elementsPerItem) {
  std::vector<std::unique_ptr<ZuGeometryObject>> objects;
  objects.push_back(WithItems<ZuLines>(elementsPerItem));
  objects.push_back(WithItems<ZuSurfaces>(elementsPerItem));
  objects.push_back(WithItems<ZuDHoles>(elementsPerItem));
  return objects;
}

TEST(DeleteElementTest, TheMiddleOfThreeSegmentsLeavesTheOuterTwo) {
  for (const auto& object : SegmentObjects({3})) {
    int counter = 5;
    // One item of three segments with starts 0, 2 and 4: picking start 2 leaves the vertices of
    // elements 0 and 2, renumbered 0 to 3 with starts 0 and 2; the counter holds while the item
    // survives.
    object->DeleteSegment(Pick(0, 2), counter);
    SCOPED_TRACE(object->mKind);
    EXPECT_EQ(ElementOfEachVertex(object->VerticesPC()), (std::vector<int>{0, 0, 2, 2}));
    EXPECT_EQ(object->mIndices, Iota(4));
    EXPECT_EQ(object->mItems[0]->elementStarts, (Starts{0, 2}));
    EXPECT_EQ(object->mItems[0]->elementCount, 2u);
    EXPECT_EQ(counter, 5);
  }
}

TEST(DeleteElementTest, APickThatIsNoStartOfItsItemChangesNothing) {
  // Each pick misses: 1 is inside a segment, 6 past the end, 4 belongs to item 1 not item 0, 2
  // belongs to item 0 not item 1, and there is no item 7.
  for (const PickRecord& pick : {Pick(0, 1), Pick(0, 6), Pick(0, 4), Pick(1, 2), Pick(7, 0)}) {
    // Starts 0 and 2 in item 0, 4 in item 1.
    auto lines = WithItems<ZuLines>({2, 1});
    int counter = 2;
    lines->DeleteSegment(pick, counter);
    SCOPED_TRACE(::testing::Message() << "item " << pick.itemIndex << ", element " << pick.element);
    EXPECT_EQ(lines->mVertices.size(), 6u);
    EXPECT_EQ(lines->mItems[0]->elementStarts, (Starts{0, 2}));
    EXPECT_EQ(lines->mItems[1]->elementStarts, (Starts{4}));
    EXPECT_EQ(counter, 2);
  }
}

TEST(DeleteElementTest, TheOnlyElementOfTheSecondItemRemovesThatItem) {
  for (const auto& object : SegmentObjects({2, 1})) {
    SCOPED_TRACE(object->mKind);
    int counter = 2;
    // Item 1 holds one segment at start 4; deleting it removes the whole item and drops the
    // counter by one, while item 0 keeps its name, starts and first index.
    object->DeleteSegment(Pick(1, 4), counter);
    EXPECT_EQ(counter, 1);
    ASSERT_EQ(object->mItemCount, 1u);
    ASSERT_EQ(object->mItems.size(), 1u);
    EXPECT_EQ(object->mItems[0]->name, "item 0");
    EXPECT_EQ(object->mItems[0]->elementStarts, (Starts{0, 2}));
    EXPECT_EQ(object->mItems[0]->firstIndex, 0);
    EXPECT_EQ(object->mIndices, Iota(4));
  }
}

TEST(DeleteElementTest, ATriangleBeforeALaterItemMovesItsStartsDownByThree) {
  auto triangles = WithItems<ZuTriangles>({2, 2});  // starts 0, 3 and 6, 9
  int counter = 2;
  // Removing three vertices from item 0 moves item 1 down by three: its starts 6 and 9 become 3
  // and 6, and its first index is 3.
  triangles->DeleteTriangle(Pick(0, 0), counter);
  EXPECT_EQ(counter, 2);
  EXPECT_EQ(ElementOfEachVertex(triangles->mVertices), (std::vector<int>{1, 1, 1, 2, 2, 2, 3, 3, 3}));
  EXPECT_EQ(triangles->mIndices, Iota(9));
  EXPECT_EQ(triangles->mItems[0]->elementStarts, (Starts{0}));
  EXPECT_EQ(triangles->mItems[0]->firstIndex, 0);
  EXPECT_EQ(triangles->mItems[1]->elementStarts, (Starts{3, 6}));
  EXPECT_EQ(triangles->mItems[1]->firstIndex, 3);
  EXPECT_EQ(triangles->mItems[1]->elementCount, 2u);
}

TEST(DeleteElementTest, ASmoothedObjectKeepsVertexAndBackupPaired) {
  auto triangles = WithItems<ZuTriangles>({3});
  triangles->mSmoothed = true;
  for (const VertexPNCT& v : triangles->mVertices) {
    // Each backup copies its vertex's x and y, so any misalignment after the delete shows.
    triangles->mNormalBackup.push_back({v.position.x, v.position.y, 7});  // tagged like its vertex
  }
  int counter = 1;
  // Start 3 is the middle triangle; vertices and backups must lose the same three entries.
  triangles->DeleteTriangle(Pick(0, 3), counter);
  ASSERT_EQ(triangles->mVertices.size(), 6u);
  ASSERT_EQ(triangles->mNormalBackup.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(triangles->mNormalBackup[i].x, triangles->mVertices[i].position.x) << i;
    EXPECT_EQ(triangles->mNormalBackup[i].y, triangles->mVertices[i].position.y) << i;
  }
}

TEST(DeleteElementTest, AnUnsmoothedObjectKeepsItsBackupAsItIs) {
  auto triangles = WithItems<ZuTriangles>({2});
  // A single backup entry that pairs with none of the six vertices: without smoothing the backup
  // must not be touched.
  triangles->mNormalBackup = {{1, 1, 1}};
  int counter = 1;
  triangles->DeleteTriangle(Pick(0, 0), counter);
  EXPECT_EQ(triangles->mVertices.size(), 3u);
  EXPECT_EQ(triangles->mNormalBackup.size(), 1u);
}

TEST(DeleteElementTest, ThePointInTheMiddleGoes) {
  auto points = WithItems<ZuPoints>({3});
  int counter = 1;
  // Start 1 is the middle of three points; the last point's start moves from 2 to 1.
  points->DeletePoint(Pick(0, 1), counter);
  EXPECT_EQ(ElementOfEachVertex(points->mVertices), (std::vector<int>{0, 2}));
  EXPECT_EQ(points->mItems[0]->elementStarts, (Starts{0, 1}));
  EXPECT_EQ(points->mIndices, Iota(2));
}

TEST(DeleteElementTest, TheLastElementOfTheOnlyItemLeavesAnObjectWithoutItems) {
  auto triangles = WithItems<ZuTriangles>({1});
  int counter = 1;
  // Removing the only element of the only item drops the counter to zero and leaves no items,
  // vertices or indices.
  triangles->DeleteTriangle(Pick(0, 0), counter);
  EXPECT_EQ(counter, 0);
  EXPECT_EQ(triangles->mItemCount, 0u);
  EXPECT_TRUE(triangles->mVertices.empty());
  EXPECT_TRUE(triangles->mIndices.empty());
}

TEST(DeleteElementTest, KindsWithoutTheOperationKeepTheirElements) {
  auto lines = WithItems<ZuLines>({1});
  auto points = WithItems<ZuPoints>({1});
  ZuBlocks blocks;
  // Each call asks a kind for an operation it does not offer; the counter stays 3 and no element
  // goes.
  int counter = 3;
  lines->DeleteTriangle(Pick(0, 0), counter);
  lines->DeletePoint(Pick(0, 0), counter);
  points->DeleteSegment(Pick(0, 0), counter);
  blocks.DeletePoint(Pick(0, 0), counter);
  EXPECT_EQ(lines->mVertices.size(), 2u);
  EXPECT_EQ(points->mVertices.size(), 1u);
  EXPECT_EQ(counter, 3);
}

TEST(DeleteElementTest, AStartWhoseVerticesAreMissingChangesNothing) {
  auto lines = WithItems<ZuLines>({1});
  // The item claims start 2, but the object has only vertices 0 and 1, so the delete must refuse
  // rather than remove.
  lines->mItems[0]->AddElementStart(2);  // registered, but no vertices behind it
  int counter = 1;
  lines->DeleteSegment(Pick(0, 2), counter);
  EXPECT_EQ(lines->mVertices.size(), 2u);
  EXPECT_EQ(lines->mItems[0]->elementStarts, (Starts{0, 2}));
}

}  // namespace
}  // namespace editing_test
