// What the viewer draws: the axis gizmo under its command, the drill-hole names
// through text layouts in their boxes, items hidden through the copied lists.
#include <algorithm>
#include <climits>

#include "LumoraFixture.h"
#include "Others/MenuCommands.h"
#include "scene/GeometryKind.h"
#include "scene/ZuDHoles.h"

namespace lumora_test {
namespace {

// Opaque black background, so any pixel that is not black was drawn by the scene.
const math::float4 kBlack{0.0f, 0.0f, 0.0f, 1.0f};

// Counts pixels near cyan (red below 60, green and blue above 200), which is how these tests
// detect the axis gizmo in a frame.
int CountCyan(const gpu::Image& image) {
  int count = 0;
  for (unsigned y = 0; y < image.height; ++y) {
    for (unsigned x = 0; x < image.width; ++x) {
      const std::uint8_t* p = image.Pixel(x, y);
      if (p[0] < 60 && p[1] > 200 && p[2] > 200) ++count;
    }
  }
  return count;
}

// The bounds start inverted, so the first matching pixel sets all four. If nothing matches, count
// stays 0 and the bounds stay inverted.
struct Box {
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  int count = 0;
};
// The box around the pixels brighter than grey in all three channels (the text on black).
Box WhiteBox(const gpu::Image& image) {
  Box box;
  for (unsigned y = 0; y < image.height; ++y) {
    for (unsigned x = 0; x < image.width; ++x) {
      const std::uint8_t* p = image.Pixel(x, y);
      if (p[0] > 128 && p[1] > 128 && p[2] > 128) {
        ++box.count;
        box.left = std::min(box.left, static_cast<int>(x));
        box.right = std::max(box.right, static_cast<int>(x));
        box.top = std::min(box.top, static_cast<int>(y));
        box.bottom = std::max(box.bottom, static_cast<int>(y));
      }
    }
  }
  return box;
}

// A green diagonal that puts the scene's centre at the origin.
std::string CentredBox() { return LinesRecord("Frame", {"-100,-100,-100,100,100,100"}, 65280); }

class LumoraDraw : public LumoraApp {
 protected:
  // Starts the app on the written scene file and clears to black, so that the white and grey
  // checks see only what was drawn.
  void Open(const std::string& content) {
    StartUpWith(WriteFile("scene.KVX", content));
    app->ApplyBackground(kBlack);
  }
  // The collar's screen position as the names are placed.
  math::float2 ScreenOf(math::float3 stored) const {
    // Applies view then projection, divides by w to get normalised coordinates, then maps x from
    // -1..1 to 0..width and flips y so that +1 is row 0. At width 800, x 0 maps to column 400.
    math::float4 p = math::Vector4Transform(math::Point(stored), app->mView * app->mProj);
    p = p * (1.0f / p.w);
    return {(p.x + 1.0f) * static_cast<float>(app->mClientWidth) * 0.5f,
            (p.y - 1.0f) * static_cast<float>(app->mClientHeight) * -0.5f};
  }
};

// The gizmo shows by default, and each Axis command toggles it, first off and then back on.
TEST_F(LumoraDraw, TheAxisCommandShowsAndHidesTheGizmo) {
  Open(TrianglesRecord("Pit", {"0,0,0,100,0,0,100,100,0"}, 255));
  EXPECT_GT(CountCyan(DrawFrame()), 20);
  SendCommand(*app, cmd::Axis);
  EXPECT_EQ(CountCyan(DrawFrame()), 0);
  SendCommand(*app, cmd::Axis);
  EXPECT_GT(CountCyan(DrawFrame()), 20);
}

// Relative to vertex 0, the x and z arms are 1.5 times the scene's extent on their axis and the y
// arm is 1.75 times. An x extent of 100 gives an x arm of 150.
TEST_F(LumoraDraw, GizmoArmsAreLongerAndTheWorldIsTheIdentity) {
  Open(TrianglesRecord("Pit", {"0,0,0,100,0,0,100,40,20"}, 255));
  const math::float3 min = app->SceneBoundsMin();
  const math::float3 max = app->SceneBoundsMax();
  const math::float3 t = app->mGizmoVertices[0].position;
  EXPECT_FLOAT_EQ(app->mGizmoVertices[1].position.x - t.x, 1.5f * (max.x - min.x));
  EXPECT_FLOAT_EQ(app->mGizmoVertices[2].position.y - t.y, 1.75f * (max.y - min.y));
  EXPECT_FLOAT_EQ(app->mGizmoVertices[3].position.z - t.z, 1.5f * (max.z - min.z));
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_EQ(app->mWorld.m[r][c], r == c ? 1.0f : 0.0f);
  }
}

TEST_F(LumoraDraw, DrillHoleNamesAreDrawnInTheirLayoutBoxAtTheCollar) {
  // CentredBox's diagonal from -100 to 100 puts the scene's centre at the origin, where the collar
  // lies.
  Open(CentredBox() + DrillHoleRecords("H1", {"0,0,0,0,0,-50", "0,0,-50,10,10,-100"}, {"0,0,0,\"DH-1\""}, 1));
  SendCommand(*app, cmd::Axis);
  ASSERT_TRUE(app->mCollarNamesVisible);
  const gpu::Image frame = DrawFrame();
  const math::float2 collar = ScreenOf({0.0f, 0.0f, 0.0f});
  const Box box = WhiteBox(frame);
  ASSERT_GT(box.count, 10);
  // The text must begin at the collar's screen point, allowing one pixel for rounding, and stay
  // within 100 pixels to the right and below it.
  EXPECT_GE(box.left, static_cast<int>(collar.x) - 1);
  EXPECT_GE(box.top, static_cast<int>(collar.y) - 1);
  EXPECT_LT(box.right, static_cast<int>(collar.x) + 100);
  EXPECT_LT(box.bottom, static_cast<int>(collar.y) + 100);

  // CollarNames toggles the names off, so the next frame has no white pixels at all.
  SendCommand(*app, cmd::CollarNames);
  EXPECT_EQ(WhiteBox(DrawFrame()).count, 0);
}

TEST_F(LumoraDraw, DrillHoleNamesAreDrawnWithoutAntialiasing) {
  Open(CentredBox() + DrillHoleRecords("H1", {"0,0,0,0,0,-50"}, {"0,0,0,\"Sondeo-27 Oeste\""}, 1));
  SendCommand(*app, cmd::Axis);
  // White text on black: aliased glyphs leave no grey between the two.
  int white = 0, grey = 0;
  const gpu::Image frame = DrawFrame();
  for (unsigned y = 0; y < frame.height; ++y) {
    for (unsigned x = 0; x < frame.width; ++x) {
      const std::uint8_t* p = frame.Pixel(x, y);
      // Coloured pixels, such as the green line, are skipped, and only greys from black to white
      // are counted.
      if (p[0] != p[1] || p[1] != p[2]) continue;
      if (p[0] == 255) ++white;
      if (p[0] > 0 && p[0] < 255) ++grey;
    }
  }
  EXPECT_GT(white, 30);
  // Any equal-channel value strictly between 0 and 255 would be an antialiased glyph edge.
  EXPECT_EQ(grey, 0);
}

TEST_F(LumoraDraw, ALongNameWrapsWithinTheBoxWidth) {
  // The quoted name is split on spaces into separate record tokens. The first token carries the
  // collar position and the opening quote, and the last carries the closing quote.
  const std::string name = "\"Sondeo de exploracion numero veintisiete\"";
  std::vector<std::string> tokens{"0,0,0," + name.substr(0, name.find(' '))};
  for (std::size_t at = name.find(' '); at != std::string::npos;) {
    const std::size_t next = name.find(' ', at + 1);
    tokens.push_back(name.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
    at = next;
  }
  Open(CentredBox() + DrillHoleRecords("H1", {"0,0,0,0,0,-50"}, tokens, 1));
  SendCommand(*app, cmd::Axis);
  const auto* holes = dynamic_cast<const ZuDHoles*>(app->Models().back()->Objects().back());
  ASSERT_NE(holes, nullptr);
  ASSERT_EQ(holes->CollarLabels().size(), 1u);
  // The label is stored as one name, with the pieces joined by spaces and the quotes removed.
  EXPECT_EQ(holes->CollarLabels()[0].name, "Sondeo de exploracion numero veintisiete");

  // A layout of the same text in a 100 by 100 box with the label format needs at least two lines.
  const auto layout = app->mDWriteFactory->CreateTextLayout(L"Sondeo de exploracion numero veintisiete",
                                                            *app->LabelTextFormat, 100.0f, 100.0f);
  ASSERT_NE(layout, nullptr);
  EXPECT_GE(layout->LineCount(), 2u);
  const math::float2 collar = ScreenOf({0.0f, 0.0f, 0.0f});
  const Box box = WhiteBox(DrawFrame());
  ASSERT_GT(box.count, 10);
  EXPECT_LT(box.right - static_cast<int>(collar.x), 100);
  EXPECT_GT(box.bottom - box.top, 20);  // more than one line of 12.5-pixel text
}

TEST_F(LumoraDraw, HidingAnItemThroughTheCopiedListHidesItInTheNextFrame) {
  Open(TrianglesRecord("Pit", {"0,0,0,100,0,0,100,100,0", "0,0,0,100,100,0,0,100,0"}, 255));
  SendCommand(*app, cmd::Axis);
  const int before = CountNot(DrawFrame(), kBlack);
  ASSERT_GT(before, 1000);
  ZuGeometryObject* triangles = app->Models().back()->Objects().front();
  // Items returns a copy of the pointer list. Clearing the copy leaves the object's list whole,
  // but the pointers in it are the object's own items.
  std::vector<GeometryItem*> items = triangles->Items();
  ASSERT_EQ(items.size(), 1u);
  items.clear();  // the copy only
  EXPECT_EQ(triangles->Items().size(), 1u);
  triangles->Items()[0]->visible = false;
  EXPECT_FALSE(triangles->Items()[0]->IsVisible());
  // With the gizmo off, hiding the only item leaves the whole frame black.
  EXPECT_EQ(CountNot(DrawFrame(), kBlack), 0);
}

TEST_F(LumoraDraw, AccessorsReturnCopiesAndEmptyListsWhereNothingIsHeld) {
  Open(TrianglesRecord("Pit", {"0,0,0,100,0,0,100,100,0"}, 255) +
       LinesRecord("Road", {"0,0,0,50,50,0"}, 65280) +
       DrillHoleRecords("H1", {"0,0,0,0,0,-50"}, {"1,2,3,\"A\""}, 1));
  // There are two models. The first holds no objects, and the opened file's model is last, with
  // triangles, lines and drill holes in file order.
  const std::vector<Model*> models = app->Models();
  ASSERT_EQ(models.size(), 2u);
  EXPECT_TRUE(models.front()->Objects().empty());
  const std::vector<ZuGeometryObject*> objects = models.back()->Objects();
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(objects[0]->Kind(), KindTriangles);
  // Triangles fill only the PNCT vertices, and lines fill only the PC vertices.
  EXPECT_TRUE(objects[0]->VerticesPC().empty());
  EXPECT_TRUE(objects[0]->VerticesPNC().empty());
  EXPECT_EQ(objects[0]->VerticesPNCT().size(), 3u);
  EXPECT_TRUE(objects[1]->VerticesPNCT().empty());
  EXPECT_EQ(objects[1]->VerticesPC().size(), 2u);
  EXPECT_EQ(objects[0]->Items()[0]->Name(), "Pit");
  objects[0]->Items()[0]->SetMenuId(70001);
  EXPECT_EQ(objects[0]->Items()[0]->MenuId(), 70001u);
  EXPECT_FALSE(objects[0]->Items()[0]->IsTransparent());

  auto* holes = dynamic_cast<ZuDHoles*>(objects[2]);
  ASSERT_NE(holes, nullptr);
  // CollarLabels returns a copy, so renaming the copy leaves the stored label as "A".
  std::vector<CollarLabel> labels = holes->CollarLabels();
  ASSERT_EQ(labels.size(), 1u);
  labels[0].name = "changed";
  EXPECT_EQ(holes->CollarLabels()[0].name, "A");
  EXPECT_EQ(holes->CollarLabels()[0].position.y, 3.0f);  // file z up is stored y
}

// Sends a mouse message straight to HandleMessage, with keyFlags carrying the button state and x,
// y the cursor position.
void SendMouse(Lumora& app, win::MessageKind kind, std::uint32_t buttons, int x, int y) {
  win::Message message;
  message.kind = kind;
  message.window = app.GetMainWindow();
  message.keyFlags = buttons;
  message.x = x;
  message.y = y;
  app.HandleMessage(message);
}

// In the north view, button presses and drags only record the last mouse position. phi, theta and
// the target stay as they were, with the left button or the right.
TEST_F(LumoraDraw, OutsideThe3DViewAButtonOnlyRecordsThePositionAndDraggingChangesNothing) {
  Open(TrianglesRecord("Pit", {"0,0,0,100,0,0,100,100,0"}, 255));
  SendCommand(*app, cmd::ViewNorth);
  const float phi = app->mPhi, theta = app->mTheta;
  const math::float3 target = app->mTarget;
  SendMouse(*app, win::WM_LBUTTONDOWN, win::MK_LBUTTON, 100, 100);
  EXPECT_EQ(app->mLastMouseX, 100);
  SendMouse(*app, win::WM_MOUSEMOVE, win::MK_LBUTTON, 200, 150);
  SendMouse(*app, win::WM_MOUSEMOVE, win::MK_RBUTTON, 260, 190);
  EXPECT_EQ(app->mPhi, phi);
  EXPECT_EQ(app->mTheta, theta);
  EXPECT_EQ(app->mTarget.x, target.x);
  EXPECT_EQ(app->mLastMouseX, 260);
  EXPECT_EQ(app->mLastMouseY, 190);
  SendMouse(*app, win::WM_LBUTTONUP, 0, 260, 190);

  // In the 3D view the same drag orbits.
  SendCommand(*app, cmd::View3D);
  const float theta3d = app->mTheta;
  SendMouse(*app, win::WM_LBUTTONDOWN, win::MK_LBUTTON, 100, 100);
  // In the 3D view, a 100-pixel horizontal drag with the left button changes theta.
  SendMouse(*app, win::WM_MOUSEMOVE, win::MK_LBUTTON, 200, 100);
  EXPECT_NE(app->mTheta, theta3d);
  SendMouse(*app, win::WM_LBUTTONUP, 0, 200, 100);
}

}  // namespace
}  // namespace lumora_test
