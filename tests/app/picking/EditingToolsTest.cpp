#include <fstream>
#include <functional>

#include "Others/MenuCommands.h"
#include "PickingSupport.h"

namespace velmora_test {
namespace {

class EditingTools : public PickingApp {
 protected:
  math::float3 Centroid(const ZuGeometryObject& object, std::uint32_t start) const {
    math::float3 sum{};
    for (std::uint32_t k = 0; k < 3; ++k) sum += object.VerticesPNCT().at(object.mIndices.at(start + k)).position;
    return sum * (1.0f / 3.0f);
  }
  // Half a unit inside the model box, on whose edge the second road lies.
  math::float3 RoadMiddle(std::uint32_t firstVertex) const {
    return (VertexOf(1, LinesObject, firstVertex) + VertexOf(1, LinesObject, firstVertex + 1)) * 0.5f +
           math::float3{-0.5f, 0.0f, -0.5f};
  }
  const ZuGeometryObject& Triangles() const { return *app->mModels.at(1)->objects.at(TrianglesObject); }
  const ZuGeometryObject& Roads() const { return *ObjectOfKind(1, KindLines); }
  void SpaceMove(ScreenPoint point) {
    Key(Qt::Key_Space, true);
    MoveTo(point);
    Key(Qt::Key_Space, false);
  }
  int ColourDialogsShown() const {
    int count = 0;
    for (const auto& shown : script->Shown()) count += shown.kind == win::DialogKind::Colour ? 1 : 0;
    return count;
  }
};

TEST_F(EditingTools, DeleteTrianglesRemovesTheClickedTriangleAndAtLastItsItem) {
  Command(cmd::DeleteTriangles);
  const int items = app->NamedItemCount();
  const math::float3 kept = Centroid(Triangles(), 0);
  MoveAndClick(Centroid(Triangles(), 3));
  EXPECT_EQ(Triangles().mIndices.size(), 3u);
  EXPECT_EQ(Centroid(Triangles(), 0), kept);
  EXPECT_EQ(app->mHoverPick, PickRecord{});
  EXPECT_TRUE(app->mClickedPicks.empty());
  EXPECT_EQ(app->NamedItemCount(), items);

  // The last triangle: the item, its object and its two menu entries go, the lines stay.
  const std::uint32_t pitMenu = Triangles().mItems.at(0)->menuId;
  ASSERT_NE(app->GetMenu()->FindCommand(pitMenu), nullptr);
  ASSERT_NE(app->GetMenu()->FindCommand(pitMenu + 10000), nullptr);
  MoveAndClick(kept);
  EXPECT_EQ(ObjectOfKind(1, KindTriangles), nullptr);
  EXPECT_EQ(app->NamedItemCount(), items - 1);
  for (const auto& [id, entry] : app->mMenuIdRegistry) EXPECT_NE(entry.name, "Pit");
  EXPECT_EQ(app->GetMenu()->FindCommand(pitMenu), nullptr);
  EXPECT_EQ(app->GetMenu()->FindCommand(pitMenu + 10000), nullptr);
  ASSERT_NE(ObjectOfKind(1, KindLines), nullptr);
  // Clicking empty space deletes nothing.
  MoveAndClick({-1000, 0, -1000});
  EXPECT_EQ(Roads().mIndices.size(), 4u);
}

TEST_F(EditingTools, DeleteLinesRemovesTheClickedSegment) {
  Command(cmd::DeleteLines);
  MoveAndClick(RoadMiddle(2));
  EXPECT_EQ(Roads().mIndices.size(), 2u);
  EXPECT_EQ(Roads().VerticesPC().at(0).position, VertexOf(1, LinesObject, 0));
  // Delete Points takes no vertex of another kind.
  Command(40215);
  MoveAndClick(VertexOf(1, LinesObject, 0));
  EXPECT_EQ(app->mHoverPick.pickKind, PickVertex);
  EXPECT_TRUE(app->mClickedPicks.empty());
  EXPECT_EQ(Roads().mIndices.size(), 2u);
}

TEST_F(EditingTools, RecolourTrianglesTakesTheScriptedColourOnSpace) {
  Command(cmd::ChangeTrianglesColour);
  MoveAndClick(Centroid(Triangles(), 0));
  MoveAndClick(Centroid(Triangles(), 0));
  ASSERT_EQ(app->mClickedPicks.size(), 1u);
  const math::float4 before = Triangles().VerticesPNCT().at(Triangles().mIndices.at(4)).colour;
  script->Push(win::DialogAnswer::Colour(0x00FF0000));  // blue, 0x00BBGGRR
  SpaceMove(ScreenOf(Centroid(Triangles(), 0)));
  EXPECT_EQ(ColourDialogsShown(), 1);
  ASSERT_FALSE(script->Shown().empty());
  EXPECT_TRUE(script->Shown().back().fullOpen);
  EXPECT_EQ(script->Shown().back().initialColour, 0u);
  for (std::uint32_t k = 0; k < 3; ++k) {
    EXPECT_EQ(Triangles().VerticesPNCT().at(Triangles().mIndices.at(k)).colour, (math::float4{0, 0, 1, 1}));
  }
  EXPECT_EQ(Triangles().VerticesPNCT().at(Triangles().mIndices.at(4)).colour, before);
  EXPECT_TRUE(app->mClickedPicks.empty());
  // The drawn frame shows the new colour on the recoloured triangle only.
  MoveTo({3, 3});
  ASSERT_EQ(app->mHoverPick, PickRecord{});
  const gpu::Image frame = DrawFrame();
  const auto pixelAt = [&](math::float3 point) {
    const ScreenPoint at = ScreenOf(point);
    return frame.Pixel(static_cast<unsigned>(at.x), static_cast<unsigned>(at.y));
  };
  const std::uint8_t* recoloured = pixelAt(Centroid(Triangles(), 0));
  EXPECT_GT(recoloured[2], recoloured[0] + 40);
  EXPECT_GT(recoloured[2], recoloured[1] + 40);
  const std::uint8_t* kept = pixelAt(Centroid(Triangles(), 3));
  EXPECT_LT(std::abs(kept[2] - kept[0]), 10);
  // SPACE with nothing selected opens no dialog.
  SpaceMove(ScreenOf(Centroid(Triangles(), 0)));
  EXPECT_EQ(ColourDialogsShown(), 1);
}

TEST_F(EditingTools, RecolourLinesCancelledChangesNothingButClearsTheSelection) {
  Command(cmd::ChangeLinesColour);
  MoveAndClick(RoadMiddle(0));
  MoveAndClick(RoadMiddle(2));
  ASSERT_EQ(app->mClickedPicks.size(), 2u);
  EXPECT_EQ(app->mSelectedTubeVertices.size(), 16u);
  const math::float4 red = Roads().VerticesPC().at(0).colour;
  script->Push(win::DialogAnswer::Cancel());
  SpaceMove(ScreenOf(RoadMiddle(2)));
  EXPECT_EQ(ColourDialogsShown(), 1);
  for (const auto& v : Roads().VerticesPC()) EXPECT_EQ(v.colour, red);
  EXPECT_TRUE(app->mClickedPicks.empty());
  EXPECT_TRUE(app->mSelectedTubeVertices.empty());

  // Accepted, every selected segment takes the colour.
  MoveAndClick(RoadMiddle(0));
  MoveAndClick(RoadMiddle(2));
  script->Push(win::DialogAnswer::Colour(0x0000FF00));
  SpaceMove(ScreenOf(RoadMiddle(2)));
  for (const auto& v : Roads().VerticesPC()) EXPECT_EQ(v.colour, (math::float4{0, 1, 0, 1}));
}

// A project of one straight line along an axis has a model box flat in two
// axes; the line is still hovered, recoloured and deleted under the pointer.
TEST_F(EditingTools, AStraightLineAlongAnAxisIsHoveredRecolouredAndDeleted) {
  ASSERT_TRUE(app->New(WriteFile("line.kvx", LinesRecord("Edge", {"0,0,0,100,0,0"}, 255))));
  DrawFrame();
  const ZuGeometryObject* line = ObjectOfKind(1, KindLines);
  ASSERT_NE(line, nullptr);
  ASSERT_EQ(app->mModels[1]->halfExtent.y, 0.0f);
  ASSERT_EQ(app->mModels[1]->halfExtent.z, 0.0f);
  const math::float3 middle = (line->VerticesPC().at(0).position + line->VerticesPC().at(1).position) * 0.5f;
  const PickRecord hovered{1, 0, 0, 0, KindLines, PickSegment};

  Command(cmd::ChangeLinesColour);
  MoveAndClick(middle);
  ASSERT_EQ(app->mClickedPicks, std::vector<PickRecord>{hovered});
  script->Push(win::DialogAnswer::Colour(0x0000FF00));
  SpaceMove(ScreenOf(middle));
  for (const auto& v : line->VerticesPC()) EXPECT_EQ(v.colour, (math::float4{0, 1, 0, 1}));

  Command(cmd::DeleteLines);
  const ScreenPoint beside = ScreenOf(middle);
  MoveTo({beside.x, beside.y + 2});
  EXPECT_EQ(app->mHoverPick, hovered);
  Click({beside.x, beside.y + 2});
  EXPECT_EQ(ObjectOfKind(1, KindLines), nullptr);
}

// A mode change keeps the last hovered record highlighted; a click before the
// next mouse move must not hand a record of another pick kind to the tool (a
// vertex as a segment or triangle to delete or recolour, a triangle as a vertex
// to draw from).
TEST_F(EditingTools, AToolTakesNoHoveredRecordLeftByAnotherModesPick) {
  struct Case {
    std::uint32_t pickMode;
    std::function<math::float3()> point;
    PickKind hoveredKind;
    std::uint32_t tool;
  };
  const Case cases[] = {
      {cmd::PickTriangles, [&] { return Centroid(Triangles(), 3); }, PickTriangle, cmd::DrawLines},
      {cmd::PickVertices, [&] { return Roads().VerticesPC().at(1).position; }, PickVertex, cmd::ChangeLinesColour},
      {cmd::PickVertices, [&] { return Roads().VerticesPC().at(0).position; }, PickVertex, cmd::DeleteLines},
      {cmd::PickVertices, [&] { return Triangles().VerticesPNCT().at(0).position; }, PickVertex,
       cmd::DeleteTriangles},
      {cmd::PickLines, [&] { return RoadMiddle(0); }, PickSegment, cmd::DrawTriangles},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    Command(c.pickMode);
    const ScreenPoint at = ScreenOf(c.point());
    MoveTo(at);
    ASSERT_EQ(app->mHoverPick.pickKind, c.hoveredKind);
    const PickRecord hovered = app->mHoverPick;
    Command(c.tool);
    Click(at);
    EXPECT_TRUE(app->mClickedPicks.empty());
    EXPECT_TRUE(app->mSelectedSphereVertices.empty());
    EXPECT_TRUE(app->mSelectedTubeVertices.empty());
    EXPECT_EQ(app->mHoverPick, hovered);  // still highlighted
    EXPECT_EQ(Triangles().mIndices.size(), 6u);
    EXPECT_EQ(Roads().mIndices.size(), 4u);
    EXPECT_TRUE(app->mModels[0]->objects.empty());
    // Nothing selected, so SPACE opens no colour dialog.
    SpaceMove(at);
  }
  EXPECT_EQ(ColourDialogsShown(), 0);
}

// A record without elements leaves an empty item beside the one clicked; the
// deletion removes it from the object, and with it its menu entries, while the
// clicked item keeps its own.
TEST_F(EditingTools, ADeletionThatRemovesAnEmptyItemRemovesThatItemsMenuEntriesOnly) {
  const std::string project =
      LinesRecord("Unused", {}, 255) + LinesRecord("Roads", {"120,0,0,120,100,0", "120,100,0,160,100,0"}, 255);
  ASSERT_TRUE(app->New(WriteFile("empty-record.kvx", project)));
  DrawFrame();
  const ZuGeometryObject* lines = ObjectOfKind(1, KindLines);
  ASSERT_NE(lines, nullptr);
  ASSERT_EQ(lines->mItems.size(), 2u);
  ASSERT_TRUE(lines->mItems[0]->elementStarts.empty());
  const std::uint32_t unusedMenu = lines->mItems[0]->menuId;
  const std::uint32_t roadsMenu = lines->mItems[1]->menuId;
  ASSERT_NE(app->GetMenu()->FindCommand(unusedMenu), nullptr);
  ASSERT_NE(app->GetMenu()->FindCommand(roadsMenu), nullptr);
  const int items = app->NamedItemCount();

  Command(cmd::DeleteLines);
  MoveAndClick((lines->VerticesPC().at(0).position + lines->VerticesPC().at(1).position) * 0.5f);
  ASSERT_EQ(lines->mItems.size(), 1u);
  EXPECT_EQ(lines->mItems[0]->name, "Roads");
  EXPECT_EQ(lines->mIndices.size(), 2u);
  EXPECT_EQ(app->NamedItemCount(), items - 1);
  EXPECT_NE(app->GetMenu()->FindCommand(roadsMenu), nullptr);
  EXPECT_NE(app->GetMenu()->FindCommand(roadsMenu + 10000), nullptr);
  ASSERT_TRUE(app->mMenuIdRegistry.contains(roadsMenu));
  EXPECT_EQ(app->mMenuIdRegistry.at(roadsMenu).name, "Roads");
  EXPECT_EQ(app->GetMenu()->FindCommand(unusedMenu), nullptr);
  EXPECT_EQ(app->GetMenu()->FindCommand(unusedMenu + 10000), nullptr);
  EXPECT_FALSE(app->mMenuIdRegistry.contains(unusedMenu));

  // The last segment: now the clicked item goes with its entries.
  MoveAndClick((lines->VerticesPC().at(0).position + lines->VerticesPC().at(1).position) * 0.5f);
  EXPECT_EQ(ObjectOfKind(1, KindLines), nullptr);
  EXPECT_EQ(app->NamedItemCount(), items - 2);
  EXPECT_EQ(app->GetMenu()->FindCommand(roadsMenu), nullptr);
  EXPECT_FALSE(app->mMenuIdRegistry.contains(roadsMenu));
}

// Delete Points: one of several points leaves the menus as they are; the last
// point of an item takes the item's two entries, and the kind's All/None
// checks follow the items that are left.
TEST_F(EditingTools, DeletePointsTakesTheMenusOfTheItemWhoseLastPointGoes) {
  const std::string project =
      "\"Torvek\",\"PTS\",3,4,2,3\n16711935,0,0,\"D1\"\n\"Stations\",0,0,\"\"\n#TRUE#\n10,90,3\n30,90,3\n"
      "\"Torvek\",\"PTS\",3,4,1,3\n255,0,0,\"D1\"\n\"Marker\",0,0,\"\"\n#TRUE#\n80,20,3\n";
  ASSERT_TRUE(app->New(WriteFile("points.kvx", project)));
  DrawFrame();
  const ZuGeometryObject* points = ObjectOfKind(1, KindPoints);
  ASSERT_NE(points, nullptr);
  ASSERT_EQ(points->mItems.size(), 2u);
  const std::uint32_t stationsMenu = points->mItems[0]->menuId;
  const std::uint32_t markerMenu = points->mItems[1]->menuId;
  constexpr std::uint32_t allPoints = cmd::VisibleAllFirst + 2 * (KindPoints - 1);
  const int items = app->NamedItemCount();

  Command(cmd::DeletePoints);
  MoveAndClick(points->VerticesPC().at(1).position);
  ASSERT_EQ(points->VerticesPC().size(), 2u);
  EXPECT_EQ(app->NamedItemCount(), items);
  EXPECT_NE(app->GetMenu()->FindCommand(stationsMenu), nullptr);
  EXPECT_NE(app->GetMenu()->FindCommand(markerMenu), nullptr);

  // Stations hidden: the kind's items are mixed, so neither All nor None is checked.
  Command(stationsMenu);
  ASSERT_FALSE(points->mItems[0]->visible);
  ASSERT_FALSE(app->GetMenu()->IsChecked(allPoints));
  ASSERT_FALSE(app->GetMenu()->IsChecked(allPoints + 1));
  MoveAndClick(points->VerticesPC().at(1).position);
  ASSERT_EQ(points->mItems.size(), 1u);
  EXPECT_EQ(app->NamedItemCount(), items - 1);
  EXPECT_EQ(app->GetMenu()->FindCommand(markerMenu), nullptr);
  EXPECT_EQ(app->GetMenu()->FindCommand(markerMenu + 10000), nullptr);
  EXPECT_NE(app->GetMenu()->FindCommand(stationsMenu), nullptr);
  // Only the hidden Stations are left: None is checked, All is not.
  EXPECT_FALSE(app->GetMenu()->IsChecked(allPoints));
  EXPECT_TRUE(app->GetMenu()->IsChecked(allPoints + 1));
}

// A mesh from a model file shares its vertices: picks read corners through the
// index list and the tools address the element by its index position.
TEST_F(EditingTools, AnImportedSharedVertexMeshIsPickedHighlightedAndDeletedInsideItsArrays) {
  WriteFile("quad.mtl", "newmtl grey\nKd 0.5 0.5 0.5\nKa 0.5 0.5 0.5\n");
  const std::string obj = WriteFile(
      "quad.obj", "mtllib quad.mtl\nusemtl grey\nv 0 0 0\nv 100 0 0\nv 100 100 0\nv 0 100 0\nf 1 2 3\nf 1 3 4\n");
  ASSERT_TRUE(app->New(obj));
  DrawFrame();
  const ZuGeometryObject* mesh = ObjectOfKind(1, KindTriangles);
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->mIndices.size(), 6u);
  app->mGizmoVB.reset();
  app->mBackgroundColour = {0.2f, 0.4f, 0.6f, 1.0f};
  Command(cmd::PickTriangles);
  MoveTo({2, 2});
  const gpu::Image plain = DrawFrame();
  for (const std::uint32_t start : {0u, 3u}) {
    MoveTo(ScreenOf(Centroid(*mesh, start)));
    EXPECT_EQ(app->mHoverPick, (PickRecord{1, 0, 0, start, KindTriangles, PickTriangle}));
    std::vector<gpu::DrawCall> calls;
    const gpu::Image hovered = DrawFrameRecording(calls);
    // The last draw is the hovered triangle, from the mesh's own buffers.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().count, 3u);
    EXPECT_EQ(calls.back().start, start);
    EXPECT_EQ(calls.back().indexBuffer, mesh->mIndexBuffer.get());
    int changed = 0;
    for (std::size_t i = 0; i < plain.rgba.size(); i += 4) changed += plain.rgba[i] != hovered.rgba[i] ? 1 : 0;
    EXPECT_GT(changed, 500) << start;
  }
  Command(cmd::PickVertices);
  MoveTo(ScreenOf(mesh->VerticesPNCT().at(mesh->mIndices.at(5)).position));
  ASSERT_EQ(app->mHoverPick.pickKind, PickVertex);
  EXPECT_LT(app->mHoverPick.element, mesh->mIndices.size());
  DrawFrame();

  Command(cmd::DeleteTriangles);
  const math::float3 second = Centroid(*mesh, 3);
  MoveAndClick(second);
  ASSERT_EQ(mesh->mIndices.size(), 3u);
  for (const std::uint32_t index : mesh->mIndices) EXPECT_LT(index, mesh->VerticesPNCT().size());
  DrawFrame();
}

}  // namespace
}  // namespace velmora_test
