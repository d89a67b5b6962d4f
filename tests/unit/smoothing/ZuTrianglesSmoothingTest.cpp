/*
 * Tests how ZuTriangles keeps its normal backup, using a one-triangle object built fresh by the
 * fixture for each test. BeginSmoothing copies the flat normals into mNormalBackup only the first
 * time. SetSmoothedNormal changes only the shown normal, and SwapNormals exchanges the shown
 * normals with the backup. KeepNormal copies the shown normal into the backup, and Clear drops the
 * backup. A last test checks that a ZuLines object stays unsmoothed through the same calls.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <vector>

#include "scene/ZuLines.h"
#include "scene/ZuTriangles.h"

namespace {

using math::float3;

class ZuTrianglesSmoothingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    object.AddItem(std::make_unique<GeometryItem>());
    float3 max{-FLT_MAX, -FLT_MAX, -FLT_MAX}, min{FLT_MAX, FLT_MAX, FLT_MAX};
    object.AddTriangle({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 1, 1, 1}, false, max, min);
    // All three corners of the triangle get the same flat normal, as the backup check below
    // expects, so vertex 0 stands for all of them.
    flat = object.mVertices[0].normal;
  }
  ZuTriangles object;
  float3 flat;
};

TEST_F(ZuTrianglesSmoothingTest, BackupIsTakenOnceAndSwapsExchangeBothWays) {
  EXPECT_FALSE(object.IsSmoothed());
  object.BeginSmoothing();
  EXPECT_TRUE(object.IsSmoothed());
  EXPECT_EQ(object.mNormalBackup, (std::vector<float3>{flat, flat, flat}));

  const float3 mean{0.5f, 0.5f, 0.0f};
  object.SetSmoothedNormal(1, mean);
  EXPECT_EQ(object.mVertices[1].normal, mean);
  EXPECT_EQ(object.mNormalBackup[1], flat);
  // A second begin keeps the backup of the flat normals.
  object.BeginSmoothing();
  EXPECT_EQ(object.mNormalBackup[1], flat);

  // The exchange works per vertex: after it the backup holds the mean that was shown, and a second
  // swap brings the mean back.
  object.SwapNormals();
  EXPECT_EQ(object.mVertices[1].normal, flat);
  EXPECT_EQ(object.mNormalBackup[1], mean);
  object.SwapNormals();
  EXPECT_EQ(object.mVertices[1].normal, mean);
  EXPECT_EQ(object.mNormalBackup[1], flat);
}

TEST_F(ZuTrianglesSmoothingTest, KeepNormalStoresTheShownNormal) {
  object.BeginSmoothing();
  object.mVertices[2].normal = {0, 1, 0};
  object.KeepNormal(2);
  EXPECT_EQ(object.mNormalBackup[2], (float3{0, 1, 0}));
}

TEST_F(ZuTrianglesSmoothingTest, VertexNumbersOutsideTheArrayChangeNothing) {
  object.BeginSmoothing();
  // Index 3 is one past the last vertex and 4'000'000'000 is far beyond it; neither call may grow
  // either array.
  object.SetSmoothedNormal(3, {9, 9, 9});
  object.KeepNormal(4'000'000'000u);
  EXPECT_EQ(object.mNormalBackup.size(), 3u);
  EXPECT_EQ(object.mVertices.size(), 3u);
}

TEST_F(ZuTrianglesSmoothingTest, ClearEndsTheSmoothing) {
  object.BeginSmoothing();
  object.Clear();
  EXPECT_FALSE(object.IsSmoothed());
  EXPECT_TRUE(object.mNormalBackup.empty());
}

TEST(ZuTrianglesSmoothingOfTheBaseTest, OtherKindsIgnoreTheSmoothingOperations) {
  ZuLines lines;
  // Lines are another kind of object, so begin and swap must leave it unsmoothed.
  lines.BeginSmoothing();
  lines.SwapNormals();
  EXPECT_FALSE(lines.IsSmoothed());
}

}  // namespace
