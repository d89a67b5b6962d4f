/*
 * Checks that the pick modes find the triangle, vertex or segment under the pointer, that left
 * clicks build the selection, and that highlights show in drawn frames. The project is model 1, a
 * square of two triangles and two line segments beside it. Each test picks a mode with a menu
 * command, then drives moves, clicks and Shift keys through the PickingApp helpers. It then checks
 * mHoverPick, mClickedPicks, the highlight sphere or tube buffers, or counts changed pixels
 * between frames. Aim points come from the stored vertices, so they follow the model rather than
 * fixed pixels.
 */
#include "Others/MenuCommands.h"
#include "PickingSupport.h"
#include "platform/win/Input.h"
#include "scene/ChunkPlan.h"
#include "scene/ZuTriangles.h"

namespace velmora_test {
namespace {

// Counts pixels whose summed red, green and blue difference exceeds 30, ignoring alpha. For
// example, (100,100,100) against (110,110,115) sums to 35 and counts. The loop steps four bytes at
// a time and stops at the shorter buffer, so only the common prefix of unequal images is compared.
int CountDifferent(const gpu::Image& a, const gpu::Image& b) {
  int count = 0;
  for (std::size_t i = 0; i + 3 < a.rgba.size() && i + 3 < b.rgba.size(); i += 4) {
    if (std::abs(a.rgba[i] - b.rgba[i]) + std::abs(a.rgba[i + 1] - b.rgba[i + 1]) +
            std::abs(a.rgba[i + 2] - b.rgba[i + 2]) > 30) {
      ++count;
    }
  }
  return count;
}

class HoverAndSelection : public PickingApp {
 protected:
  // Averages three consecutive vertices of the triangles object; 0 and 3 give the two triangles.
  // Aiming at the interior keeps the pointer off the shared diagonal, where either triangle could
  // be hit.
  math::float3 Centroid(std::uint32_t firstVertex) const {
    return (VertexOf(1, TrianglesObject, firstVertex) + VertexOf(1, TrianglesObject, firstVertex + 1) +
            VertexOf(1, TrianglesObject, firstVertex + 2)) *
           (1.0f / 3.0f);
  }
  // Half a unit inside the model box: the second road lies on its edge, and only
  // rays that meet the box are searched.
  math::float3 RoadMiddle(std::uint32_t firstVertex) const {
    // Vertices 0 and 1 make the first road and 2 and 3 the second, as the length check in the
    // vertex test relies on.
    return (VertexOf(1, LinesObject, firstVertex) + VertexOf(1, LinesObject, firstVertex + 1)) * 0.5f +
           math::float3{-0.5f, 0.0f, -0.5f};
  }
  // A pixel near the top-left corner that the tests expect to hit no geometry.
  const ScreenPoint nowhere{3, 3};
};

TEST_F(HoverAndSelection, TrianglesAreHoveredUnderThePointerAndClicksSelectThemShiftAdding) {
  Command(cmd::PickTriangles);
  ASSERT_EQ(app->mMouseMode, MouseMode::PickTriangles);
  // The fourth field is the element, the first vertex of the triangle: 3 for the second triangle,
  // 0 for the first.
  const PickRecord second{1, TrianglesObject, 0, 3, KindTriangles, PickTriangle};
  const PickRecord first{1, TrianglesObject, 0, 0, KindTriangles, PickTriangle};
  MoveTo(ScreenOf(Centroid(3)));
  EXPECT_EQ(app->mHoverPick, second);
  Click(ScreenOf(Centroid(3)));
  // A second plain click on the same triangle replaces the selection rather than adding a
  // duplicate, so one record remains.
  Click(ScreenOf(Centroid(3)));
  EXPECT_EQ(app->mClickedPicks, std::vector<PickRecord>{second});

  MoveTo(ScreenOf(Centroid(0)));
  EXPECT_EQ(app->mHoverPick, first);
  Key(Qt::Key_Shift, true, Qt::ShiftModifier, 0xffe1);  // left Shift
  // The Qt key event must reach the Windows-style key state, since the adding click depends on
  // VK_LSHIFT.
  ASSERT_TRUE(win::KeyIsDown(win::VK_LSHIFT));
  Click(ScreenOf(Centroid(0)));
  Key(Qt::Key_Shift, false, Qt::NoModifier, 0xffe1);
  // The shift-added pick is appended after the existing one.
  EXPECT_EQ(app->mClickedPicks, (std::vector<PickRecord>{second, first}));

  // The right Shift does not add: the click starts a new selection.
  Key(Qt::Key_Shift, true, Qt::ShiftModifier, 0xffe2);
  // The right key must register as VK_RSHIFT alone, or the check below could pass for the wrong
  // reason.
  ASSERT_TRUE(win::KeyIsDown(win::VK_RSHIFT));
  ASSERT_FALSE(win::KeyIsDown(win::VK_LSHIFT));
  MoveTo(ScreenOf(Centroid(3)));
  Click(ScreenOf(Centroid(3)));
  Key(Qt::Key_Shift, false, Qt::NoModifier, 0xffe2);
  EXPECT_EQ(app->mClickedPicks, std::vector<PickRecord>{second});

  // Empty space: nothing hovered, and a click without Shift clears the selection.
  MoveTo(nowhere);
  // A default PickRecord means nothing is hovered.
  EXPECT_EQ(app->mHoverPick, PickRecord{});
  Click(nowhere);
  EXPECT_TRUE(app->mClickedPicks.empty());
}

TEST_F(HoverAndSelection, VerticesAndSegmentsAreHoveredWithinTheToleranceAndHighlightedWhenClicked) {
  Command(cmd::PickVertices);
  const ScreenPoint corner = ScreenOf(VertexOf(1, TrianglesObject, 1));
  // About 2.2 pixels off the vertex is still within the pick tolerance; the move below, about 42
  // pixels off, is not.
  MoveTo({corner.x + 2, corner.y + 1});
  EXPECT_EQ(app->mHoverPick, (PickRecord{1, TrianglesObject, 0, 1, KindTriangles, PickVertex}));
  MoveTo({corner.x + 30, corner.y + 30});
  EXPECT_EQ(app->mHoverPick, PickRecord{});
  MoveTo(corner);
  Click(corner);
  ASSERT_EQ(app->mClickedPicks.size(), 1u);
  // One selected vertex yields a sphere of 401 vertices and 2280 indices, which is 760 triangles.
  EXPECT_EQ(app->mSelectedSphereVertices.size(), 401u);
  EXPECT_EQ(app->mSelectedSphereIndices.size(), 2280u);
  // Colour components are on a 0 to 255 scale with alpha 1.
  EXPECT_EQ(app->mSelectedSphereVertices.front().colour, (math::float4{255, 255, 0, 1}));

  Command(cmd::PickLines);  // a mode change clears the selection
  EXPECT_TRUE(app->mClickedPicks.empty());
  EXPECT_TRUE(app->mSelectedSphereVertices.empty());
  MoveTo(ScreenOf(RoadMiddle(0)));
  EXPECT_EQ(app->mHoverPick, (PickRecord{1, LinesObject, 0, 0, KindLines, PickSegment}));
  Click(ScreenOf(RoadMiddle(0)));
  MoveTo(ScreenOf(RoadMiddle(2)));
  // Element 2 is the first vertex of the second segment.
  EXPECT_EQ(app->mHoverPick.element, 2u);
  Key(Qt::Key_Shift, true, Qt::ShiftModifier, 0xffe1);
  Click(ScreenOf(RoadMiddle(2)));
  Key(Qt::Key_Shift, false, Qt::NoModifier, 0xffe1);
  ASSERT_EQ(app->mClickedPicks.size(), 2u);
  // Two selected segments give 16 vertices and 72 indices, so each tube has 8 vertices and 36
  // indices. Index 36 starts the second tube and must be offset past the first tube's 8 vertices.
  ASSERT_EQ(app->mSelectedTubeVertices.size(), 16u);
  ASSERT_EQ(app->mSelectedTubeIndices.size(), 72u);
  EXPECT_GE(app->mSelectedTubeIndices[36], 8u);
  // The second tube lies along the second segment.
  const math::float3 along = app->mSelectedTubeVertices[12].position - app->mSelectedTubeVertices[8].position;
  // Vertex 8 starts the second tube and vertex 12 is four later at its far end. Their distance
  // must equal the second segment's length.
  EXPECT_NEAR(math::Length(along), math::Length(VertexOf(1, LinesObject, 3) - VertexOf(1, LinesObject, 2)), 1e-3f);
}

TEST_F(HoverAndSelection, HoverAndSelectionHighlightsShowInTheDrawnFrame) {
  app->mGizmoVB.reset();
  Command(cmd::PickVertices);
  MoveTo(nowhere);
  // The baseline frame with no hover, against which every later frame is compared.
  const gpu::Image plain = DrawFrame();
  const ScreenPoint corner = ScreenOf(VertexOf(1, TrianglesObject, 1));
  MoveTo(corner);
  ASSERT_EQ(app->mHoverPick.pickKind, PickVertex);
  const gpu::Image hovered = DrawFrame();
  const int sphere = CountDifferent(plain, hovered);
  // More than 20 changed pixels shows that a sphere was drawn on hover.
  EXPECT_GT(sphere, 20);
  // The sphere is drawn where the vertex is.
  const std::uint8_t* centre = hovered.Pixel(static_cast<unsigned>(corner.x), static_cast<unsigned>(corner.y));
  const std::uint8_t* before = plain.Pixel(static_cast<unsigned>(corner.x), static_cast<unsigned>(corner.y));
  EXPECT_GT(std::abs(centre[0] - before[0]) + std::abs(centre[1] - before[1]) + std::abs(centre[2] - before[2]), 30);

  // The hover buffers last one frame; a camera-mode move keeps the hover drawn.
  Command(cmd::MouseCamera);
  MoveTo(nowhere);
  // Camera mode does not re-pick on the move, so the last hover stays.
  EXPECT_EQ(app->mHoverPick.pickKind, PickVertex);
  EXPECT_GT(CountDifferent(plain, DrawFrame()), 20);

  // A selected sphere stays after the pointer leaves.
  Command(cmd::PickVertices);
  Click(corner);
  MoveTo(nowhere);
  const gpu::Image selected = DrawFrame();
  EXPECT_GT(CountDifferent(plain, selected), 20);
  EXPECT_GT(CountDifferent(hovered, selected), 10);  // another colour
  Click(nowhere);
  // Clicking empty space clears the selection. With the pointer already off the model, the frame
  // must match the baseline exactly.
  EXPECT_EQ(CountDifferent(plain, DrawFrame()), 0);

  // A hovered triangle is filled again in the hover colour.
  Command(cmd::PickTriangles);
  MoveTo(ScreenOf(Centroid(0)));
  // A filled half square covers far more pixels than a vertex sphere, hence the 1000-pixel
  // threshold.
  EXPECT_GT(CountDifferent(plain, DrawFrame()), 1000);
}

// A triangle object past one vertex buffer: the hovered triangle of its second
// chunk is drawn again from that chunk.
TEST_F(HoverAndSelection, AHoveredTriangleBeyondTheFirstChunkIsDrawnFromItsOwnChunk) {
  Model& model = *app->mModels.at(1);
  auto big = std::make_unique<ZuTriangles>();
  // A hidden item fills the first chunk; the visible one starts the second.
  auto filler = std::make_unique<GeometryItem>();
  filler->visible = false;
  big->AddItem(std::move(filler));
  const math::float4 grey{0.5f, 0.5f, 0.5f, 1.0f};
  // One more triangle than a chunk's vertex budget divided by three, so their vertices overrun the
  // first chunk. If perChunk were 300, 101 triangles use 303 vertices.
  const std::uint32_t degenerate = TriangleChunkPlan.perChunk / 3 + 1;
  for (std::uint32_t t = 0; t < degenerate; ++t) {
    big->AddTriangle({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, grey, true, model.boundsMax, model.boundsMin);
  }
  auto shown = std::make_unique<GeometryItem>();
  // The visible item starts at the index count so far, which is the shown triangle.
  shown->firstIndex = static_cast<std::int32_t>(big->mIndices.size());
  big->AddItem(std::move(shown));
  // Beside the square, inside the model box (stored axes: file y is z).
  const math::float3 a{130, 0, 30}, b{150, 0, 30}, c{140, 0, 60};
  big->AddTriangle(a, b, c, grey, true, model.boundsMax, model.boundsMin);
  ASSERT_EQ(big->CreateBuffers(*app->GetDevice()), gpu::S_Ok);
  ZuGeometryObject& object = *big;
  model.AddObject(std::move(big));
  ASSERT_EQ(object.mChunks.size(), 2u);
  // Each earlier triangle used three vertices, so the shown triangle's first vertex is degenerate
  // * 3.
  const std::uint32_t element = degenerate * 3;
  // The test takes the added object to be the model's last one.
  const std::uint32_t objectIndex = static_cast<std::uint32_t>(model.objects.size() - 1);

  app->mGizmoVB.reset();
  Command(cmd::PickTriangles);
  MoveTo(nowhere);
  const gpu::Image plain = DrawFrame();
  const ScreenPoint centre = ScreenOf((a + b + c) * (1.0f / 3.0f));
  MoveTo(centre);
  ASSERT_EQ(app->mHoverPick, (PickRecord{1, objectIndex, 1, element, KindTriangles, PickTriangle}));
  std::vector<gpu::DrawCall> calls;
  const gpu::Image hovered = DrawFrameRecording(calls);
  ASSERT_FALSE(calls.empty());
  // The last draw call redraws just the hovered triangle. It uses the second chunk's own vertex
  // buffer, with the start made local to that chunk by subtracting its firstVertex.
  EXPECT_EQ(calls.back().count, 3u);
  EXPECT_EQ(calls.back().vertexBuffer, object.mChunks[1].vertexBuffer.get());
  EXPECT_EQ(calls.back().start, element - static_cast<std::uint32_t>(object.mChunks[1].firstVertex));
  EXPECT_GT(CountDifferent(plain, hovered), 100);
  const std::uint8_t* now = hovered.Pixel(static_cast<unsigned>(centre.x), static_cast<unsigned>(centre.y));
  const std::uint8_t* before = plain.Pixel(static_cast<unsigned>(centre.x), static_cast<unsigned>(centre.y));
  EXPECT_GT(std::abs(now[0] - before[0]) + std::abs(now[1] - before[1]) + std::abs(now[2] - before[2]), 30);
}

TEST_F(HoverAndSelection, TheCameraModeCapturesTheMouseForAnyButtonAndToolsIgnoreOtherButtons) {
  Command(cmd::MouseCamera);
  win::Message down;
  down.kind = win::WM_RBUTTONDOWN;
  down.window = app->GetMainWindow();
  down.keyFlags = win::MK_RBUTTON;
  down.x = 40;
  down.y = 50;
  // A right press in camera mode must capture the mouse to the main window and record the press
  // position as the last mouse point.
  app->HandleMessage(down);
  EXPECT_EQ(win::GetCapture(), app->GetMainWindow());
  EXPECT_EQ(app->mLastMouseX, 40);
  EXPECT_EQ(app->mLastMouseY, 50);
  win::Message up = down;
  up.kind = win::WM_RBUTTONUP;
  app->HandleMessage(up);
  // Releasing the button frees the capture.
  EXPECT_EQ(win::GetCapture(), nullptr);

  Command(cmd::PickTriangles);
  MoveTo(ScreenOf(Centroid(0)));
  // In a pick mode, right and middle clicks select nothing and take no capture.
  Click(ScreenOf(Centroid(0)), win::MK_RBUTTON);
  Click(ScreenOf(Centroid(0)), win::MK_MBUTTON);
  EXPECT_TRUE(app->mClickedPicks.empty());
  EXPECT_EQ(win::GetCapture(), nullptr);
}

}  // namespace
}  // namespace velmora_test
