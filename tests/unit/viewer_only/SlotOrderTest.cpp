// The virtual operations of the geometry objects in their table order, and the
// operations each build has. Compiled into a test of each build.
//
// The Itanium C++ ABI stores a pointer to a virtual member function as 1 plus
// its byte offset in the virtual table, and gives the destructor the first two
// entries (complete and deleting destructor), so operation k of the table
// (the destructor being operation 1) has entry k for every k from 2 on.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "scene/GeometryItem.h"
#include "scene/Model.h"
#include "scene/ZuBlocks.h"
#include "scene/ZuDHoles.h"
#include "scene/ZuGeometryObject.h"
#include "scene/ZuLines.h"
#include "scene/ZuPoints.h"
#include "scene/ZuSurfaces.h"
#include "scene/ZuTriangles.h"

namespace {

#ifdef VIEWER_ONLY_BUILD
constexpr bool kViewer = true;
#else
constexpr bool kViewer = false;
#endif

// The table entry of a virtual member function; -1 for a non-virtual one.
template <class Member>
std::ptrdiff_t EntryOf(Member member) {
  static_assert(sizeof(Member) == 2 * sizeof(std::ptrdiff_t), "Itanium member function pointer");
  std::ptrdiff_t raw[2];
  std::memcpy(raw, &member, sizeof raw);
  if ((raw[0] & 1) == 0) return -1;
  return (raw[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

// A virtual operation declared after the base's takes the first entry after them.
struct OneOperationMore : ZuGeometryObject {
  virtual void OneMore() = 0;
};

struct Operation {
  std::string name;
  std::ptrdiff_t entry;
};

#define OPERATION(name) Operation{#name, EntryOf(&ZuGeometryObject::name)}

std::vector<Operation> OperationsInTableOrder() {
  return {
      OPERATION(VerticesPC),
      OPERATION(VerticesPNC),
      OPERATION(VerticesPNCT),
      OPERATION(IsSmoothed),
      OPERATION(SetVerticesPNCT),
      OPERATION(SetVerticesPNC),
      OPERATION(SetVerticesPC),
      OPERATION(SetAlpha),
      OPERATION(AddItem),
#ifndef VIEWER_ONLY_BUILD
      OPERATION(InsertItem),
      OPERATION(RemoveItem),
      OPERATION(PurgeEmptyItems),
      OPERATION(RegisterElement),
      OPERATION(RegisterElementIn),
      OPERATION(UnregisterElement),
      OPERATION(ShiftStarts),
      OPERATION(FindItemByName),
#endif
      OPERATION(FindItemByMenuId),
      OPERATION(ReadRecord),
      OPERATION(ReadTexturedRecord),
      OPERATION(Unused),
      OPERATION(ImportMesh),
#ifndef VIEWER_ONLY_BUILD
      OPERATION(WriteRecord),
#endif
      OPERATION(SetLastTriangleUVs),
      OPERATION(ReadNamesRecord),
      OPERATION(CreateBuffers),
      OPERATION(Draw),
      OPERATION(Clear),
      OPERATION(BeginSmoothing),
      OPERATION(KeepNormal),
      OPERATION(SetSmoothedNormal),
      OPERATION(SwapNormals),
#ifndef VIEWER_ONLY_BUILD
      OPERATION(AddPoint),
      OPERATION(AddSegment),
      OPERATION(AddTriangle),
      OPERATION(AddBlock),
      OPERATION(DeletePoint),
      OPERATION(DeleteTriangle),
      OPERATION(DeleteSegment),
      OPERATION(SetElementColour),
#endif
  };
}

#undef OPERATION

TEST(SlotOrderTest, VirtualOperationsSitInTheirOrderWithNothingAfterThem) {
  const std::vector<Operation> operations = OperationsInTableOrder();
  // With the destructor: 24 operations in the viewer build, 41 in the editor build.
  ASSERT_EQ(operations.size() + 1, kViewer ? 24u : 41u);
  for (std::size_t i = 0; i < operations.size(); ++i) {
    EXPECT_EQ(operations[i].entry, static_cast<std::ptrdiff_t>(i + 2)) << operations[i].name;
  }
  EXPECT_EQ(EntryOf(&OneOperationMore::OneMore), static_cast<std::ptrdiff_t>(operations.size() + 2));
}

TEST(SlotOrderTest, AddingOperationsAreVirtualOnlyInTheEditorBuild) {
  const std::pair<const char*, std::ptrdiff_t> adding[] = {
      {"ZuLines::AddSegment", EntryOf(&ZuLines::AddSegment)},
      {"ZuSurfaces::AddSegment", EntryOf(&ZuSurfaces::AddSegment)},
      {"ZuDHoles::AddSegment", EntryOf(&ZuDHoles::AddSegment)},
      {"ZuPoints::AddPoint", EntryOf(&ZuPoints::AddPoint)},
      {"ZuTriangles::AddTriangle", EntryOf(&ZuTriangles::AddTriangle)},
      {"ZuBlocks::AddBlock", EntryOf(&ZuBlocks::AddBlock)},
  };
  for (const auto& [name, entry] : adding) EXPECT_EQ(entry >= 0, !kViewer) << name;
}

// Members that only the editor build has.
#define MEMBER_PROBE(name) \
  template <class T>       \
  concept Has##name = requires { &T::name; };

MEMBER_PROBE(InsertItem)
MEMBER_PROBE(RemoveItem)
MEMBER_PROBE(PurgeEmptyItems)
MEMBER_PROBE(RegisterElement)
MEMBER_PROBE(RegisterElementIn)
MEMBER_PROBE(UnregisterElement)
MEMBER_PROBE(ShiftStarts)
MEMBER_PROBE(FindItemByName)
MEMBER_PROBE(WriteRecord)
MEMBER_PROBE(DeletePoint)
MEMBER_PROBE(DeleteTriangle)
MEMBER_PROBE(DeleteSegment)
MEMBER_PROBE(SetElementColour)
MEMBER_PROBE(AddPoint)
MEMBER_PROBE(AddSegment)
MEMBER_PROBE(AddTriangle)
MEMBER_PROBE(AddBlock)
MEMBER_PROBE(elementCount)
MEMBER_PROBE(elementStarts)
MEMBER_PROBE(AddElementStart)
MEMBER_PROBE(Reset)
MEMBER_PROBE(RemoveObject)
MEMBER_PROBE(RecomputeBounds)
MEMBER_PROBE(AddDrawnLine)
MEMBER_PROBE(AddDrawnSurfaceSegment)
MEMBER_PROBE(AddDrawnTriangle)
MEMBER_PROBE(DeletePickedPoint)
MEMBER_PROBE(DeletePickedSegment)
MEMBER_PROBE(DeletePickedTriangle)
MEMBER_PROBE(Objects)
MEMBER_PROBE(Items)
MEMBER_PROBE(Kind)

#undef MEMBER_PROBE

static_assert(HasInsertItem<ZuGeometryObject> != kViewer);
static_assert(HasRemoveItem<ZuGeometryObject> != kViewer);
static_assert(HasPurgeEmptyItems<ZuGeometryObject> != kViewer);
static_assert(HasRegisterElement<ZuGeometryObject> != kViewer);
static_assert(HasRegisterElementIn<ZuGeometryObject> != kViewer);
static_assert(HasUnregisterElement<ZuGeometryObject> != kViewer);
static_assert(HasShiftStarts<ZuGeometryObject> != kViewer);
static_assert(HasFindItemByName<ZuGeometryObject> != kViewer);
static_assert(HasWriteRecord<ZuLines> != kViewer);
static_assert(HasDeletePoint<ZuPoints> != kViewer);
static_assert(HasDeleteTriangle<ZuTriangles> != kViewer);
static_assert(HasDeleteSegment<ZuDHoles> != kViewer);
static_assert(HasSetElementColour<ZuSurfaces> != kViewer);
// The base has the adding operations only in the editor build, the kinds in both.
static_assert(HasAddPoint<ZuGeometryObject> != kViewer && HasAddPoint<ZuPoints>);
static_assert(HasAddSegment<ZuGeometryObject> != kViewer && HasAddSegment<ZuLines> && HasAddSegment<ZuSurfaces> &&
              HasAddSegment<ZuDHoles>);
static_assert(HasAddTriangle<ZuGeometryObject> != kViewer && HasAddTriangle<ZuTriangles>);
static_assert(HasAddBlock<ZuGeometryObject> != kViewer && HasAddBlock<ZuBlocks>);
static_assert(HaselementCount<GeometryItem> != kViewer);
static_assert(HaselementStarts<GeometryItem> != kViewer);
static_assert(HasAddElementStart<GeometryItem> != kViewer);
static_assert(HasReset<Model> != kViewer);
static_assert(HasRemoveObject<Model> != kViewer);
static_assert(HasRecomputeBounds<Model> != kViewer);
static_assert(HasAddDrawnLine<Model> != kViewer);
static_assert(HasAddDrawnSurfaceSegment<Model> != kViewer);
static_assert(HasAddDrawnTriangle<Model> != kViewer);
static_assert(HasDeletePickedPoint<Model> != kViewer);
static_assert(HasDeletePickedSegment<Model> != kViewer);
static_assert(HasDeletePickedTriangle<Model> != kViewer);
// The accessors that return copies belong to the viewer build.
static_assert(HasObjects<Model> == kViewer);
static_assert(HasItems<ZuGeometryObject> == kViewer);
static_assert(HasKind<ZuGeometryObject> == kViewer);

// The vertex accessors hand out copies in the viewer build, the arrays in the editor build.
template <class Vertex>
using AccessorResult = std::conditional_t<kViewer, std::vector<Vertex>, const std::vector<Vertex>&>;
static_assert(std::is_same_v<decltype(std::declval<const ZuGeometryObject&>().VerticesPC()), AccessorResult<VertexPC>>);
static_assert(
    std::is_same_v<decltype(std::declval<const ZuGeometryObject&>().VerticesPNC()), AccessorResult<VertexPNC>>);
static_assert(
    std::is_same_v<decltype(std::declval<const ZuGeometryObject&>().VerticesPNCT()), AccessorResult<VertexPNCT>>);

}  // namespace
