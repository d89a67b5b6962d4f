// The hover picks over models of objects built in memory, looking down the z axis.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <chrono>
#include <limits>
#include <list>
#include <new>
#include <thread>

#include "scene/ZuBlocks.h"
#include "scene/ZuLines.h"
#include "scene/ZuPoints.h"
#include "scene/ZuTriangles.h"
#include "viewer/ScenePickWorkers.h"
#include "viewer/ScenePicks.h"
#include "tests/support/memory/NoRoomForThreads.h"

namespace {

// Every element is built with this one colour.
constexpr math::float4 kGrey{0.5f, 0.5f, 0.5f, 1};
// Rays travel toward +z, so from z = −50 they meet z = 10 before z = 20.
constexpr math::float3 kDown{0, 0, 1};
using Triangle = std::array<math::float3, 3>;
using Segment = std::array<math::float3, 2>;

// Starts a new item at the current end of the object's index list, so elements added afterwards
// belong to it; it must be called before its item's elements are added.
void AddNamedItem(ZuGeometryObject& object, const std::string& name) {
  auto item = std::make_unique<GeometryItem>();
  item->firstIndex = static_cast<std::int32_t>(object.mIndices.size());
  item->name = name;
  object.AddItem(std::move(item));
}

class SceneBuilder {
 public:
  // Models are held by unique_ptr, so the returned reference stays valid while more models are
  // added.
  Model& NewModel() { return *models.emplace_back(std::make_unique<Model>()); }

  // One item per list of triangles.
  ZuGeometryObject& Triangles(Model& model, const std::vector<std::vector<Triangle>>& items) {
    auto object = std::make_unique<ZuTriangles>();
    for (std::size_t i = 0; i < items.size(); ++i) {
      AddNamedItem(*object, "t" + std::to_string(i));
      // AddTriangle also grows the model's boundsMax and boundsMin, which Finish turns into the
      // box each pick tests first.
      for (const Triangle& t : items[i]) object->AddTriangle(t[0], t[1], t[2], kGrey, false, model.boundsMax, model.boundsMin);
    }
    return Add(model, std::move(object));
  }
  ZuGeometryObject& Lines(Model& model, const std::vector<std::vector<Segment>>& items) {
    auto object = std::make_unique<ZuLines>();
    for (std::size_t i = 0; i < items.size(); ++i) {
      AddNamedItem(*object, "l" + std::to_string(i));
      for (const Segment& s : items[i]) object->AddSegment(s[0], s[1], kGrey, false, model.boundsMax, model.boundsMin);
    }
    return Add(model, std::move(object));
  }
  ZuGeometryObject& Add(Model& model, std::unique_ptr<ZuGeometryObject> object) {
    // The reference is taken before the move, after which object is empty.
    ZuGeometryObject& added = *object;
    model.AddObject(std::move(object));
    return added;
  }
  // Centre and extent of every model's box, as loading leaves them.
  void Finish() {
    // Must run after every object is added and before any pick, since the picks test each model's
    // centre and extent and nothing else here sets them.
    for (const auto& model : models) model->UpdateCentreAndExtent(sceneMax, sceneMin);
  }

  ModelList models;
  // Starting at the opposite extremes lets the first bounds seen replace them.
  math::float3 sceneMax{-FLT_MAX, -FLT_MAX, -FLT_MAX};
  math::float3 sceneMin{FLT_MAX, FLT_MAX, FLT_MAX};
};

// A triangle around (x, y) at depth z.
Triangle TriangleAt(float x, float y, float z) { return {{{x - 1, y - 1, z}, {x + 1, y - 1, z}, {x, y + 1, z}}}; }

TEST(ScenePicks, ARayOnAKnownTrianglePicksItsElementAndItemAndAMissPicksNothing) {
  SceneBuilder scene;
  Model& model = scene.NewModel();
  // The lines are object 0, so the triangles are object 1: item 0 holds one triangle, item 1 two.
  scene.Lines(model, {{Segment{{{-5, -5, 0}, {5, -5, 0}}}}});
  scene.Triangles(model, {{TriangleAt(0, 0, 10)}, {TriangleAt(3, 0, 10), TriangleAt(6, 0, 10)}});
  scene.Finish();

  // The ray at x = 6 meets item 1's second triangle; its element is the index position of its
  // first corner, 6, after item 0's triangle at 0 and item 1's first at 3.
  const PickRecord hit = PickTriangleAlong(scene.models, {6, 0, -50}, kDown);
  EXPECT_EQ(hit, (PickRecord{0, 1, 1, 6, KindTriangles, PickTriangle}));
  EXPECT_EQ(PickTriangleAlong(scene.models, {0, 0, -50}, kDown), (PickRecord{0, 1, 0, 0, KindTriangles, PickTriangle}));
  // x = 20 is beyond every triangle, each reaching only one unit either side of its x.
  EXPECT_EQ(PickTriangleAlong(scene.models, {20, 0, -50}, kDown), PickRecord{});
  // A triangle behind the origin is not met.
  EXPECT_EQ(PickTriangleAlong(scene.models, {0, 0, 50}, kDown), PickRecord{});
  // No direction, no pick.
  EXPECT_EQ(PickTriangleAlong(scene.models, {0, 0, -50}, {0, 0, 0}), PickRecord{});
}

TEST(ScenePicks, TheNearestOfOverlappingTrianglesWinsAndTiesStayWithTheFirst) {
  SceneBuilder scene;
  Model& far = scene.NewModel();
  scene.Triangles(far, {{TriangleAt(0, 0, 20)}});
  Model& near = scene.NewModel();
  // Model 1's item 1 holds two identical triangles at z = 10, nearest from below, at index
  // positions 3 and 6.
  scene.Triangles(near, {{TriangleAt(0, 0, 30)}, {TriangleAt(0, 0, 10), TriangleAt(0, 0, 10)}});
  scene.Finish();
  // The tie goes to position 3, the earlier.
  EXPECT_EQ(PickTriangleAlong(scene.models, {0, 0, -50}, kDown), (PickRecord{1, 0, 1, 3, KindTriangles, PickTriangle}));
  // Seen from the other side the far one is nearest.
  EXPECT_EQ(PickTriangleAlong(scene.models, {0, 0, 50}, {0, 0, -1}), (PickRecord{1, 0, 0, 0, KindTriangles, PickTriangle}));
}

TEST(ScenePicks, HiddenItemsAreSkippedTransparentOnesAreNot) {
  SceneBuilder scene;
  Model& model = scene.NewModel();
  ZuGeometryObject& triangles = scene.Triangles(model, {{TriangleAt(0, 0, 10)}, {TriangleAt(0, 0, 20)}});
  scene.Finish();
  // Hiding item 0, the nearer at z = 10, leaves item 1 at z = 20.
  triangles.mItems[0]->visible = false;
  EXPECT_EQ(PickTriangleAlong(scene.models, {0, 0, -50}, kDown).itemIndex, 1u);
  triangles.mItems[1]->transparent = true;
  // A transparent item stays pickable; only visible = false removes one.
  EXPECT_EQ(PickTriangleAlong(scene.models, {0, 0, -50}, kDown).itemIndex, 1u);
  triangles.mItems[1]->visible = false;
  EXPECT_EQ(PickTriangleAlong(scene.models, {0, 0, -50}, kDown), PickRecord{});
}

TEST(ScenePicks, OnlyModelsWhoseBoxTheRayMeetsAreSearched) {
  SceneBuilder scene;
  Model& model = scene.NewModel();
  scene.Triangles(model, {{TriangleAt(0, 0, 10)}});
  scene.Finish();
  ASSERT_EQ(PickTriangleAlong(scene.models, {0, 0, -50}, kDown).pickKind, PickTriangle);
  // Moving only the centre shifts the box away while the triangles stay put; the miss shows
  // elements are searched only in models whose box the ray meets.
  model.centre = {100, 100, 100};
  EXPECT_EQ(PickTriangleAlong(scene.models, {0, 0, -50}, kDown), PickRecord{});
}

TEST(ScenePicks, VerticesArePickedWithinTheToleranceOfEveryKind) {
  SceneBuilder scene;
  Model& model = scene.NewModel();
  // Object 0 has two items whose segments share (0, 0, 10); object 1 holds points, object 2 a
  // block.
  scene.Lines(model, {{Segment{{{0, 0, 10}, {4, 0, 10}}}}, {Segment{{{0, 0, 10}, {0, 4, 10}}}}});
  auto points = std::make_unique<ZuPoints>();
  AddNamedItem(*points, "p");
  points->AddPoint({8, 0, 5}, kGrey, false, model.boundsMax, model.boundsMin);
  points->AddPoint({8, 0, 2}, kGrey, false, model.boundsMax, model.boundsMin);
  scene.Add(model, std::move(points));
  auto blocks = std::make_unique<ZuBlocks>();
  AddNamedItem(*blocks, "b");
  blocks->AddBlock({20, 20, 20}, kGrey, false, model.boundsMax, model.boundsMin);
  ZuGeometryObject& block = scene.Add(model, std::move(blocks));
  scene.Finish();

  // The ray at (0.3, 0.3) passes about 0.42 from (0, 0), within 0.5, and item 0 wins the tie with
  // item 1 at the shared point.
  const float tolerance = 0.5f;
  // The end of the first segment, which the second segment shares.
  EXPECT_EQ(PickVertexAlong(scene.models, {0.3f, 0.3f, -50}, kDown, tolerance),
            (PickRecord{0, 0, 0, 0, KindLines, PickVertex}));
  // Element 1 is the second index of the segment, its end at (4, 0).
  EXPECT_EQ(PickVertexAlong(scene.models, {4, 0.2f, -50}, kDown, tolerance),
            (PickRecord{0, 0, 0, 1, KindLines, PickVertex}));
  // 0.6 from (4, 0), beyond the 0.5 tolerance.
  EXPECT_EQ(PickVertexAlong(scene.models, {4, 0.6f, -50}, kDown, tolerance), PickRecord{});
  // The nearer of two points on the ray.
  EXPECT_EQ(PickVertexAlong(scene.models, {8, 0, -50}, kDown, tolerance),
            (PickRecord{0, 1, 0, 1, KindPoints, PickVertex}));
  // A block's corner, any of its 36 vertices.
  const math::float3 corner = block.VerticesPNC().at(17).position;
  // Several of the block's 36 vertices share a corner, so only the picked vertex's position is
  // checked, not its number.
  const PickRecord onBlock = PickVertexAlong(scene.models, {corner.x, corner.y, -50}, kDown, tolerance);
  EXPECT_EQ(onBlock.objectIndex, 2u);
  EXPECT_EQ(onBlock.geometryKind, KindBlocks);
  ASSERT_LT(onBlock.element, 36u);
  EXPECT_EQ(block.VerticesPNC()[onBlock.element].position.x, corner.x);
  EXPECT_EQ(block.VerticesPNC()[onBlock.element].position.y, corner.y);
}

TEST(ScenePicks, AVertexOnTheEdgeOfAFlatModelIsPickedFromOutsideItsBox) {
  SceneBuilder scene;
  Model& model = scene.NewModel();
  scene.Triangles(model, {{Triangle{{{0, 0, 10}, {4, 0, 10}, {0, 4, 10}}}}});
  scene.Finish();
  // All three corners at z = 10 leave the box flat in z.
  ASSERT_EQ(model.halfExtent.z, 0.0f);
  // (−0.3, −0.3) lies outside the box, which runs 0 to 4 in x and y, yet about 0.42 from corner
  // (0, 0): the box is widened by the tolerance before the ray meets it.
  EXPECT_EQ(PickVertexAlong(scene.models, {-0.3f, -0.3f, -50}, kDown, 0.5f),
            (PickRecord{0, 0, 0, 0, KindTriangles, PickVertex}));
  // 0.6 from the corner, beyond 0.5.
  EXPECT_EQ(PickVertexAlong(scene.models, {-0.6f, 0, -50}, kDown, 0.5f), PickRecord{});
}

TEST(ScenePicks, SegmentsArePickedWhereTheirNearestPointLiesWithinThem) {
  SceneBuilder scene;
  Model& model = scene.NewModel();
  // Item 0 lies along y = 0 at element 0; item 1 along y = 3 at element 2, the index position
  // after the first segment's two.
  scene.Lines(model, {{Segment{{{-5, 0, 10}, {5, 0, 10}}}}, {Segment{{{-5, 3, 10}, {5, 3, 10}}}}});
  scene.Finish();
  const float tolerance = 0.5f;
  // At (1, 2) the ray is 1 from item 1 and 2 from item 0, both beyond the tolerance: a segment is
  // picked by nearness alone, once its nearest point lies within it and the ray enters the widened
  // box.
  EXPECT_EQ(PickSegmentAlong(scene.models, {1, 2, -50}, kDown, tolerance),
            (PickRecord{0, 0, 1, 2, KindLines, PickSegment}));
  EXPECT_EQ(PickSegmentAlong(scene.models, {1, 1, -50}, kDown, tolerance),
            (PickRecord{0, 0, 0, 0, KindLines, PickSegment}));
  // Far from both, but within their length: still the nearer one.
  EXPECT_EQ(PickSegmentAlong(scene.models, {0, 1.4f, -50}, kDown, 0.1f), (PickRecord{0, 0, 0, 0, KindLines, PickSegment}));
  // The box runs y 0 to 3, so this ray is 0.4 outside it, within the 0.5 widening.
  EXPECT_EQ(PickSegmentAlong(scene.models, {0, -0.4f, -50}, kDown, tolerance),
            (PickRecord{0, 0, 0, 0, KindLines, PickSegment}));
  // Beyond their ends neither is hovered, nor outside the widened box.
  EXPECT_EQ(PickSegmentAlong(scene.models, {5.5f, 1, -50}, kDown, tolerance), PickRecord{});
  // (5.5, 1) is past both ends at x = 5, and y = −0.6 is outside the box beyond the 0.5 widening.
  EXPECT_EQ(PickSegmentAlong(scene.models, {0, -0.6f, -50}, kDown, tolerance), PickRecord{});
}

// One straight line along an axis has a box flat in two axes: only the widened
// box lets a ray beside it reach the line, from above and from the side.
TEST(ScenePicks, AnAxisAlignedSingleLineIsPickedFromOutsideItsFlatBox) {
  SceneBuilder scene;
  Model& model = scene.NewModel();
  scene.Lines(model, {{Segment{{{0, 0, 10}, {10, 0, 10}}}}});
  scene.Finish();
  // Zero half extent in y and z makes the box a bare line.
  ASSERT_EQ(model.halfExtent.y, 0.0f);
  ASSERT_EQ(model.halfExtent.z, 0.0f);
  const PickRecord line{0, 0, 0, 0, KindLines, PickSegment};
  const float tolerance = 0.5f;
  EXPECT_EQ(PickSegmentAlong(scene.models, {3, 0.3f, -50}, kDown, tolerance), line);
  EXPECT_EQ(PickSegmentAlong(scene.models, {3, -0.3f, -50}, kDown, tolerance), line);
  // A ray along +y at z = 10.2 passes 0.2 over the line, reaching it from the side.
  EXPECT_EQ(PickSegmentAlong(scene.models, {7, -50, 10.2f}, {0, 1, 0}, tolerance), line);
  // 0.7 off the line, outside the box widened by 0.5.
  EXPECT_EQ(PickSegmentAlong(scene.models, {3, 0.7f, -50}, kDown, tolerance), PickRecord{});
}

// Equal distances stay with the element met first: the earlier element of an
// item, the earlier item, the earlier model.
TEST(ScenePicks, SegmentTiesStayWithTheFirstMet) {
  SceneBuilder scene;
  Model& first = scene.NewModel();
  const Segment across{{{-5, 0, 10}, {5, 0, 10}}};
  // Item 0 holds the same segment twice, at elements 0 and 2, item 1 a third copy at element 4,
  // and the second model one more.
  scene.Lines(first, {{across, across}, {across}});
  Model& second = scene.NewModel();
  scene.Lines(second, {{across}});
  scene.Finish();
  EXPECT_EQ(PickSegmentAlong(scene.models, {1, 0.2f, -50}, kDown, 0.5f), (PickRecord{0, 0, 0, 0, KindLines, PickSegment}));
  first.objects[0]->mItems[0]->visible = false;
  // With item 0 hidden, item 1's element 4 is met first.
  EXPECT_EQ(PickSegmentAlong(scene.models, {1, 0.2f, -50}, kDown, 0.5f), (PickRecord{0, 0, 1, 4, KindLines, PickSegment}));
  first.objects[0]->mItems[1]->visible = false;
  EXPECT_EQ(PickSegmentAlong(scene.models, {1, 0.2f, -50}, kDown, 0.5f), (PickRecord{1, 0, 0, 0, KindLines, PickSegment}));
}

TEST(ScenePicks, TiesAcrossModelsStayWithTheLowerModel) {
  SceneBuilder scene;
  // Three identical models of one triangle each.
  for (int m = 0; m < 3; ++m) scene.Triangles(scene.NewModel(), {{TriangleAt(0, 0, 10)}});
  scene.Finish();
  EXPECT_EQ(PickTriangleAlong(scene.models, {0, 0, -50}, kDown), (PickRecord{0, 0, 0, 0, KindTriangles, PickTriangle}));
  // The shared corner (-1, -1, 10) of the three models.
  EXPECT_EQ(PickVertexAlong(scene.models, {-1, -1, -50}, kDown, 0.5f), (PickRecord{0, 0, 0, 0, KindTriangles, PickVertex}));
  // With model 0's only item hidden, model 1 is met first.
  scene.models[0]->objects[0]->mItems[0]->visible = false;
  EXPECT_EQ(PickTriangleAlong(scene.models, {0, 0, -50}, kDown), (PickRecord{1, 0, 0, 0, KindTriangles, PickTriangle}));
}

TEST(ScenePicks, PicksOnASharedVertexMeshReadThroughTheIndicesAndStayInsideTheArrays) {
  SceneBuilder scene;
  Model& model = scene.NewModel();
  auto mesh = std::make_unique<ZuTriangles>();
  const std::vector<math::float3> corners{{0, 0, 10}, {4, 0, 10}, {4, 4, 10}, {0, 4, 10}};
  // Vertices are pushed directly and shared through the index list; the last triangle's index 4000
  // names no vertex.
  for (const math::float3& p : corners) mesh->mVertices.push_back({p, {0, 0, -1}, kGrey, {0, 0}});
  // Two triangles of the quad, then one whose indices point past the vertices.
  mesh->mIndices = {0, 1, 2, 0, 2, 3, 0, 1, 4000};
  auto item = std::make_unique<GeometryItem>();
  // elementStarts holds each triangle's first index position and elementCount their number.
  item->elementStarts = {0, 3, 6};
  item->elementCount = 3;
  mesh->AddItem(std::move(item));
  auto broken = std::make_unique<GeometryItem>();
  broken->firstIndex = 9;
  broken->elementStarts = {9, 12};  // past the index list
  broken->elementCount = 2;
  mesh->AddItem(std::move(broken));
  ZuGeometryObject& object = scene.Add(model, std::move(mesh));
  // Vertices pushed into mVertices do not grow the bounds as AddTriangle does, so the bounds are
  // rebuilt before Finish.
  model.RecomputeBounds();
  scene.Finish();

  // (1, 3) lies in triangle (0, 0)-(4, 4)-(0, 4), the second, starting at index position 3.
  const PickRecord upper = PickTriangleAlong(scene.models, {1, 3, -50}, kDown);
  EXPECT_EQ(upper, (PickRecord{0, 0, 0, 3, KindTriangles, PickTriangle}));
  // The vertex at (4, 4) is index position 2, the first that refers to it.
  const PickRecord vertex = PickVertexAlong(scene.models, {4, 4, -50}, kDown, 0.5f);
  // Index positions 2 and 4 both refer to vertex 2; position 2 is reported.
  EXPECT_EQ(vertex, (PickRecord{0, 0, 0, 2, KindTriangles, PickVertex}));
  const std::optional<math::float3> position = PickedVertexPosition(scene.models, vertex);
  ASSERT_TRUE(position.has_value());
  EXPECT_EQ(*position, (math::float3{4, 4, 10}));
  // The corner counts from the element: position 3 + 2 = 5 holds index 3, vertex (0, 4, 10).
  EXPECT_EQ(PickedVertexPosition(scene.models, upper, 2), (math::float3{0, 4, 10}));
  // Corners outside the arrays are never read.
  PickRecord outside = upper;
  outside.element = 6;
  // Position 6 + 2 = 8 holds 4000, past the four vertices.
  EXPECT_FALSE(PickedVertexPosition(scene.models, outside, 2).has_value());
  outside.element = std::numeric_limits<std::uint32_t>::max();
  // The largest element plus 1 would wrap a 32-bit count; no position is read.
  EXPECT_FALSE(PickedVertexPosition(scene.models, outside, 1).has_value());
  outside.objectIndex = 3;
  // The model has no object 3.
  EXPECT_FALSE(PickedVertexPosition(scene.models, outside).has_value());
  // Picking leaves the index list as built.
  EXPECT_EQ(object.mIndices.size(), 9u);
}

TEST(ScenePicksWorkers, EveryTaskRunsOnceInEveryRunAndShortWalksStayWhole) {
  for (const unsigned threads : {1u, 2u, 5u}) {
    // The second argument is the minimum range length, as in the pools of the grid test.
    ScenePickWorkers workers(threads, 10);
    EXPECT_EQ(workers.Threads(), threads);
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{97}}) {
      std::vector<std::atomic<int>> calls(count);
      // Count 0 must return without calling the task.
      workers.Run(count, [&](std::size_t k) { calls[k].fetch_add(1); });
      for (std::size_t k = 0; k < count; ++k) EXPECT_EQ(calls[k].load(), 1) << threads << " " << count << " " << k;
    }
    // 9 tasks are fewer than the minimum range of 10, so they stay one range.
    EXPECT_EQ(workers.RangeCount(9), 1u);
    // A large count is cut into eight ranges per thread; one thread gives one range.
    EXPECT_EQ(workers.RangeCount(1'000'000), threads == 1 ? 1u : threads * 8);
    if (threads > 1) {
      // 35 tasks over a minimum range of 10 give 35 / 10 = 3 ranges, rounded down.
      EXPECT_EQ(workers.RangeCount(35), 3u);
    }
  }
}

// A task that throws on a pool thread ends the run: Run throws it once every
// thread is done, the tasks not yet begun are left out, and the next run works.
TEST(ScenePicksWorkers, ATaskThatThrowsOnAPoolThreadIsThrownByRun) {
  ScenePickWorkers workers(4, 1);
  ASSERT_EQ(workers.Threads(), 4u);
  const std::thread::id caller = std::this_thread::get_id();
  constexpr std::size_t kCount = 400;
  std::atomic<bool> thrownOnPool{false};
  std::atomic<int> running{0};
  std::atomic<int> overlapped{0};
  // Repeats, at most 50 times, until a throw on a pool thread has been seen.
  for (int attempt = 0; attempt < 50 && !thrownOnPool; ++attempt) {
    std::vector<std::atomic<int>> calls(kCount);
    EXPECT_THROW(workers.Run(kCount,
                             [&](std::size_t k) {
                               // running counts calls in progress; every exit path takes it back
                               // down, the throwing one too.
                               ++running;
                               calls[k].fetch_add(1);
                               // A pool thread fails; the caller's tasks never do.
                               if (std::this_thread::get_id() != caller && k >= 8) {
                                 thrownOnPool = true;
                                 --running;
                                 throw std::bad_alloc();
                               }
                               // The sleep keeps each call in progress for a while, so a Run that
                               // returned early would leave running above zero.
                               std::this_thread::sleep_for(std::chrono::microseconds(50));
                               --running;
                             }),
                 std::bad_alloc);
    // Run returned only after every call had returned.
    overlapped += running.load();
    std::size_t made = 0;
    for (const auto& call : calls) {
      // No task runs twice, even in a failed run.
      EXPECT_LE(call.load(), 1);
      made += static_cast<std::size_t>(call.load());
    }
    // The throw stops the run before every task is made.
    EXPECT_LT(made, kCount);
  }
  EXPECT_TRUE(thrownOnPool);
  // Zero summed over all attempts means Run never returned while a call was still running.
  EXPECT_EQ(overlapped.load(), 0);
  std::vector<std::atomic<int>> calls(kCount);
  // After the failed runs the pool still runs every task once.
  workers.Run(kCount, [&](std::size_t k) { calls[k].fetch_add(1); });
  for (const auto& call : calls) EXPECT_EQ(call.load(), 1);
}

// Without room for threads the pool is the caller alone, with the same calls.
TEST(ScenePicksWorkers, ThreadsThatCannotStartLeaveEveryTaskToTheCaller) {
  // The checks run inside the lambda and come back through its bool; only the exit code is checked
  // out here.
  const int exitCode = testmemory::RunWithoutRoomForThreads([] {
    ScenePickWorkers workers(5, 1);
    // With no thread started the pool reports one thread and never cuts a walk into ranges.
    if (workers.Threads() != 1 || workers.RangeCount(1'000'000) != 1) return false;
    std::vector<int> calls(97, 0);
    const std::thread::id caller = std::this_thread::get_id();
    bool onCaller = true;
    workers.Run(calls.size(), [&](std::size_t k) {
      ++calls[k];
      // Every call must run on the calling thread.
      onCaller = onCaller && std::this_thread::get_id() == caller;
    });
    return onCaller && std::all_of(calls.begin(), calls.end(), [](int n) { return n == 1; });
  });
  EXPECT_EQ(exitCode, 0);
}

// A grid of cells at two depths in two items of two models, as triangles, as
// their edges and as points: rays at shared corners, shared edges and centres
// meet exact ties across elements, items and models. The scans cut into ranges
// of every length find what one scan finds.
TEST(ScenePicks, ScansCutIntoRangesFindTheRecordsOfOneScan) {
  SceneBuilder scene;
  constexpr int Cells = 5;
  std::vector<Triangle> cells;
  std::vector<Segment> edges;
  for (int i = 0; i < Cells; ++i) {
    for (int j = 0; j < Cells; ++j) {
      const auto x = static_cast<float>(i);
      const auto y = static_cast<float>(j);
      // Each cell of the 5 by 5 grid is split along its diagonal into two triangles, so corners
      // and diagonals are shared by several elements.
      cells.push_back({{{x, y, 10}, {x + 1, y, 10}, {x + 1, y + 1, 10}}});
      cells.push_back({{{x, y, 10}, {x + 1, y + 1, 10}, {x, y + 1, 10}}});
      edges.push_back({{{x, y, 10}, {x + 1, y, 10}}});
      edges.push_back({{{x, y, 10}, {x, y + 1, 10}}});
      // Each cell adds its bottom, left and diagonal edges; the grid's top and right borders get
      // none.
      edges.push_back({{{x, y, 10}, {x + 1, y + 1, 10}}});
    }
  }
  std::vector<Triangle> deeper = cells;
  for (Triangle& t : deeper) {
    // A copy two units deeper, behind the first layer as seen from below.
    for (math::float3& p : t) p.z = 12;
  }
  for (int m = 0; m < 2; ++m) {
    Model& model = scene.NewModel();
    // Items 0 and 2 are the same cells and tie exactly; item 1 lies behind them.
    scene.Triangles(model, {cells, deeper, cells});
    scene.Lines(model, {edges, edges});
  }
  scene.Finish();

  std::vector<std::pair<math::float3, math::float3>> rays;
  for (int i = 0; i <= 2 * Cells; ++i) {
    for (int j = 0; j <= 2 * Cells; ++j) {
      // Rays aim at every half-unit grid point on z = 10, 11 × 11 of them with three tilts each,
      // 363 rays, each starting 40 units back along its direction.
      const math::float3 at{0.5f * static_cast<float>(i), 0.5f * static_cast<float>(j), 10};
      for (const math::float3 tilt : {math::float3{0, 0, 1}, math::float3{0.2f, -0.1f, 1}, math::float3{-0.3f, 0.3f, 1}}) {
        const math::float3 d = math::Normalize(tilt);
        rays.emplace_back(at - d * 40.0f, d);
      }
    }
  }
  // std::list builds each pool in place and never moves it.
  std::list<ScenePickWorkers> pools;
  for (const unsigned threads : {2u, 3u, 8u}) {
    // Three thread counts times two minimum ranges give six pools.
    for (const std::size_t minimumRange : {std::size_t{1}, std::size_t{7}}) pools.emplace_back(threads, minimumRange);
  }
  const float tolerance = 0.3f;
  int hits = 0;
  for (const auto& [origin, direction] : rays) {
    // The scans without a pool are the reference records.
    const PickRecord triangle = PickTriangleAlong(scene.models, origin, direction);
    const PickRecord vertex = PickVertexAlong(scene.models, origin, direction, tolerance);
    const PickRecord segment = PickSegmentAlong(scene.models, origin, direction, tolerance);
    hits += (triangle.pickKind != PickNone) + (vertex.pickKind != PickNone) + (segment.pickKind != PickNone);
    // The second model is a copy of the first: every hit in it ties with one there.
    EXPECT_EQ(triangle.modelIndex, 0u);
    EXPECT_EQ(vertex.modelIndex, 0u);
    EXPECT_EQ(segment.modelIndex, 0u);
    for (ScenePickWorkers& workers : pools) {
      // Each pooled scan must return the same record, ties included.
      EXPECT_EQ(PickTriangleAlong(scene.models, origin, direction, &workers), triangle);
      EXPECT_EQ(PickVertexAlong(scene.models, origin, direction, tolerance, &workers), vertex);
      EXPECT_EQ(PickSegmentAlong(scene.models, origin, direction, tolerance, &workers), segment);
    }
  }
  // On average more than two of the three picks hit per ray, so most comparisons are between real
  // records, not empty ones.
  EXPECT_GT(hits, static_cast<int>(rays.size()) * 2);
}

}  // namespace
