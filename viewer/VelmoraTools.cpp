// The mouse tools of the Tools menu: what a click does in each mouse mode, the
// drawing of lines, surface segments and triangles between clicked vertices,
// the deleting and recolouring of picked elements, and the rubber band.
#include <algorithm>
#include <new>
#include <optional>
#include <vector>

#include "Others/ColourDialog.h"
#include "platform/win/Input.h"
#include "scene/GeometryKind.h"
#include "scene/ImmutableBuffer.h"
#include "viewer/PickMath.h"
#include "viewer/ScenePicks.h"
#include "viewer/Velmora.h"

namespace {

constexpr math::float4 RubberBandColour{0.0f, 2.8f, 2.4f, 1.0f};
constexpr math::float4 RubberBandEndColour{255.0f, 255.0f, 0.0f, 1.0f};

// The menu command numbers of the object's items, in item order; items without
// one are left out. Into a list with room for them.
void ItemMenuIds(const ZuGeometryObject& object, std::vector<std::uint32_t>& menuIds) {
  // The list is cleared first, so it holds only this object's numbers. An item whose number is 0
  // has none.
  menuIds.clear();
  for (const auto& item : object.mItems) {
    if (item->menuId != 0) menuIds.push_back(item->menuId);
  }
}

}  // namespace

void Velmora::ClearSelectionCommand() { ClearSelection(); }

void Velmora::OnMouseDown(std::uint32_t buttons, int x, int y) {
  // In camera mode the base class handles the press first. A left press still reaches the tool
  // switch, where it clears the selection unless left shift is held.
  if (mMouseMode == MouseMode::Camera) SceneViewApp::OnMouseDown(buttons, x, y);
  if ((buttons & win::MK_LBUTTON) == 0) return;
  // A hover record that no longer names an element (the scene changed under
  // the pointer) counts as nothing hovered.
  if (mHoverPick.pickKind != PickNone && !PickedVertexPosition(mModels, mHoverPick)) mHoverPick = PickRecord{};
  try {
    LeftClickTool();
  } catch (const std::bad_alloc&) {
    // When memory runs out, nothing half-built is kept, and the exception still reaches the
    // caller.
    DropToolState();
    throw;
  }
}

void Velmora::DropToolState() {
  ClearSelection();
  mHoverPick = PickRecord{};
}

PickKind Velmora::HoverPickKindOf(MouseMode mode) {
  switch (mode) {
    case MouseMode::PickTriangles:
    case MouseMode::DeleteTriangles:
    case MouseMode::ChangeTrianglesColour: return PickTriangle;
    case MouseMode::PickVertices:
    case MouseMode::DrawLines:
    case MouseMode::DrawSurfaces:
    case MouseMode::DrawTriangles:
    case MouseMode::DeletePoints: return PickVertex;
    case MouseMode::PickLines:
    case MouseMode::DeleteLines:
    case MouseMode::ChangeLinesColour: return PickSegment;
    case MouseMode::Camera:
    case MouseMode::DrawPoints: return PickNone;
  }
  // Reached only for a value outside the listed modes.
  return PickNone;
}

void Velmora::LeftClickTool() {
  // The hover record stays highlighted across a mode change, but a tool takes
  // only the kind of record its own hover pick makes: a vertex is no segment to
  // delete or recolour, a triangle no vertex to draw from.
  const bool hovered = mHoverPick.pickKind != PickNone && mHoverPick.pickKind == HoverPickKindOf(mMouseMode);
  switch (mMouseMode) {
    case MouseMode::DrawPoints: return;
    case MouseMode::DrawLines:
    case MouseMode::DrawSurfaces:
    case MouseMode::DrawTriangles: ClickDrawingTool(hovered); return;
    case MouseMode::DeletePoints:
      // Only a vertex of a point object is taken. A point is deleted only when the selection holds
      // exactly one record. A selection left with several records from another mode blocks
      // deletion until it is cleared.
      if (hovered && mHoverPick.geometryKind == KindPoints) AddPickIfNew(mClickedPicks, mHoverPick);
      if (mClickedPicks.size() == 1) {
        DeletePickedPoint(mClickedPicks.front());
        ClearSelection();
      }
      return;
    case MouseMode::DeleteLines:
    case MouseMode::DeleteTriangles:
      if (hovered) AddPickIfNew(mClickedPicks, mHoverPick);
      if (mClickedPicks.size() == 1) {
        if (mMouseMode == MouseMode::DeleteLines) {
          DeletePickedSegment(mClickedPicks.front());
        } else {
          DeletePickedTriangle(mClickedPicks.front());
        }
        ClearSelection();
      }
      return;
    case MouseMode::ChangeLinesColour:
      // Segments get a selection tube. Triangles add only the record, since their highlight is
      // drawn from the object's own buffers. The recolour itself runs when space is pressed, in
      // HoverStep.
      if (hovered && AddPickIfNew(mClickedPicks, mHoverPick)) AddSelectedSegmentTube(mHoverPick, mPickTolerance);
      return;
    case MouseMode::ChangeTrianglesColour:
      if (hovered) AddPickIfNew(mClickedPicks, mHoverPick);
      return;
    case MouseMode::Camera:
    case MouseMode::PickTriangles:
    case MouseMode::PickVertices:
    case MouseMode::PickLines: break;
  }
  // Reached by the pick modes and camera mode. Without left shift, each click starts a new
  // selection, so a click with nothing hovered simply empties it.
  if (!win::KeyIsDown(win::VK_LSHIFT)) ClearSelection();
  if (!hovered) return;
  if (mMouseMode == MouseMode::PickTriangles) {
    AddPickIfNew(mClickedPicks, mHoverPick);
  } else if (mMouseMode == MouseMode::PickVertices) {
    // AddPickIfNew is true only for a new record, so clicking the same vertex twice adds no second
    // sphere and sphere k stays aligned with its record.
    if (AddPickIfNew(mClickedPicks, mHoverPick)) AddSelectedVertexSphere(mHoverPick, mPickTolerance);
  } else if (mMouseMode == MouseMode::PickLines) {
    if (AddPickIfNew(mClickedPicks, mHoverPick)) AddSelectedSegmentTube(mHoverPick, mPickTolerance);
  }
}

void Velmora::ClickDrawingTool(bool hovered) {
  // A new vertex gets its sphere, and the rubber band is rebuilt through every pick and on to the
  // mouse.
  if (hovered && AddPickIfNew(mClickedPicks, mHoverPick)) {
    AddSelectedVertexSphere(mHoverPick, mPickTolerance);
    RebuildRubberBand(mClickedPicks);
  }
  if (mMouseMode == MouseMode::DrawTriangles) {
    // Three picks make a triangle, and the tool starts over with an empty selection.
    if (mClickedPicks.size() == 3) {
      CreateDrawnTriangle(mClickedPicks);
      ClearSelection();
    }
    return;
  }
  // Lines and surface segments chain. After two picks the segment is made, and ContinuePolyline
  // keeps the last clicked vertex as the start of the next one.
  if (mClickedPicks.size() == 2) {
    if (mMouseMode == MouseMode::DrawLines) {
      CreateDrawnLine(mClickedPicks);
    } else {
      CreateDrawnSurfaceSegment(mClickedPicks);
    }
    ContinuePolyline();
  }
}

void Velmora::ContinuePolyline() {
  // Copied before ClearSelection, which does not touch the hover record. With nothing hovered, the
  // chain ends with an empty selection.
  const PickRecord end = mHoverPick;
  ClearSelection();
  if (end.pickKind == PickNone) return;
  AddPickIfNew(mClickedPicks, end);
  AddSelectedVertexSphere(end, mPickTolerance);
  RebuildRubberBand(mClickedPicks);
}

math::float3 Velmora::MousePoint() const { return MousePointAtDepthOne(CurrentPickCamera(), mLastMouseX, mLastMouseY); }

void Velmora::RebuildRubberBand(const std::vector<PickRecord>& picks) {
  // The indices form a line list from each resolved pick to the next and then to the mouse. With
  // picks A and B, the vertices are A, B and the mouse, and the indices are 0, 1, 1, 2. Picks that
  // no longer resolve are skipped.
  mRubberBandVertices.clear();
  mRubberBandIndices.clear();
  for (const PickRecord& pick : picks) {
    const std::optional<math::float3> position = PickedVertexPosition(mModels, pick);
    if (!position) continue;
    const auto n = static_cast<std::uint32_t>(mRubberBandVertices.size());
    if (n == 0) {
      mRubberBandIndices.push_back(0);
    } else {
      mRubberBandIndices.insert(mRubberBandIndices.end(), {n, n});
    }
    mRubberBandVertices.push_back({*position, RubberBandColour});
  }
  mRubberBandIndices.push_back(static_cast<std::uint32_t>(mRubberBandVertices.size()));
  mRubberBandVertices.push_back({MousePoint(), RubberBandColour});
  RemakeImmutableBuffer<VertexPC>(md3dDevice.get(), gpu::BindVertexBuffer, mRubberBandVertices, mRubberBandVB);
  RemakeImmutableBuffer<std::uint32_t>(md3dDevice.get(), gpu::BindIndexBuffer, mRubberBandIndices, mRubberBandIB);
}

void Velmora::RubberBandFollowMouse() {
  if (mRubberBandVertices.empty()) return;
  // Only the last vertex moves, and it takes the end colour. The index buffer is left as it is.
  mRubberBandVertices.back() = {MousePoint(), RubberBandEndColour};
  RemakeImmutableBuffer<VertexPC>(md3dDevice.get(), gpu::BindVertexBuffer, mRubberBandVertices, mRubberBandVB);
}

void Velmora::AppendDrawnItemMenus(const char* itemName, std::uint32_t kind) {
  // When the registry already holds an entry of this name, the menus already have it and nothing
  // is added.
  for (const auto& [menuId, entry] : mMenuIdRegistry) {
    if (entry.name == itemName) return;
  }
  bool holdsKind = false;
  // True only when model 0 holds an object of the drawn kind. The Create callers have already
  // checked that a model exists.
  for (const auto& object : mModels.front()->objects) holdsKind = holdsKind || object->mKind == kind;
  if (!holdsKind) return;
  // An empty result means no item needed a number or the kind's numbers were used up. Entries are
  // made only for the first number handed out.
  const std::vector<std::uint32_t> assigned = AssignMenuIds();
  if (assigned.empty()) return;
  try {
    AppendObjectMenuItems(assigned.front());
    SyncAllNoneChecks(assigned.front());
  } catch (const std::bad_alloc&) {
    // The item keeps its element without a number, as an item beyond a kind's
    // numbers does; the next element drawn of its kind numbers it again.
    RemoveObjectMenuItems(assigned.front());
    UnregisterMenuId(assigned.front());
    for (const auto& object : mModels.front()->objects) {
      if (GeometryItem* item = object->FindItemByMenuId(assigned.front())) item->menuId = 0;
    }
    throw;
  }
}

void Velmora::CreateDrawnLine(const std::vector<PickRecord>& picks) {
  // Both ends must still resolve. The new line goes into model 0.
  if (picks.size() < 2 || mModels.empty() || !md3dDevice) return;
  const auto first = PickedVertexPosition(mModels, picks[0]);
  const auto second = PickedVertexPosition(mModels, picks[1]);
  if (!first || !second) return;
  mModels.front()->AddDrawnLine(*first, *second, mSceneBoundsMax, mSceneBoundsMin, *md3dDevice, mNamedItemCount);
  // The item name depends on the tool. AppendDrawnItemMenus adds its menu entries only once.
  AppendDrawnItemMenus("DrawnLines", KindLines);
}

void Velmora::CreateDrawnSurfaceSegment(const std::vector<PickRecord>& picks) {
  if (picks.size() < 2 || mModels.empty() || !md3dDevice) return;
  const auto first = PickedVertexPosition(mModels, picks[0]);
  const auto second = PickedVertexPosition(mModels, picks[1]);
  if (!first || !second) return;
  mModels.front()->AddDrawnSurfaceSegment(*first, *second, mSceneBoundsMax, mSceneBoundsMin, *md3dDevice,
                                          mNamedItemCount);
  AppendDrawnItemMenus("DrawnSurfaces", KindSurfaces);
}

void Velmora::CreateDrawnTriangle(const std::vector<PickRecord>& picks) {
  if (picks.size() < 3 || mModels.empty() || !md3dDevice) return;
  const auto first = PickedVertexPosition(mModels, picks[0]);
  const auto second = PickedVertexPosition(mModels, picks[1]);
  const auto third = PickedVertexPosition(mModels, picks[2]);
  if (!first || !second || !third) return;
  mModels.front()->AddDrawnTriangle(*first, *second, *third, mSceneBoundsMax, mSceneBoundsMin, *md3dDevice,
                                    mNamedItemCount);
  AppendDrawnItemMenus("DrawnTriangles", KindTriangles);
}

void Velmora::DeletePicked(const PickRecord& pick,
                           void (Model::*deleteElement)(const PickRecord&, math::float3&, math::float3&, gpu::Device&,
                                                        int&)) {
  if (!md3dDevice || pick.modelIndex >= mModels.size()) return;
  Model& model = *mModels[pick.modelIndex];
  if (pick.objectIndex >= model.objects.size()) return;
  const ZuGeometryObject* object = model.objects[pick.objectIndex].get();
  if (pick.itemIndex >= object->mItems.size()) return;
  // Only a drop in the named-item count after the call starts the menu bookkeeping below.
  const std::int32_t before = mNamedItemCount;
  // Besides the clicked item, every item already without elements leaves the
  // object, so each vanished item is looked for, not only the clicked one. The
  // lists are made before the deletion: once it is done, its bookkeeping
  // needs no memory.
  std::vector<std::uint32_t> menuIdsBefore;
  menuIdsBefore.reserve(object->mItems.size());
  ItemMenuIds(*object, menuIdsBefore);
  std::vector<std::uint32_t> menuIdsAfter;
  menuIdsAfter.reserve(menuIdsBefore.size());
  // A change in the object count means the object itself left. In that case menuIdsAfter stays
  // empty, and every number the object had is dropped.
  const std::size_t objectsBefore = model.objects.size();
  bool buffersMade = true;
  try {
    (model.*deleteElement)(pick, mSceneBoundsMax, mSceneBoundsMin, *md3dDevice, mNamedItemCount);
  } catch (const std::bad_alloc&) {
    buffersMade = false;  // the deletion is done; the object's buffers are not
  }
  if (mNamedItemCount < before) {
    // The deletion removes no object but the clicked element's.
    if (model.objects.size() == objectsBefore) ItemMenuIds(*object, menuIdsAfter);
    // Sorted for the binary search. For example, before {3, 7, 9} and after {7} drops 3 and 9.
    std::ranges::sort(menuIdsAfter);
    for (const std::uint32_t menuId : menuIdsBefore) {
      if (std::ranges::binary_search(menuIdsAfter, menuId)) continue;
      UnregisterMenuId(menuId);
      RemoveObjectMenuItems(menuId);
      SyncAllNoneChecks(menuId);
    }
  }
  // Models after the first that lost all their objects are dropped, and the camera is refitted.
  // The hover record is cleared because its indices may now name another element.
  DropEmptyModels();
  mHoverPick = PickRecord{};
  // The deletion and its menu changes stay in place. The caller learns of the missing buffers
  // through this bad_alloc, and OnMouseDown then drops the tool state.
  if (!buffersMade) throw std::bad_alloc();
}

void Velmora::DeletePickedPoint(const PickRecord& pick) { DeletePicked(pick, &Model::DeletePickedPoint); }

void Velmora::DeletePickedSegment(const PickRecord& pick) { DeletePicked(pick, &Model::DeletePickedSegment); }

void Velmora::DeletePickedTriangle(const PickRecord& pick) { DeletePicked(pick, &Model::DeletePickedTriangle); }

void Velmora::RecolourPicks(const std::vector<PickRecord>& picks) {
  // With no picks, no colour dialog opens. If the dialog is cancelled, nothing changes.
  if (picks.empty()) return;
  math::float4 colour;
  if (!ChooseColour(colour, mMainWindow.get())) return;
  for (const PickRecord& pick : picks) {
    if (pick.modelIndex >= mModels.size()) continue;
    const Model& model = *mModels[pick.modelIndex];
    if (pick.objectIndex >= model.objects.size()) continue;
    ZuGeometryObject& object = *model.objects[pick.objectIndex];
    object.SetElementColour(pick, colour);
    if (!md3dDevice) continue;
    // Buffers are remade per record, so an object picked several times is rebuilt each time. If
    // one rebuild fails, the objects handled before it keep their new colour.
    gpu::IgnoreResult(object.CreateBuffers(*md3dDevice));  // shows in BuffersComplete
    if (!object.BuffersComplete()) throw std::bad_alloc();
  }
}
