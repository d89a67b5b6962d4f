/*
 * Checks how Model keeps its bounds. A new model holds inverted bounds, and Add calls on its
 * objects widen them unless told the bounds are fixed. RecomputeBounds rereads the bounds from
 * every object. UpdateCentreAndExtent folds them into a caller's running bounds and sets centre
 * and half extent. Every expected value agrees with centre = (max + min) / 2 and halfExtent = (max
 * - min) / 2 per axis. Object removal and Reset are checked last.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>

#include "scene/Model.h"
#include "scene/ZuBlocks.h"
#include "scene/ZuLines.h"
#include "scene/ZuPoints.h"
#include "scene/ZuTriangles.h"

namespace {

// Inverted bounds: any finite coordinate lies above kEmptyMax and below kEmptyMin, so the first
// point added replaces both.
constexpr math::float3 kEmptyMax{-FLT_MAX, -FLT_MAX, -FLT_MAX};
constexpr math::float3 kEmptyMin{FLT_MAX, FLT_MAX, FLT_MAX};

// Builds an object holding one empty GeometryItem, the state each test here gives an object before
// adding geometry to it.
template <class Object>
std::unique_ptr<Object> WithOneItem() {
  auto object = std::make_unique<Object>();
  object->AddItem(std::make_unique<GeometryItem>());
  return object;
}

TEST(ModelTest, NewModelIsEmpty) {
  const Model model;
  EXPECT_EQ(model.objectCount, 0u);
  EXPECT_TRUE(model.objects.empty());
  EXPECT_FALSE(model.boundsFixed);
  EXPECT_EQ(model.boundsMin, kEmptyMin);
  EXPECT_EQ(model.boundsMax, kEmptyMax);
  EXPECT_EQ(model.centre, (math::float3{}));
  EXPECT_EQ(model.halfExtent, (math::float3{}));
}

// Neither inverted model bound widens the running ones. The centre is (-FLT_MAX + FLT_MAX) / 2 =
// 0, while -FLT_MAX - FLT_MAX overflows to minus infinity before halving, which gives the expected
// half extent.
TEST(ModelTest, UpdateOnAnEmptyModelKeepsTheRunningBounds) {
  Model model;
  math::float3 runningMax{5, 5, 5}, runningMin{-5, -5, -5};
  model.UpdateCentreAndExtent(runningMax, runningMin);
  EXPECT_EQ(runningMax, (math::float3{5, 5, 5}));
  EXPECT_EQ(runningMin, (math::float3{-5, -5, -5}));
  EXPECT_EQ(model.centre, (math::float3{}));
  const float minusInfinity = -std::numeric_limits<float>::infinity();
  EXPECT_EQ(model.halfExtent, (math::float3{minusInfinity, minusInfinity, minusInfinity}));
}

TEST(ModelTest, OneVertexGivesItsPositionAndNoExtent) {
  Model model;
  auto points = WithOneItem<ZuPoints>();
  // A new model's boundsFixed is false, so this point widens the model's inverted bounds to
  // exactly {1, 2, 3} on both sides.
  points->AddPoint({1, 2, 3}, {1, 1, 1, 1}, model.boundsFixed, model.boundsMax, model.boundsMin);
  model.AddObject(std::move(points));
  math::float3 runningMax = kEmptyMax, runningMin = kEmptyMin;
  model.UpdateCentreAndExtent(runningMax, runningMin);
  EXPECT_EQ(model.centre, (math::float3{1, 2, 3}));
  EXPECT_EQ(model.halfExtent, (math::float3{}));
  EXPECT_EQ(runningMax, (math::float3{1, 2, 3}));
  EXPECT_EQ(runningMin, (math::float3{1, 2, 3}));
}

// On x, running max 5 against model max 7 takes 7, while y and z keep 5, and every model min of -1
// lies inside -5. Centre x is (7 + -1) / 2 = 3 and half extent x is (7 - -1) / 2 = 4.
TEST(ModelTest, RunningBoundsTakeOnlyWhatWidensThem) {
  Model model;
  model.boundsMin = {-1, -1, -1};
  model.boundsMax = {7, 0, 2};
  math::float3 runningMax{5, 5, 5}, runningMin{-5, -5, -5};
  model.UpdateCentreAndExtent(runningMax, runningMin);
  EXPECT_EQ(runningMax, (math::float3{7, 5, 5}));
  EXPECT_EQ(runningMin, (math::float3{-5, -5, -5}));
  EXPECT_EQ(model.centre, (math::float3{3, -0.5f, 0.5f}));
  EXPECT_EQ(model.halfExtent, (math::float3{4, 0.5f, 1.5f}));
}

// Every comparison with NaN is false, so x and z keep the running zeros while y widens to -1 and
// 1.
TEST(ModelTest, NotANumberInTheModelBoundsLeavesTheRunningBounds) {
  Model model;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  model.boundsMin = {nan, -1, nan};
  model.boundsMax = {nan, 1, nan};
  math::float3 runningMax{0, 0, 0}, runningMin{0, 0, 0};
  model.UpdateCentreAndExtent(runningMax, runningMin);
  EXPECT_EQ(runningMax, (math::float3{0, 1, 0}));
  EXPECT_EQ(runningMin, (math::float3{0, -1, 0}));
}

TEST(ModelTest, RecomputeBoundsReadsEveryFormatAndNeverShrinks) {
  Model model;
  auto triangles = WithOneItem<ZuTriangles>();
  triangles->AddTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1, 1}, true, model.boundsMax, model.boundsMin);
  auto blocks = WithOneItem<ZuBlocks>();
  blocks->mBlockSize = {2, 2, 2};
  blocks->AddBlock({10, 10, 10}, {1, 1, 1, 1}, true, model.boundsMax, model.boundsMin);
  auto lines = WithOneItem<ZuLines>();
  lines->AddSegment({-4, 0, 0}, {0, 0, -6}, {1, 1, 1, 1}, true, model.boundsMax, model.boundsMin);
  model.AddObject(std::move(triangles));
  model.AddObject(std::move(blocks));
  model.AddObject(std::move(lines));
  EXPECT_EQ(model.boundsMax, kEmptyMax);  // added with fixed bounds

  // The block at 10 with size 2 reaches 11, half its size past its position. The minima come from
  // the line end points and the triangle.
  model.RecomputeBounds();
  EXPECT_EQ(model.boundsMin, (math::float3{-4, 0, -6}));
  EXPECT_EQ(model.boundsMax, (math::float3{11, 11, 11}));

  model.RemoveObject(1);  // the blocks
  EXPECT_EQ(model.objectCount, 2u);
  // With the blocks gone nothing reaches 11, yet the maximum stays, because RecomputeBounds only
  // widens the current bounds.
  model.RecomputeBounds();
  EXPECT_EQ(model.boundsMax, (math::float3{11, 11, 11}));
}

TEST(ModelTest, RemoveObjectsThenReset) {
  Model model;
  model.AddObject(std::make_unique<ZuLines>());
  model.AddObject(std::make_unique<ZuPoints>());
  model.AddObject(std::make_unique<ZuTriangles>());
  EXPECT_EQ(model.objectCount, 3u);
  // Removal keeps the order of the rest: dropping index 1, the points, leaves lines then
  // triangles.
  model.RemoveObject(1);
  ASSERT_EQ(model.objectCount, 2u);
  EXPECT_EQ(model.objects[0]->mKind, KindLines);
  EXPECT_EQ(model.objects[1]->mKind, KindTriangles);
  model.RemoveObject(0);
  model.RemoveObject(0);
  EXPECT_EQ(model.objectCount, 0u);
  EXPECT_TRUE(model.objects.empty());

  model.boundsFixed = true;
  model.boundsMin = {-1, -1, -1};
  model.boundsMax = {1, 1, 1};
  model.centre = {3, 3, 3};
  model.halfExtent = {1, 1, 1};
  // Reset is expected to restore the inverted bounds and zero centre and extent but keep
  // boundsFixed as it was.
  model.Reset();
  EXPECT_EQ(model.boundsMin, kEmptyMin);
  EXPECT_EQ(model.boundsMax, kEmptyMax);
  EXPECT_EQ(model.centre, (math::float3{}));
  EXPECT_EQ(model.halfExtent, (math::float3{}));
  EXPECT_TRUE(model.boundsFixed);
  EXPECT_EQ(model.objectCount, 0u);
}

}  // namespace
