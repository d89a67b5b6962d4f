// The items, models and adding operations of the viewer build: no element
// bookkeeping, fields in the viewer's order, copies out of the accessors.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "scene/GeometryItem.h"
#include "scene/Model.h"
#include "scene/ZuBlocks.h"
#include "scene/ZuDHoles.h"
#include "scene/ZuLines.h"
#include "scene/ZuPoints.h"
#include "scene/ZuSurfaces.h"
#include "scene/ZuTriangles.h"

namespace {

#ifndef VIEWER_ONLY_BUILD
#error "These tests are of the viewer build."
#endif

bool SamePoint(math::float3 a, math::float3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The default item has index 0, an empty name, zero colours and menu id, is visible but neither
// transparent nor textured, and has no texture; a change to the fields must update both the
// binding and these checks.
TEST(ViewerModelItemTest, HoldsExactlyTheTenFieldsInOrderWithTheirDefaults) {
  GeometryItem item;
  // Binding all members at once compiles only for exactly these ten, in this order.
  auto& [firstIndex, name, colourMode, colour1, colour2, menuId, visible, transparent, textured, texture] = item;
  // The static_asserts fail at compile time, so a field whose type changes stops this whole file
  // from building instead of failing one test.
  static_assert(std::is_same_v<decltype(firstIndex), std::int32_t>);
  static_assert(std::is_same_v<decltype(name), std::string>);
  static_assert(std::is_same_v<decltype(colourMode), std::int32_t>);
  static_assert(std::is_same_v<decltype(colour1), std::int32_t>);
  static_assert(std::is_same_v<decltype(colour2), std::int32_t>);
  static_assert(std::is_same_v<decltype(menuId), std::uint32_t>);
  static_assert(std::is_same_v<decltype(visible), bool>);
  static_assert(std::is_same_v<decltype(transparent), bool>);
  static_assert(std::is_same_v<decltype(textured), bool>);
  // The item owns its texture through a unique_ptr, which starts null.
  static_assert(std::is_same_v<decltype(texture), std::unique_ptr<gpu::ShaderResourceView>>);
  EXPECT_EQ(firstIndex, 0);
  EXPECT_TRUE(name.empty());
  EXPECT_EQ(colourMode, 0);
  EXPECT_EQ(colour1, 0);
  EXPECT_EQ(colour2, 0);
  EXPECT_EQ(menuId, 0u);
  EXPECT_TRUE(visible);
  EXPECT_FALSE(transparent);
  EXPECT_FALSE(textured);
  EXPECT_EQ(texture, nullptr);
}

TEST(ViewerModelTest, HoldsItsFieldsInTheViewersOrderAndListsItsObjectsAsCopies) {
  Model model;
  // The names are references into the model, so objectCount and objects read later in the test
  // show the live fields, not a snapshot.
  auto& [centre, halfExtent, boundsMin, boundsMax, objectCount, objects, boundsFixed] = model;
  static_assert(std::is_same_v<decltype(objectCount), std::uint32_t>);
  static_assert(std::is_same_v<decltype(objects), std::vector<std::unique_ptr<ZuGeometryObject>>>);
  static_assert(std::is_same_v<decltype(boundsFixed), bool>);
  EXPECT_TRUE(SamePoint(centre, {0, 0, 0}));
  EXPECT_TRUE(SamePoint(halfExtent, {0, 0, 0}));
  // The bounds start as an empty box, with min above max on every axis.
  EXPECT_TRUE(SamePoint(boundsMin, {FLT_MAX, FLT_MAX, FLT_MAX}));
  EXPECT_TRUE(SamePoint(boundsMax, {-FLT_MAX, -FLT_MAX, -FLT_MAX}));
  EXPECT_EQ(objectCount, 0u);
  EXPECT_FALSE(boundsFixed);
  EXPECT_TRUE(model.Objects().empty());

  model.AddObject(std::make_unique<ZuLines>());
  model.AddObject(std::make_unique<ZuTriangles>());
  // Objects() hands back raw pointers in a new vector, while the model keeps ownership in its
  // vector of unique_ptr.
  std::vector<ZuGeometryObject*> list = model.Objects();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->Kind(), KindLines);
  EXPECT_EQ(list[1]->Kind(), KindTriangles);
  // Shrinking the copy and nulling its first entry must not reach the model, which still lists two
  // objects with the same first pointer.
  list.pop_back();
  list[0] = nullptr;
  EXPECT_EQ(model.Objects().size(), 2u);
  EXPECT_EQ(model.Objects()[0], objects[0].get());
  // Each AddObject call raised objectCount, so two calls give 2.
  EXPECT_EQ(objectCount, 2u);
}

TEST(ViewerModelObjectTest, VertexAccessorsGiveCopiesAndEmptyArraysForOtherFormats) {
  ZuLines lines;
  ZuTriangles triangles;
  ZuBlocks blocks;
  // The block size must be set before AddBlock, which builds the box from it.
  blocks.mBlockSize = {1, 1, 1};
  // These bounds start at zero and are never checked; the adds only need something to widen.
  math::float3 max{}, min{};
  lines.AddSegment({1, 2, 3}, {4, 5, 6}, {1, 0, 0, 1}, true, max, min);
  triangles.AddTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0, 1}, true, max, min);
  blocks.AddBlock({0, 0, 0}, {0, 0, 1, 1}, true, max, min);

  // Each kind keeps one vertex format: lines PC, triangles PNCT, blocks PNC; an accessor for
  // another format returns an empty vector.
  EXPECT_TRUE(lines.VerticesPNCT().empty());
  EXPECT_TRUE(triangles.VerticesPC().empty());
  ZuSurfaces surfaces;
  ZuPoints points;
  ZuDHoles holes;
  const ZuGeometryObject* notBlocks[] = {&lines, &triangles, &surfaces, &points, &holes};
  // Streaming Kind() into the failure message names the object that failed.
  for (const ZuGeometryObject* object : notBlocks) EXPECT_TRUE(object->VerticesPNC().empty()) << object->Kind();

  std::vector<VertexPC> segment = lines.VerticesPC();
  ASSERT_EQ(segment.size(), 2u);
  // Changing the returned copy leaves the stored first vertex at (1, 2, 3).
  segment[0].position = {9, 9, 9};
  EXPECT_TRUE(SamePoint(lines.VerticesPC()[0].position, {1, 2, 3}));
  std::vector<VertexPNCT> corners = triangles.VerticesPNCT();
  ASSERT_EQ(corners.size(), 3u);
  corners[0].normal = {1, 0, 0};
  // AddTriangle was given only a colour, so the normal is computed; the edges (1,0,0) and (0,1,0)
  // from the first corner cross to (0,0,1), which the next line checks.
  EXPECT_TRUE(SamePoint(triangles.VerticesPNCT()[0].normal, triangles.mVertices[0].normal));
  EXPECT_TRUE(SamePoint(triangles.mVertices[0].normal, {0, 0, 1}));
  std::vector<VertexPNC> box = blocks.VerticesPNC();
  // 36 vertices = 6 faces × 2 triangles × 3 corners.
  ASSERT_EQ(box.size(), 36u);
  box.clear();
  EXPECT_EQ(blocks.VerticesPNC().size(), 36u);
}

TEST(ViewerModelObjectTest, ItemsListsThePointersAsACopy) {
  ZuPoints points;
  EXPECT_TRUE(points.Items().empty());
  for (const char* name : {"first", "second"}) {
    auto item = std::make_unique<GeometryItem>();
    item->name = name;
    // AddItem takes ownership; each turn's unique_ptr is moved out and left empty.
    points.AddItem(std::move(item));
  }
  std::vector<GeometryItem*> items = points.Items();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]->Name(), "first");
  EXPECT_EQ(items[1]->Name(), "second");
  items[1]->transparent = true;  // through the pointer: reaches the item
  items.erase(items.begin());    // the list: reaches nothing
  EXPECT_EQ(points.Items().size(), 2u);
  // mItemCount counts the items added and is untouched by the erase on the copy.
  EXPECT_EQ(points.mItemCount, 2u);
  EXPECT_TRUE(points.Items()[1]->IsTransparent());
}

// What every adding operation leaves: the element's fresh vertices with identity
// indices at the end, the bounds widened unless fixed, and every item as it was.
struct AddingCase {
  const char* name;
  std::function<std::unique_ptr<ZuGeometryObject>()> make;
  // 2 for a segment, 1 for a point, 3 for a triangle, 36 for a block; the vertex count after
  // adding must be a multiple of it.
  std::size_t verticesPerElement;
  // Adds one element reaching from (-1, -2, -3) to (4, 5, 6).
  std::function<void(ZuGeometryObject&, bool, math::float3&, math::float3&)> add;
  // Goes through CountOf because the type of mVertices differs from kind to kind.
  std::function<std::size_t(const ZuGeometryObject&)> vertexCount;
};

template <class Object>
std::size_t CountOf(const ZuGeometryObject& object) {
  // The static_cast is unchecked: the object must really be an Object, so each case pairs its make
  // with CountOf of the same type.
  return static_cast<const Object&>(object).mVertices.size();
}

// Serves every kind whose add is AddSegment(start, end, colour, fixed, max, min): lines, surfaces
// and drill holes.
template <class Object>
AddingCase SegmentCase(const char* name) {
  return {name, [] { return std::make_unique<Object>(); }, 2,
          [](ZuGeometryObject& o, bool fixed, math::float3& max, math::float3& min) {
            static_cast<Object&>(o).AddSegment({-1, -2, -3}, {4, 5, 6}, {1, 1, 1, 1}, fixed, max, min);
          },
          CountOf<Object>};
}

std::vector<AddingCase> AddingCases() {
  return {
      SegmentCase<ZuLines>("lines"),
      SegmentCase<ZuSurfaces>("surfaces"),
      SegmentCase<ZuDHoles>("drill holes"),
      {"points", [] { return std::make_unique<ZuPoints>(); }, 1,
       [](ZuGeometryObject& o, bool fixed, math::float3& max, math::float3& min) {
         auto& points = static_cast<ZuPoints&>(o);
         // Two points per call still reach from (-1,-2,-3) to (4,5,6), so one call adds 2
         // vertices.
         points.AddPoint({-1, -2, -3}, {1, 1, 1, 1}, fixed, max, min);
         points.AddPoint({4, 5, 6}, {1, 1, 1, 1}, fixed, max, min);
       },
       CountOf<ZuPoints>},
      {"triangles", [] { return std::make_unique<ZuTriangles>(); }, 3,
       [](ZuGeometryObject& o, bool fixed, math::float3& max, math::float3& min) {
         // The third corner (0,1,0) lies inside the box of the first two, so the bounds come out
         // as for the other cases.
         static_cast<ZuTriangles&>(o).AddTriangle({-1, -2, -3}, {4, 5, 6}, {0, 1, 0}, {1, 1, 1, 1}, fixed, max,
                                                  min);
       },
       CountOf<ZuTriangles>},
      {"blocks",
       [] {
         auto blocks = std::make_unique<ZuBlocks>();
         // With size (5,7,9) centred at 1.5, the half sizes 2.5, 3.5 and 4.5 give min (1.5-2.5,
         // 1.5-3.5, 1.5-4.5) = (-1,-2,-3) and max (4,5,6).
         blocks->mBlockSize = {5, 7, 9};
         return blocks;
       },
       36,
       [](ZuGeometryObject& o, bool fixed, math::float3& max, math::float3& min) {
         static_cast<ZuBlocks&>(o).AddBlock({1.5f, 1.5f, 1.5f}, {1, 1, 1, 1}, fixed, max, min);
       },
       CountOf<ZuBlocks>},
  };
}

TEST(ViewerModelAppendingTest, AppendsVerticesAndIndicesAndWidensTheBoundsWithoutTouchingAnItem) {
  for (const AddingCase& c : AddingCases()) {
    SCOPED_TRACE(c.name);
    for (const bool fixed : {false, true}) {
      std::unique_ptr<ZuGeometryObject> object = c.make();
      auto earlier = std::make_unique<GeometryItem>();
      earlier->name = "earlier";
      object->AddItem(std::move(earlier));
      auto last = std::make_unique<GeometryItem>();
      last->firstIndex = 7;  // whatever it says, no element changes it
      last->name = "last";
      last->colour1 = 0x123456;
      last->menuId = 2001;
      object->AddItem(std::move(last));

      // Bounds start inverted so that widening is visible; with fixed they must come back
      // unchanged.
      math::float3 max{-FLT_MAX, -FLT_MAX, -FLT_MAX}, min{FLT_MAX, FLT_MAX, FLT_MAX};
      c.add(*object, fixed, max, min);
      // A second element must continue the indices, e.g. a segment gives 0,1 then 2,3.
      c.add(*object, fixed, max, min);

      const std::size_t added = c.vertexCount(*object);
      EXPECT_EQ(added % c.verticesPerElement, 0u);
      // GE rather than EQ because points add 2 vertices per call with verticesPerElement 1.
      EXPECT_GE(added, 2 * c.verticesPerElement);
      ASSERT_EQ(object->mIndices.size(), added);
      // Identity indices: the k-th index equals k across both elements.
      for (std::size_t k = 0; k < added; ++k) ASSERT_EQ(object->mIndices[k], k);
      if (fixed) {
        EXPECT_TRUE(SamePoint(max, {-FLT_MAX, -FLT_MAX, -FLT_MAX}));
        EXPECT_TRUE(SamePoint(min, {FLT_MAX, FLT_MAX, FLT_MAX}));
      } else {
        EXPECT_TRUE(SamePoint(max, {4, 5, 6}));
        EXPECT_TRUE(SamePoint(min, {-1, -2, -3}));
      }
      const std::vector<GeometryItem*> items = object->Items();
      ASSERT_EQ(items.size(), 2u);
      // The adds leave every field of both items as set, including the firstIndex 7 given to the
      // last item.
      EXPECT_EQ(items[0]->firstIndex, 0);
      EXPECT_EQ(items[0]->Name(), "earlier");
      EXPECT_EQ(items[1]->firstIndex, 7);
      EXPECT_EQ(items[1]->Name(), "last");
      EXPECT_EQ(items[1]->colour1, 0x123456);
      EXPECT_EQ(items[1]->MenuId(), 2001u);
      EXPECT_TRUE(items[1]->IsVisible());
    }
  }
}

TEST(ViewerModelAppendingTest, AnObjectWithoutItemsTakesElementsToo) {
  ZuLines lines;
  math::float3 max{}, min{};
  {
    // The segment is added while an AppendingRecord on lines is alive; the block ends it before
    // the checks.
    const ZuGeometryObject::AppendingRecord appending(lines);
    lines.AddSegment({0, 0, 0}, {1, 1, 1}, {1, 1, 1, 1}, false, max, min);
  }
  EXPECT_EQ(lines.mVertices.size(), 2u);
  // The indices still run 0, 1 with no item to hold a firstIndex.
  EXPECT_EQ(lines.mIndices, (std::vector<std::uint32_t>{0, 1}));
  EXPECT_TRUE(lines.Items().empty());
}

}  // namespace
