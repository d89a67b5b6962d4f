// Drawing into model 0 and deleting elements when memory runs out: a drawn
// element goes in whole or model 0 stays as it was; a deletion whose buffers
// cannot be made again still finishes its bookkeeping before it says so.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <vector>

#include "EditingRenderFixture.h"
#include "tests/support/memory/AllocationFailures.h"

namespace editing_test {
namespace {

using OutOfMemoryTest = EditingRenderFixture;

// What a test compares of a model: its objects' arrays, items and buffers, and its bounds.
struct ObjectState {
  std::uint32_t kind = 0;
  std::size_t vertices = 0;
  std::vector<std::uint32_t> indices;
  std::vector<std::pair<std::int32_t, std::vector<std::uint32_t>>> items;  // first index, element starts
  std::uint32_t itemCount = 0;
  bool buffersComplete = false;
  bool operator==(const ObjectState&) const = default;
};
struct ModelState {
  std::vector<ObjectState> objects;
  std::uint32_t objectCount = 0;
  math::float3 boundsMax, boundsMin;
  bool operator==(const ModelState&) const = default;
};

ModelState StateOf(const Model& model) {
  ModelState state;
  state.objectCount = model.objectCount;
  state.boundsMax = model.boundsMax;
  state.boundsMin = model.boundsMin;
  for (const auto& object : model.objects) {
    ObjectState& o = state.objects.emplace_back();
    o.kind = object->mKind;
    o.vertices = object->VerticesPC().size() + object->VerticesPNC().size() + object->VerticesPNCT().size();
    o.indices = object->mIndices;
    o.itemCount = object->mItemCount;
    for (const auto& item : object->mItems) {
      EXPECT_EQ(item->elementCount, item->elementStarts.size());
      o.items.emplace_back(item->firstIndex, item->elementStarts);
    }
    o.buffersComplete = object->BuffersComplete();
  }
  return state;
}

// Draws with each allocation failing in turn until one gets all its memory:
// until then model 0, the count and the scene box stay as they were. The
// number of failures seen.
int FailEachAllocationOf(const std::function<void()>& draw, Model& model0, const int& namedItemCount,
                         const math::float3& sceneMax, const math::float3& sceneMin) {
  int failures = 0;
  for (std::uint64_t n = 0;; ++n) {
    if (n > 200) {
      ADD_FAILURE() << "still failing after 200 allocations";
      return failures;
    }
    const ModelState before = StateOf(model0);
    const int namedBefore = namedItemCount;
    const math::float3 maxBefore = sceneMax, minBefore = sceneMin;
    bool failed = false;
    {
      const testmemory::AllocationFails failing(n);
      try {
        draw();
      } catch (const std::bad_alloc&) {
        failed = true;
      }
      EXPECT_EQ(failed, failing.Happened()) << "allocation " << n;
    }
    if (!failed) return failures;
    ++failures;
    EXPECT_EQ(StateOf(model0), before) << "allocation " << n;
    EXPECT_EQ(namedItemCount, namedBefore) << "allocation " << n;
    EXPECT_EQ(sceneMax, maxBefore) << "allocation " << n;
    EXPECT_EQ(sceneMin, minBefore) << "allocation " << n;
  }
}

TEST_F(OutOfMemoryTest, ADrawnElementGoesInWholeOrModel0StaysAsItWas) {
  const auto line = [&](float x) {
    return [&, x] { model0.AddDrawnLine({x, 0, 0}, {x, 1, 0}, sceneMax, sceneMin, GetDevice(), namedItemCount); };
  };
  const auto triangle = [&](float x) {
    return [&, x] {
      model0.AddDrawnTriangle({x, 0, 0}, {x + 1, 0, 0}, {x, 0, 1}, sceneMax, sceneMin, GetDevice(), namedItemCount);
    };
  };
  const auto surface = [&] {
    model0.AddDrawnSurfaceSegment({0, 5, 0}, {1, 5, 0}, sceneMax, sceneMin, GetDevice(), namedItemCount);
  };
  // The first line makes the object and its item, the second joins them; then
  // a second kind of object after it, and a triangle far out that widens the box.
  const std::vector<std::function<void()>> draws{line(0), line(1), surface, triangle(2), triangle(40)};
  for (const std::function<void()>& draw : draws) {
    EXPECT_GT(FailEachAllocationOf(draw, model0, namedItemCount, sceneMax, sceneMin), 1);
  }
  const ModelState drawn = StateOf(model0);
  ASSERT_EQ(drawn.objects.size(), 3u);
  EXPECT_EQ(drawn.objects[0].vertices, 4u);
  EXPECT_EQ(drawn.objects[0].items.at(0).second, (std::vector<std::uint32_t>{0, 2}));
  EXPECT_EQ(drawn.objects[1].vertices, 2u);
  EXPECT_EQ(drawn.objects[2].vertices, 6u);
  for (const ObjectState& object : drawn.objects) EXPECT_TRUE(object.buffersComplete);
  EXPECT_EQ(namedItemCount, 3);
  EXPECT_EQ(sceneMax, (math::float3{41, 5, 1}));
}

// The buffers of the object rebuilt after a deletion cannot be made: the element
// is gone, items, count and bounds follow, and then std::bad_alloc says so.
TEST_F(OutOfMemoryTest, ADeletionWhoseBuffersFailFinishesItsBookkeepingAndThrows) {
  for (int i = 0; i < 3; ++i) {
    const auto x = static_cast<float>(i);
    model0.AddDrawnLine({x, 0, 0}, {x, 1, 0}, sceneMax, sceneMin, GetDevice(), namedItemCount);
  }
  const PickRecord last{0, 0, 0, 4, KindLines, PickSegment};
  {
    // The deletion itself allocates nothing: the first allocation is the rebuild's.
    const testmemory::AllocationFails failing(0);
    EXPECT_THROW(model0.DeletePickedSegment(last, sceneMax, sceneMin, GetDevice(), namedItemCount),
                 std::bad_alloc);
    EXPECT_TRUE(failing.Happened());
  }
  ASSERT_EQ(model0.objectCount, 1u);
  const ZuGeometryObject& lines = *model0.objects[0];
  EXPECT_EQ(lines.VerticesPC().size(), 4u);
  EXPECT_EQ(lines.mItems[0]->elementStarts, (std::vector<std::uint32_t>{0, 2}));
  EXPECT_EQ(model0.boundsMax, (math::float3{2, 1, 0}));
  EXPECT_EQ(namedItemCount, 1);
  EXPECT_FALSE(lines.BuffersComplete());
}

TEST_F(OutOfMemoryTest, BuffersAreCompleteOnlyWithEveryBufferMade) {
  model0.AddDrawnLine({0, 0, 0}, {1, 1, 1}, sceneMax, sceneMin, GetDevice(), namedItemCount);
  ZuGeometryObject& lines = *model0.objects[0];
  EXPECT_TRUE(lines.BuffersComplete());
  lines.mChunks.at(0).vertexBuffer.reset();
  EXPECT_FALSE(lines.BuffersComplete());
  gpu::IgnoreResult(lines.CreateBuffers(GetDevice()));
  EXPECT_TRUE(lines.BuffersComplete());
  lines.mIndexBuffer.reset();
  EXPECT_FALSE(lines.BuffersComplete());
}

}  // namespace
}  // namespace editing_test
