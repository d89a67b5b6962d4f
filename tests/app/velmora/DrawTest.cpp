#include <algorithm>
#include <cstdlib>

#include "VelmoraFixture.h"
#include "scene/GeometryKind.h"
#include "viewer/RenderStates.h"

namespace velmora_test {
namespace {

const math::float4 kBackground{0.2f, 0.4f, 0.6f, 1.0f};

// A 100 x 100 square at ground level, red unless told.
std::string SquareProject(int colour = 255) {
  return TrianglesRecord("Pit", {"0,0,0,100,0,0,100,100,0", "0,0,0,100,100,0,0,100,0"}, colour);
}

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

class VelmoraDraw : public VelmoraApp {
 protected:
  void SetUp() override {
    VelmoraApp::SetUp();
    app->mBackgroundColour = kBackground;
  }
  void SetRasterizer(FillMode fill, CullMode cull) {
    app->mFillMode = fill;
    app->mCullMode = cull;
    ApplyRasterizerState(*app->GetDevice(), *app->GetImmediateContext(), fill, cull, app->mAntialiasedLines);
  }
};

TEST_F(VelmoraDraw, WithoutAModelOnlyTheClearColourShows) {
  script->Push(win::DialogAnswer::Cancel());
  app->New("");
  const gpu::Image frame = DrawFrame();
  ASSERT_EQ(frame.width, static_cast<unsigned>(app->mClientWidth));
  ASSERT_EQ(frame.height, static_cast<unsigned>(app->mClientHeight));
  EXPECT_EQ(CountNonBackground(frame, kBackground), 0);
}

TEST_F(VelmoraDraw, TheGeometryAndTheAxisGizmoShow) {
  ASSERT_TRUE(app->New(WriteFile("square.kvx", SquareProject())));
  const gpu::Image frame = DrawFrame();
  const int total = static_cast<int>(frame.width * frame.height);
  const int drawn = CountNonBackground(frame, kBackground);
  EXPECT_GT(drawn, total / 50);
  EXPECT_LT(drawn, total);
  const int cyan = CountCyan(frame);
  EXPECT_GT(cyan, 20);

  app->mGizmoVB.reset();
  app->mGizmoIB.reset();
  const gpu::Image withoutGizmo = DrawFrame();
  EXPECT_EQ(CountCyan(withoutGizmo), 0);
  EXPECT_GT(CountNonBackground(withoutGizmo, kBackground), total / 50);
}

TEST_F(VelmoraDraw, DrillHoleNamesAreDrawnUntilHidden) {
  ASSERT_TRUE(app->New(WriteFile(
      "holes.kvx", DrillHoleRecords("DH-1", {"0,0,0,0,0,-100", "0,0,-100,50,0,-200"}, "0,0,0") +
                       LinesRecord("Ground", {"-100,-100,0,100,100,0"}, 65280))));
  const gpu::Image named = DrawFrame();
  app->mCollarNamesVisible = false;
  const gpu::Image unnamed = DrawFrame();
  EXPECT_GT(CountDifferent(named, unnamed), 15);
  // The holes themselves stay.
  app->mGizmoVB.reset();
  EXPECT_GT(CountNonBackground(DrawFrame(), kBackground), 50);
}

TEST_F(VelmoraDraw, WireframeDrawsOnlyTheEdgesAndComesBackEveryFrame) {
  ASSERT_TRUE(app->New(WriteFile("square.kvx", SquareProject())));
  app->mGizmoVB.reset();
  const int solid = CountNonBackground(DrawFrame(), kBackground);
  SetRasterizer(FillMode::Wireframe, CullMode::None);
  const int wire = CountNonBackground(DrawFrame(), kBackground);
  EXPECT_GT(wire, 50);
  EXPECT_LT(wire, solid / 4);
  ASSERT_TRUE(SceneRasterizerState);
  EXPECT_EQ(SceneRasterizerState->Desc().fillMode, gpu::FillMode::Wireframe);
  EXPECT_EQ(app->GetImmediateContext()->RSGetState(), SceneRasterizerState.get());
}

TEST_F(VelmoraDraw, CullingFrontOrBackHidesTheSquareFromOneSide) {
  ASSERT_TRUE(app->New(WriteFile("square.kvx", SquareProject())));
  app->mGizmoVB.reset();
  const int none = CountNonBackground(DrawFrame(), kBackground);
  SetRasterizer(FillMode::Solid, CullMode::Front);
  const int front = CountNonBackground(DrawFrame(), kBackground);
  SetRasterizer(FillMode::Solid, CullMode::Back);
  const int back = CountNonBackground(DrawFrame(), kBackground);
  EXPECT_GT(none, 1000);
  EXPECT_EQ(std::max(front, back), none);
  EXPECT_EQ(std::min(front, back), 0);
  // From below, the other side shows.
  app->mCameraView = CameraView::Top;
  app->ApplyCameraView();
  const int backFromBelow = CountNonBackground(DrawFrame(), kBackground);
  SetRasterizer(FillMode::Solid, CullMode::Front);
  const int frontFromBelow = CountNonBackground(DrawFrame(), kBackground);
  EXPECT_EQ(front == 0, frontFromBelow > 0);
  EXPECT_EQ(back == 0, backFromBelow > 0);
}

TEST_F(VelmoraDraw, TheGizmoIsNeverAntialiasedAndTheSceneStateIsRestored) {
  ASSERT_TRUE(app->New(WriteFile("square.kvx", SquareProject())));
  app->mAntialiasedLines = true;
  ApplyRasterizerState(*app->GetDevice(), *app->GetImmediateContext(), app->mFillMode, app->mCullMode, true);
  std::vector<bool> lineAntialiasing;
  std::vector<bool> scissor;
  app->GetImmediateContext()->SetDrawObserver([&](const gpu::DrawCall& call) {
    if (call.rasterizerState == nullptr) return;
    lineAntialiasing.push_back(call.rasterizerState->Desc().antialiasedLineEnable);
    scissor.push_back(call.rasterizerState->Desc().scissorEnable);
  });
  DrawFrame();
  app->GetImmediateContext()->SetDrawObserver(nullptr);
  ASSERT_GE(lineAntialiasing.size(), 2u);
  EXPECT_FALSE(lineAntialiasing.front());  // the gizmo
  EXPECT_TRUE(lineAntialiasing.back());    // the geometry
  EXPECT_TRUE(std::all_of(scissor.begin(), scissor.end(), [](bool on) { return on; }));
  EXPECT_TRUE(SceneRasterizerState->Desc().antialiasedLineEnable);
  EXPECT_EQ(app->GetImmediateContext()->OMGetDepthStencilState(), nullptr);
}

TEST_F(VelmoraDraw, ATrianglePickIsHighlightedSolidAlsoInWireframe) {
  ASSERT_TRUE(app->New(WriteFile("square.kvx", SquareProject(0x808080))));
  app->mGizmoVB.reset();
  SetRasterizer(FillMode::Wireframe, CullMode::None);
  const gpu::Image plain = DrawFrame();
  const int wire = CountNonBackground(plain, kBackground);
  PickRecord pick;
  pick.modelIndex = 1;
  pick.objectIndex = 0;
  pick.element = 3;  // the second triangle
  pick.geometryKind = KindTriangles;
  pick.pickKind = PickTriangle;
  app->mHoverPick = pick;
  const gpu::Image hovered = DrawFrame();
  // About half the square is filled by the highlight, far more than its edges.
  EXPECT_GT(CountDifferent(plain, hovered), 4 * wire);
  EXPECT_EQ(SceneRasterizerState->Desc().fillMode, gpu::FillMode::Wireframe);

  app->mHoverPick = PickRecord{};
  app->mClickedPicks.push_back(pick);
  const gpu::Image selected = DrawFrame();
  EXPECT_GT(CountDifferent(plain, selected), 4 * wire);
  // Hover and selection colours differ.
  EXPECT_GT(CountDifferent(hovered, selected), wire);
  // A pick naming nothing that exists draws nothing.
  app->mClickedPicks.front().objectIndex = 7;
  EXPECT_EQ(CountDifferent(plain, DrawFrame()), 0);
}

// A chunk of a shared-vertex mesh addresses its vertices through indices of its
// own; the object's index list does not fit its vertex buffer.
TEST_F(VelmoraDraw, ASharedVertexChunkWithoutItsOwnIndicesHighlightsNothing) {
  ASSERT_TRUE(app->New(WriteFile("square.kvx", SquareProject(0x808080))));
  app->mGizmoVB.reset();
  ZuGeometryObject& square = *app->mModels[1]->objects[0];
  ASSERT_EQ(square.mChunks.size(), 1u);
  VertexChunk& chunk = square.mChunks.front();
  ASSERT_EQ(chunk.firstVertex, 0);
  // The run's own indices equal the object's here: the chunk starts at 0.
  gpu::BufferDesc desc;
  desc.byteWidth = square.mIndices.size() * sizeof(std::uint32_t);
  desc.usage = gpu::Usage::Immutable;
  desc.bindFlags = gpu::BindIndexBuffer;
  ASSERT_EQ(app->GetDevice()->CreateBuffer(desc, square.mIndices.data(), chunk.localIndexBuffer), gpu::S_Ok);
  chunk.ownIndices = true;

  const gpu::Image plain = DrawFrame();
  PickRecord pick;
  pick.modelIndex = 1;
  pick.objectIndex = 0;
  pick.element = 3;
  pick.geometryKind = KindTriangles;
  pick.pickKind = PickTriangle;
  app->mClickedPicks.push_back(pick);
  EXPECT_GT(CountDifferent(plain, DrawFrame()), 500);

  // Its index buffer failed: the run draws nothing, and its pick highlights
  // nothing either, not a triangle of the object's indices.
  chunk.localIndexBuffer.reset();
  app->mClickedPicks.clear();
  const gpu::Image bare = DrawFrame();
  app->mClickedPicks.push_back(pick);
  EXPECT_EQ(CountDifferent(bare, DrawFrame()), 0);
}

}  // namespace
}  // namespace velmora_test
