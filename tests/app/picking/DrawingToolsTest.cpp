/*
 * Tests the drawing tools of the picking application. A menu command switches the mouse mode, and
 * each click on a picked vertex goes into mClickedPicks and a rubber band of line vertices. Once
 * enough ends are clicked, the segment or triangle is appended to a geometry object of the tool's
 * kind in model zero, under one item whose menu entry is made once. SPACE held during a move drops
 * the started shape.
 */
#include "Others/MenuCommands.h"
#include "PickingSupport.h"
#include "scene/ZuLines.h"

namespace velmora_test {
namespace {

class DrawingTools : public PickingApp {
 protected:
  // A and B are vertices 1 and 2 of model one's triangle object, and C is vertex 0 of its lines
  // object, so the tools get clicks that mix object kinds.
  math::float3 A() const { return VertexOf(1, TrianglesObject, 1); }
  math::float3 B() const { return VertexOf(1, TrianglesObject, 2); }
  math::float3 C() const { return VertexOf(1, LinesObject, 0); }
  // Counts the menu registry entries with the given name over all ids: 0 means the name has no
  // entry, 1 means exactly one.
  int DrawnEntries(const std::string& name) const {
    int count = 0;
    for (const auto& [id, entry] : app->mMenuIdRegistry) count += entry.name == name ? 1 : 0;
    return count;
  }
  // Triangle objects keep their vertices in the VerticesPNCT layout and every other kind in
  // VerticesPC, so the branch picks the layout that holds the positions.
  std::vector<math::float3> Positions(const ZuGeometryObject& object) const {
    std::vector<math::float3> positions;
    if (object.mKind == KindTriangles) {
      for (const auto& v : object.VerticesPNCT()) positions.push_back(v.position);
    } else {
      for (const auto& v : object.VerticesPC()) positions.push_back(v.position);
    }
    return positions;
  }
};

TEST_F(DrawingTools, ClickingVerticesDrawsAPolylineIntoModelZero) {
  Command(cmd::DrawLines);
  const int items = app->NamedItemCount();
  MoveAndClick(A());
  MoveAndClick(A());  // the same vertex again adds nothing
  ASSERT_EQ(app->mClickedPicks.size(), 1u);
  // One selected vertex is drawn as a sphere of 401 vertices.
  EXPECT_EQ(app->mSelectedSphereVertices.size(), 401u);
  ASSERT_EQ(app->mRubberBandVertices.size(), 2u);
  EXPECT_EQ(app->mRubberBandIndices, (std::vector<std::uint32_t>{0, 1}));
  EXPECT_EQ(app->mRubberBandVertices[0].position, A());
  // Until a frame moves its end, every rubber-band vertex has the band's colour.
  for (const VertexPC& v : app->mRubberBandVertices) EXPECT_EQ(v.colour, (math::float4{0.0f, 2.8f, 2.4f, 1.0f}));
  // A single clicked end makes no segment, so model zero still has no lines object.
  EXPECT_EQ(ObjectOfKind(0, KindLines), nullptr);

  MoveAndClick(B());
  const ZuGeometryObject* drawn = ObjectOfKind(0, KindLines);
  ASSERT_NE(drawn, nullptr);
  EXPECT_EQ(Positions(*drawn), (std::vector<math::float3>{A(), B()}));
  ASSERT_EQ(drawn->mItems.size(), 1u);
  EXPECT_EQ(drawn->mItems[0]->name, "DrawnLines");
  EXPECT_EQ(app->NamedItemCount(), items + 1);
  EXPECT_EQ(DrawnEntries("DrawnLines"), 1);
  // The end of the segment starts the next one.
  ASSERT_EQ(app->mClickedPicks.size(), 1u);
  // The record now names vertex 2 of the triangle object, which is B.
  EXPECT_EQ(app->mClickedPicks[0], (PickRecord{1, TrianglesObject, 0, 2, KindTriangles, PickVertex}));
  EXPECT_EQ(app->mSelectedSphereVertices.size(), 401u);
  EXPECT_EQ(app->mRubberBandVertices.size(), 2u);

  MoveAndClick(C());
  // Each segment stores both of its ends, so the shared corner B appears twice. The polyline keeps
  // its one item and its one menu entry.
  EXPECT_EQ(Positions(*ObjectOfKind(0, KindLines)), (std::vector<math::float3>{A(), B(), B(), C()}));
  EXPECT_EQ(ObjectOfKind(0, KindLines)->mItems.size(), 1u);
  EXPECT_EQ(app->NamedItemCount(), items + 1);
  EXPECT_EQ(DrawnEntries("DrawnLines"), 1);

  // The rubber band's end follows the mouse every frame.
  DrawFrame();
  // After one frame the band's last vertex has a colour of its own, no longer the band's.
  EXPECT_EQ(app->mRubberBandVertices.back().colour, (math::float4{255, 255, 0, 1}));

  // SPACE held while moving ends the polyline; the next click starts a new one.
  Key(Qt::Key_Space, true);
  MoveTo(ScreenOf(A()));
  Key(Qt::Key_Space, false);
  EXPECT_TRUE(app->mClickedPicks.empty());
  EXPECT_TRUE(app->mRubberBandVertices.empty());
  Click(ScreenOf(A()));
  EXPECT_EQ(app->mClickedPicks.size(), 1u);
  // The new click alone adds no segment: the index list stays at the four of the two segments
  // drawn before.
  EXPECT_EQ(ObjectOfKind(0, KindLines)->mIndices.size(), 4u);
}

TEST_F(DrawingTools, ThreeClickedVerticesMakeATriangleAndTheFourthStartsAnother) {
  Command(cmd::DrawTriangles);
  MoveAndClick(A());
  MoveAndClick(B());
  // Two clicks give three band vertices joined as two edges, 0 to 1 and 1 to 2.
  EXPECT_EQ(app->mRubberBandVertices.size(), 3u);
  EXPECT_EQ(app->mRubberBandIndices, (std::vector<std::uint32_t>{0, 1, 1, 2}));
  EXPECT_EQ(ObjectOfKind(0, KindTriangles), nullptr);
  MoveAndClick(C());
  const ZuGeometryObject* drawn = ObjectOfKind(0, KindTriangles);
  ASSERT_NE(drawn, nullptr);
  EXPECT_EQ(Positions(*drawn), (std::vector<math::float3>{A(), B(), C()}));
  EXPECT_EQ(drawn->mItems.at(0)->name, "DrawnTriangles");
  // The third corner completes the triangle and clears both the picks and the band.
  EXPECT_TRUE(app->mClickedPicks.empty());
  EXPECT_TRUE(app->mRubberBandVertices.empty());
  MoveAndClick(A());
  EXPECT_EQ(app->mClickedPicks.size(), 1u);
  // SPACE abandons the started triangle.
  MoveAndClick(B());
  Key(Qt::Key_Space, true);
  MoveTo(ScreenOf(C()));
  Key(Qt::Key_Space, false);
  MoveAndClick(C());
  EXPECT_EQ(app->mClickedPicks.size(), 1u);
  // After SPACE, the click on C is the first corner of a new triangle, so only the first
  // triangle's three indices exist.
  EXPECT_EQ(ObjectOfKind(0, KindTriangles)->mIndices.size(), 3u);
}

TEST_F(DrawingTools, SurfaceSegmentsGoToTheSurfacesOfModelZero) {
  Command(cmd::DrawSurfaces);
  MoveAndClick(A());
  MoveAndClick(C());
  const ZuGeometryObject* drawn = ObjectOfKind(0, KindSurfaces);
  ASSERT_NE(drawn, nullptr);
  // Surface segments go into a KindSurfaces object; no lines object is made for them.
  EXPECT_EQ(Positions(*drawn), (std::vector<math::float3>{A(), C()}));
  EXPECT_EQ(drawn->mItems.at(0)->name, "DrawnSurfaces");
  EXPECT_EQ(ObjectOfKind(0, KindLines), nullptr);
}

// A loaded item already named "DrawnLines" has the menu entries of that name:
// the drawn item gets none of its own.
TEST_F(DrawingTools, ADrawnItemGetsNoMenuEntriesWhileALoadedItemHasItsName) {
  const std::string project =
      TrianglesRecord("Pit", {"0,0,0,100,0,0,100,100,0"}, 0x808080) + LinesRecord("DrawnLines", {"120,0,0,120,100,0"}, 255);
  ASSERT_TRUE(app->New(WriteFile("drawn-before.kvx", project)));
  DrawFrame();
  ASSERT_EQ(DrawnEntries("DrawnLines"), 1);
  const std::size_t entries = app->mMenuIdRegistry.size();
  Command(cmd::DrawLines);
  MoveAndClick(VertexOf(1, TrianglesObject, 0));
  MoveAndClick(VertexOf(1, TrianglesObject, 1));
  const ZuGeometryObject* drawn = ObjectOfKind(0, KindLines);
  ASSERT_NE(drawn, nullptr);
  ASSERT_EQ(drawn->mItems.size(), 1u);
  EXPECT_EQ(drawn->mItems[0]->name, "DrawnLines");
  // A menuId of 0 shows that the drawn item was given no menu entry.
  EXPECT_EQ(drawn->mItems[0]->menuId, 0u);
  EXPECT_EQ(DrawnEntries("DrawnLines"), 1);
  EXPECT_EQ(app->mMenuIdRegistry.size(), entries);
}

TEST_F(DrawingTools, DrawPointsAndClicksOnNothingDoNothing) {
  Command(cmd::DrawLines);
  // A point far outside the scene picks nothing, so no band starts.
  MoveAndClick({-500, -500, -500});
  EXPECT_TRUE(app->mClickedPicks.empty());
  EXPECT_TRUE(app->mRubberBandVertices.empty());
  Command(40250);  // Draw Points
  ASSERT_EQ(app->mMouseMode, MouseMode::DrawPoints);
  const PickRecord hover = app->mHoverPick;
  MoveAndClick(A());
  // In Draw Points mode a click changes neither the hover record nor the picks, and model zero
  // gets no object.
  EXPECT_EQ(app->mHoverPick, hover);
  EXPECT_TRUE(app->mClickedPicks.empty());
  EXPECT_TRUE(app->mModels[0]->objects.empty());
}

}  // namespace
}  // namespace velmora_test
