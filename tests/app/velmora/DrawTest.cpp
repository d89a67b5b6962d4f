/*
 * Draws frames through the fixture's DrawFrame and judges them by counting pixels: pixels that
 * differ from the background, the gizmo's cyan pixels, and the per-pixel colour distance between
 * two frames. VelmoraDraw sets a fixed background before each test. Its SetRasterizer changes both
 * the app's fill and cull fields and the shared scene rasterizer state, keeping the two in step.
 * The last tests put a draw observer on the immediate context, record each draw call with its
 * states, and rebuild the frame's order from the vertex buffer, input layout, blend state and
 * depth state of each call.
 */
#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "VelmoraFixture.h"
#include "scene/GeometryKind.h"
#include "viewer/RenderStates.h"
#include "viewer/SceneViewDraw.h"

namespace velmora_test {
namespace {

// A background far from both the red square and the cyan gizmo, so both count as non-background.
const math::float4 kBackground{0.2f, 0.4f, 0.6f, 1.0f};

// A 100 x 100 square at ground level, red unless told.
std::string SquareProject(int colour = 255) {
  // Both triangles, (0,0)->(100,0)->(100,100) and (0,0)->(100,100)->(0,100), turn
  // counter-clockwise seen from +z. The culling tests rely on this.
  return TrianglesRecord("Pit", {"0,0,0,100,0,0,100,100,0", "0,0,0,100,100,0,0,100,0"}, colour);
}

int CountCyan(const gpu::Image& image) {
  int count = 0;
  for (unsigned y = 0; y < image.height; ++y) {
    for (unsigned x = 0; x < image.width; ++x) {
      const std::uint8_t* p = image.Pixel(x, y);
      // A pixel is cyan when red is below 60 and green and blue are above 200. Such pixels vanish
      // once the gizmo buffers are reset.
      if (p[0] < 60 && p[1] > 200 && p[2] > 200) ++count;
    }
  }
  return count;
}

int CountDifferent(const gpu::Image& a, const gpu::Image& b) {
  int count = 0;
  // Compares RGBA pixels up to the shorter image and ignores alpha. A pixel counts when its red,
  // green and blue differences add up to more than 30: a difference of (10,10,11) sums to 31 and
  // counts, (10,10,10) does not.
  for (std::size_t i = 0; i + 3 < a.rgba.size() && i + 3 < b.rgba.size(); i += 4) {
    if (std::abs(a.rgba[i] - b.rgba[i]) + std::abs(a.rgba[i + 1] - b.rgba[i + 1]) +
            std::abs(a.rgba[i + 2] - b.rgba[i + 2]) > 30) {
      ++count;
    }
  }
  return count;
}

// The projected point is divided by w, not multiplied by its reciprocal, which
// rounds differently: 100 / 3 against 100 x (1 / 3).
TEST(DrawCollarLabelPosition, TheProjectedPointIsDividedByW) {
  math::float4x4 wFromZ = math::MatrixIdentity();
  // The matrix copies z into w and zeroes the last row's w, so the point (100, -7, 3) projects
  // with w = 3.
  wFromZ.m[2][3] = 1.0f;
  wFromZ.m[3][3] = 0.0f;
  // With width 2 and height 4 the client point should be x = (100/3 + 1) x 2 x 0.5 and y = (1 +
  // 7/3) x 2. EXPECT_EQ makes the rounding match exactly.
  const sceneview::ClientPoint at = sceneview::ProjectToClient({100.0f, -7.0f, 3.0f}, wFromZ, 2, 4);
  const float x = 100.0f / 3.0f, y = -7.0f / 3.0f;
  EXPECT_EQ(at.x, (x + 1.0f) * 2.0f * 0.5f);
  EXPECT_EQ(at.y, (y - 1.0f) * 4.0f * -0.5f);
}

class VelmoraDraw : public VelmoraApp {
 protected:
  void SetUp() override {
    VelmoraApp::SetUp();
    app->mBackgroundColour = kBackground;
  }
  void SetRasterizer(FillMode fill, CullMode cull) {
    // The fields and the live state are both set, so the next frame sees the same mode whichever
    // one the draw reads.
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
  // With no model, not even the gizmo shows.
  EXPECT_EQ(CountNonBackground(frame, kBackground), 0);
}

TEST_F(VelmoraDraw, TheGeometryAndTheAxisGizmoShow) {
  ASSERT_TRUE(app->New(WriteFile("square.kvx", SquareProject())));
  const gpu::Image frame = DrawFrame();
  const int total = static_cast<int>(frame.width * frame.height);
  const int drawn = CountNonBackground(frame, kBackground);
  // At least 2% of the pixels are drawn, but not all of them.
  EXPECT_GT(drawn, total / 50);
  EXPECT_LT(drawn, total);
  const int cyan = CountCyan(frame);
  EXPECT_GT(cyan, 20);

  // Resetting the gizmo buffers removes all cyan, which shows that the cyan counted above came
  // from the gizmo alone.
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
  // More than 15 pixels change when the names are hidden.
  EXPECT_GT(CountDifferent(named, unnamed), 15);
  // The holes themselves stay.
  app->mGizmoVB.reset();
  // The gizmo is removed so that what is left is only the holes and the ground line.
  EXPECT_GT(CountNonBackground(DrawFrame(), kBackground), 50);
}

TEST_F(VelmoraDraw, WireframeDrawsOnlyTheEdgesAndComesBackEveryFrame) {
  ASSERT_TRUE(app->New(WriteFile("square.kvx", SquareProject())));
  app->mGizmoVB.reset();
  const int solid = CountNonBackground(DrawFrame(), kBackground);
  SetRasterizer(FillMode::Wireframe, CullMode::None);
  const int wire = CountNonBackground(DrawFrame(), kBackground);
  EXPECT_GT(wire, 50);
  // The edges cover less than a quarter of what the filled square covers.
  EXPECT_LT(wire, solid / 4);
  ASSERT_TRUE(SceneRasterizerState);
  EXPECT_EQ(SceneRasterizerState->Desc().fillMode, gpu::FillMode::Wireframe);
  // The scene state stays bound after the frame and still carries wireframe.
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
  // From the default view one side of the square faces the camera. So one cull mode shows every
  // pixel and the other shows none.
  EXPECT_EQ(std::max(front, back), none);
  EXPECT_EQ(std::min(front, back), 0);
  // From below, the other side shows.
  app->mCameraView = CameraView::Top;
  app->ApplyCameraView();
  const int backFromBelow = CountNonBackground(DrawFrame(), kBackground);
  SetRasterizer(FillMode::Solid, CullMode::Front);
  const int frontFromBelow = CountNonBackground(DrawFrame(), kBackground);
  // Whichever mode hid the square from above shows it from below, and the other way round.
  EXPECT_EQ(front == 0, frontFromBelow > 0);
  EXPECT_EQ(back == 0, backFromBelow > 0);
}

// Front faces wind counter-clockwise on the screen: the square, counter-clockwise
// seen from above in the file, is a front face from above.
TEST_F(VelmoraDraw, FromAboveTheSquareShowsItsFrontFace) {
  ASSERT_TRUE(app->New(WriteFile("square.kvx", SquareProject())));
  app->mGizmoVB.reset();
  // The default camera view looks from above.
  ASSERT_EQ(app->mCameraView, CameraView::View3D);
  const int none = CountNonBackground(DrawFrame(), kBackground);
  ASSERT_GT(none, 1000);
  SetRasterizer(FillMode::Solid, CullMode::Back);
  EXPECT_EQ(CountNonBackground(DrawFrame(), kBackground), none);
  SetRasterizer(FillMode::Solid, CullMode::Front);
  EXPECT_EQ(CountNonBackground(DrawFrame(), kBackground), 0);
}

TEST_F(VelmoraDraw, TheRenderStatesAsCreated) {
  ASSERT_TRUE(SceneRasterizerState && AlphaToCoverageBlendState && TransparentBlendState && LessEqualDepthState);
  const gpu::RasterizerDesc& raster = SceneRasterizerState->Desc();
  EXPECT_EQ(raster.fillMode, gpu::FillMode::Solid);
  EXPECT_EQ(raster.cullMode, gpu::CullMode::None);
  // Counter-clockwise front faces, matching the winding of the square in SquareProject.
  EXPECT_TRUE(raster.frontCounterClockwise);
  EXPECT_EQ(raster.depthBias, 0);
  EXPECT_EQ(raster.depthBiasClamp, 0.0f);
  EXPECT_EQ(raster.slopeScaledDepthBias, 0.0f);
  EXPECT_TRUE(raster.depthClipEnable);
  EXPECT_TRUE(raster.scissorEnable);
  EXPECT_FALSE(raster.multisampleEnable);
  EXPECT_FALSE(raster.antialiasedLineEnable);
  // The scene state is bound as soon as the app is created, before any frame.
  EXPECT_EQ(app->GetImmediateContext()->RSGetState(), SceneRasterizerState.get());

  const gpu::BlendDesc& coverage = AlphaToCoverageBlendState->Desc();
  EXPECT_TRUE(coverage.alphaToCoverageEnable);
  EXPECT_FALSE(coverage.independentBlendEnable);
  EXPECT_FALSE(coverage.renderTarget[0].blendEnable);
  EXPECT_EQ(coverage.renderTarget[0].renderTargetWriteMask, gpu::ColorWriteAll);

  const gpu::BlendDesc& transparent = TransparentBlendState->Desc();
  EXPECT_FALSE(transparent.alphaToCoverageEnable);
  EXPECT_FALSE(transparent.independentBlendEnable);
  const gpu::RenderTargetBlendDesc& target = transparent.renderTarget[0];
  EXPECT_TRUE(target.blendEnable);
  EXPECT_EQ(target.srcBlend, gpu::Blend::SrcAlpha);
  EXPECT_EQ(target.destBlend, gpu::Blend::InvSrcAlpha);
  EXPECT_EQ(target.blendOp, gpu::BlendOp::Add);
  EXPECT_EQ(target.srcBlendAlpha, gpu::Blend::One);
  EXPECT_EQ(target.destBlendAlpha, gpu::Blend::Zero);
  EXPECT_EQ(target.blendOpAlpha, gpu::BlendOp::Add);
  EXPECT_EQ(target.renderTargetWriteMask, gpu::ColorWriteAll);

  const gpu::DepthStencilDesc& depth = LessEqualDepthState->Desc();
  EXPECT_TRUE(depth.depthEnable);
  EXPECT_EQ(depth.depthWriteMask, gpu::DepthWriteMask::All);
  EXPECT_EQ(depth.depthFunc, gpu::ComparisonFunc::LessEqual);
  EXPECT_FALSE(depth.stencilEnable);
}

TEST_F(VelmoraDraw, TheGizmoIsNeverAntialiasedAndTheSceneStateIsRestored) {
  ASSERT_TRUE(app->New(WriteFile("square.kvx", SquareProject())));
  app->mAntialiasedLines = true;
  ApplyRasterizerState(*app->GetDevice(), *app->GetImmediateContext(), app->mFillMode, app->mCullMode, true);
  std::vector<bool> lineAntialiasing;
  std::vector<bool> scissor;
  app->GetImmediateContext()->SetDrawObserver([&](const gpu::DrawCall& call) {
    // Only calls that carry a rasterizer state are recorded.
    if (call.rasterizerState == nullptr) return;
    lineAntialiasing.push_back(call.rasterizerState->Desc().antialiasedLineEnable);
    scissor.push_back(call.rasterizerState->Desc().scissorEnable);
  });
  DrawFrame();
  app->GetImmediateContext()->SetDrawObserver(nullptr);
  ASSERT_GE(lineAntialiasing.size(), 2u);
  EXPECT_FALSE(lineAntialiasing.front());  // the gizmo
  EXPECT_TRUE(lineAntialiasing.back());    // the geometry
  // Every recorded draw keeps scissoring on, whether or not it is antialiased.
  EXPECT_TRUE(std::all_of(scissor.begin(), scissor.end(), [](bool on) { return on; }));
  EXPECT_TRUE(SceneRasterizerState->Desc().antialiasedLineEnable);
  // The depth-stencil state is unbound after the frame.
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
  // With three indices per triangle, element 3 is where the second triangle's indices begin.
  pick.element = 3;  // the second triangle
  pick.geometryKind = KindTriangles;
  pick.pickKind = PickTriangle;
  app->mHoverPick = pick;
  const gpu::Image hovered = DrawFrame();
  // About half the square is filled by the highlight, far more than its edges.
  EXPECT_GT(CountDifferent(plain, hovered), 4 * wire);
  // The solid highlight does not change the scene state's wireframe setting.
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
  // An immutable index buffer with a copy of the object's indices, so the chunk can draw its
  // highlight from its own indices.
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
  // With its own indices the pick highlights more than 500 pixels.
  EXPECT_GT(CountDifferent(plain, DrawFrame()), 500);

  // Its index buffer failed: the run draws nothing, and its pick highlights
  // nothing either, not a triangle of the object's indices.
  chunk.localIndexBuffer.reset();
  app->mClickedPicks.clear();
  const gpu::Image bare = DrawFrame();
  app->mClickedPicks.push_back(pick);
  // The frame with the pick and the frame without it are identical.
  EXPECT_EQ(CountDifferent(bare, DrawFrame()), 0);
}

// The name is drawn with its top left at the collar projected without the world
// matrix; the hole itself is moved up by the world translation.
TEST_F(VelmoraDraw, ADrillHoleNameSitsAtItsCollarWithoutTheWorldTranslation) {
  ASSERT_TRUE(app->New(WriteFile("hole.kvx", DrillHoleRecords("DH-7", {"0,0,0,0,0,-4"}, "0,0,0") +
                                                  LinesRecord("Ground", {"-3,-3,0,3,3,0"}, 65280))));
  app->mGizmoVB.reset();
  // Black background and white text, so text is found by brightness alone.
  app->mBackgroundColour = {0, 0, 0, 1};
  app->mTextColour = 0xFFFFFFFFu;
  app->mCameraView = CameraView::North;
  app->ApplyCameraView();
  const gpu::Image frame = DrawFrame();

  // Maps the transformed origin from normalized device coordinates to pixels; for example, (0,0)
  // maps to the centre of the frame.
  const auto toClient = [&](const math::float4x4& transform) {
    const math::float3 p = math::Vector3TransformCoord({0, 0, 0}, transform);
    return std::pair{(p.x + 1.0f) * 0.5f * static_cast<float>(frame.width),
                     (1.0f - p.y) * 0.5f * static_cast<float>(frame.height)};
  };
  // The label point leaves out the world matrix, while the collar point includes it.
  const auto [labelX, labelY] = toClient(app->mView * app->mProj);
  const auto [collarX, collarY] = toClient(app->mWorld * app->mView * app->mProj);
  ASSERT_GT(labelY - collarY, 40.0f);  // one unit of height is many pixels here

  // Bright grey pixels are taken as text and strongly red ones as the hole; the hole's topmost row
  // is compared with the collar.
  unsigned textLeft = frame.width, textTop = frame.height, holeTop = frame.height;
  for (unsigned y = 0; y < frame.height; ++y) {
    for (unsigned x = 0; x < frame.width; ++x) {
      const std::uint8_t* p = frame.Pixel(x, y);
      if (p[0] > 120 && p[1] > 120 && p[2] > 120) {
        textLeft = std::min(textLeft, x);
        textTop = std::min(textTop, y);
      }
      if (p[0] > 200 && p[1] < 60 && p[2] < 60) holeTop = std::min(holeTop, y);
    }
  }
  ASSERT_LT(textTop, frame.height);
  // The text's top-left may start up to 1 pixel before the label point and up to 8 pixels right
  // and 12 pixels down from it.
  EXPECT_GE(static_cast<float>(textLeft), labelX - 1.0f);
  EXPECT_LE(static_cast<float>(textLeft), labelX + 8.0f);
  EXPECT_GE(static_cast<float>(textTop), labelY - 1.0f);
  EXPECT_LE(static_cast<float>(textTop), labelY + 12.0f);
  EXPECT_NEAR(static_cast<float>(holeTop), collarY, 3.0f);
  EXPECT_NEAR(labelX, collarX, 1.0f);
}

// One frame, call by call: the gizmo; each object of the model in list order, the
// names straight after the drill holes; the transparent items blended; then the
// hovered vertex and the selection, solid in wireframe, depth LESS_EQUAL, spheres
// and tubes blended and taken from the selection meshes in turn, the triangle not.
TEST_F(VelmoraDraw, TheFrameIsDrawnInItsOrderWithItsStates) {
  ASSERT_TRUE(app->New(WriteFile(
      "walk.kvx", TrianglesRecord("Opaque", {"0,0,0,100,0,0,100,100,0", "0,0,0,100,100,0,0,100,0"}, 255) +
                      TrianglesRecord("Glass", {"0,0,10,100,0,10,100,100,10"}, 65280) +
                      DrillHoleRecords("DH-1", {"50,50,0,50,50,-50"}, "50,50,0") +
                      LinesRecord("Road", {"0,0,0,100,0,0", "100,0,0,100,100,0"}, 16711680))));
  const Model& model = *app->mModels.at(1);
  // The object count stands for "not found" until the loop sets the index of the last triangle and
  // line objects.
  std::size_t triangles = model.objects.size(), lines = model.objects.size();
  for (std::size_t i = 0; i < model.objects.size(); ++i) {
    if (model.objects[i]->mKind == KindTriangles) triangles = i;
    if (model.objects[i]->mKind == KindLines) lines = i;
  }
  ASSERT_LT(triangles, model.objects.size());
  ASSERT_LT(lines, model.objects.size());
  app->TransparencyCommand(61002);  // "Glass"
  ASSERT_TRUE(app->mAnyItemTransparent);
  app->mFillMode = FillMode::Wireframe;
  ApplyRasterizerState(*app->GetDevice(), *app->GetImmediateContext(), FillMode::Wireframe, app->mCullMode, false);
  DrawFrame();  // the pick tolerance

  const auto t = static_cast<std::uint32_t>(triangles);
  const auto l = static_cast<std::uint32_t>(lines);
  // The hover is a vertex of the triangle object, so it is drawn as a sphere.
  app->mHoverPick = {1, t, 0, 1, KindTriangles, PickVertex};
  const PickRecord selection[] = {{1, t, 0, 0, KindTriangles, PickVertex},
                                  {1, l, 0, 0, KindLines, PickSegment},
                                  {1, t, 0, 2, KindTriangles, PickVertex},
                                  {1, t, 0, 3, KindTriangles, PickTriangle}};
  for (const PickRecord& pick : selection) {
    app->mClickedPicks.push_back(pick);
    // The selection meshes are filled by hand, using the pick tolerance computed by the frame
    // above.
    if (pick.pickKind == PickVertex) app->AddSelectedVertexSphere(pick, app->mPickTolerance);
    if (pick.pickKind == PickSegment) app->AddSelectedSegmentTube(pick, app->mPickTolerance);
  }
  // Two vertex picks add two spheres to the selection mesh. Half its index count is one sphere's,
  // and the second sphere is drawn from that offset.
  const std::size_t sphereIndices = app->mSelectedSphereIndices.size() / 2;
  const std::size_t tubeIndices = app->mSelectedTubeIndices.size();
  ASSERT_GT(sphereIndices, 0u);
  ASSERT_GT(tubeIndices, 0u);

  // Maps each chunk's vertex buffer back to its object, so a draw call can be named by its object
  // index.
  std::map<const gpu::Buffer*, std::size_t> objectOfBuffer;
  for (std::size_t i = 0; i < model.objects.size(); ++i) {
    for (const VertexChunk& chunk : model.objects[i]->mChunks) objectOfBuffer[chunk.vertexBuffer.get()] = i;
  }
  const std::array<float, 4> zeroFactor{0, 0, 0, 0};
  std::vector<std::string> walk;
  // The rasterizer states are replaced within the frame: their fill modes are taken at the draw.
  std::vector<std::pair<gpu::DrawCall, gpu::FillMode>> calls;
  app->GetImmediateContext()->SetDrawObserver([&](const gpu::DrawCall& call) {
    calls.emplace_back(call, call.rasterizerState ? call.rasterizerState->Desc().fillMode : gpu::FillMode::Solid);
  });
  DrawFrame();
  app->GetImmediateContext()->SetDrawObserver(nullptr);
  for (const auto& [call, fillMode] : calls) {
    const auto layout = call.inputLayout;
    // Calls with none of the three scene layouts are taken as the text layer; a run of them
    // collapses into one "names" step.
    if (layout != InputLayoutPC.get() && layout != InputLayoutPNC.get() && layout != InputLayoutPNCT.get()) {
      if (walk.empty() || walk.back() != "names") walk.push_back("names");  // the text layer's own draws
      continue;
    }
    const bool blended = call.blendState != nullptr;
    if (blended) {
      EXPECT_EQ(call.blendState, TransparentBlendState.get());
      EXPECT_EQ(call.blendFactor, zeroFactor);
      EXPECT_EQ(call.sampleMask, 0xFFFFFFFFu);
    }
    const char* const suffix = blended ? " blended" : "";
    std::string step;
    // A depth state marks a selection draw. These are solid even in wireframe and are told apart
    // by layout and index count.
    if (call.depthStencilState != nullptr) {
      EXPECT_EQ(call.depthStencilState, LessEqualDepthState.get());
      EXPECT_EQ(fillMode, gpu::FillMode::Solid);
      const char* const mesh = layout == InputLayoutPNCT.get() ? "triangle"
                               : call.count == sphereIndices   ? "sphere"
                               : call.count == tubeIndices     ? "tube"
                                                               : "other";
      step = std::string(mesh) + " " + std::to_string(call.start) + suffix;
    } else if (call.vertexBuffer != nullptr && call.vertexBuffer == app->mGizmoVB.get()) {
      step = "gizmo";
    } else if (const auto found = objectOfBuffer.find(call.vertexBuffer); found != objectOfBuffer.end()) {
      EXPECT_EQ(fillMode, gpu::FillMode::Wireframe);
      step = "object " + std::to_string(found->second) + suffix;
    } else {
      step = "other";
    }
    walk.push_back(step);
  }

  // Built from the model's own object order, with "names" following each drill-hole object.
  std::vector<std::string> expected{"gizmo"};
  for (std::size_t i = 0; i < model.objects.size(); ++i) {
    expected.push_back("object " + std::to_string(i));
    if (model.objects[i]->mKind == KindDHoles) expected.push_back("names");
  }
  expected.push_back("object " + std::to_string(triangles) + " blended");
  expected.push_back("sphere 0 blended");  // hovered
  expected.push_back("sphere 0 blended");  // the first selected vertex
  expected.push_back("tube 0 blended");    // the segment
  expected.push_back("sphere " + std::to_string(sphereIndices) + " blended");  // the second vertex
  // The triangle highlight is not blended and starts at element 3.
  expected.push_back("triangle 3");
  EXPECT_EQ(walk, expected);

  const gpu::Context& context = *app->GetImmediateContext();
  // After the frame the depth and blend states are unbound, and the scene rasterizer is back with
  // its wireframe fill.
  EXPECT_EQ(context.OMGetDepthStencilState(), nullptr);
  EXPECT_EQ(context.OMGetBlendState(nullptr, nullptr), nullptr);
  EXPECT_EQ(context.RSGetState(), SceneRasterizerState.get());
  EXPECT_EQ(SceneRasterizerState->Desc().fillMode, gpu::FillMode::Wireframe);
}

}  // namespace
}  // namespace velmora_test
