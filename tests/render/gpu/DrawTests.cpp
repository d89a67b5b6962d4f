// Drawing on the headless device: topologies, indexed draws, viewports,
// scissors, clip depth and the draw observer, checked on pixels read back.
#include <string>
#include <vector>

#include "tests/render/gpu/ColourFixture.h"

namespace gpu::test {
namespace {

using gpuDraw = ColourFixture;

// A pixel position counted from the top left.
struct Pixel {
  unsigned x, y;
};

// Solid, no culling, with the scissor test on.
std::unique_ptr<RasterizerState> ScissoredState(Device& device) {
  // EXPECT rather than ASSERT lets the helper return a null state on failure, which callers check.
  RasterizerDesc desc;
  desc.cullMode = CullMode::None;
  desc.scissorEnable = true;
  std::unique_ptr<RasterizerState> state;
  EXPECT_EQ(device.CreateRasterizerState(desc, state), S_Ok);
  return state;
}

// A square render target of its own; the texture is kept with the view.
struct OwnTarget {
  std::unique_ptr<Texture2D> texture;
  std::unique_ptr<RenderTargetView> view;
};
// If the texture cannot be created the view stays null; callers check the view.
OwnTarget MakeTarget(Device& device, unsigned size) {
  Texture2DDesc desc;
  desc.width = desc.height = size;
  desc.bindFlags = BindRenderTarget;
  OwnTarget target;
  EXPECT_EQ(device.CreateTexture2D(desc, nullptr, target.texture), S_Ok);
  if (target.texture) {
    EXPECT_EQ(device.CreateRenderTargetView(target.texture.get(), target.view), S_Ok);
  }
  return target;
}

// 0.2, 0.4 and 0.6 of 255 round to 51, 102 and 153.
TEST_F(gpuDraw, ClearFillsTheTargetWithTheColour) {
  Clear({0.2f, 0.4f, 0.6f, 1.0f});
  const Image image = ReadTarget();
  ASSERT_EQ(image.width, 64u);
  ASSERT_EQ(image.height, 64u);
  for (const Pixel p : {Pixel{0, 0}, Pixel{63, 0}, Pixel{0, 63}, Pixel{63, 63}, Pixel{31, 17}})
    EXPECT_TRUE(PixelNear(image, p.x, p.y, {51, 102, 153, 255}));
}

// With a 64-pixel target, At(8, 8) lies at clip (-0.734, 0.734) and At(40, 40) at (0.266, -0.266).
TEST_F(gpuDraw, EachTopologyDrawsItsPrimitives) {
  // A at the top left, B at the top right, C below B; rows count from the top.
  struct Case {
    const char* name;
    Topology topology;
    std::vector<Pixel> lit, dark;
  };
  // Points light only the three vertex pixels; their neighbours and the edge midpoints stay dark.
  // A line list uses only A-B, since C has no partner. A line strip adds B-C. The triangle covers
  // the side of the diagonal A-C with y < x, so (36,12) is lit and (10,38) is not. The one-pixel
  // neighbours check that lines are a single pixel thick.
  const std::vector<Case> cases = {
      {"points", Topology::PointList, {{8, 8}, {40, 8}, {40, 40}}, {{24, 8}, {40, 24}, {9, 8}, {8, 9}}},
      {"line list", Topology::LineList, {{24, 8}, {12, 8}}, {{40, 24}, {24, 9}, {24, 7}}},
      {"line strip", Topology::LineStrip, {{24, 8}, {40, 24}}, {{24, 9}, {39, 24}, {41, 24}}},
      {"triangle list", Topology::TriangleList, {{36, 12}, {38, 30}}, {{10, 38}, {20, 30}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clear({0, 0, 0, 1});
    DrawVertices({At(8, 8), At(40, 8), At(40, 40)}, c.topology);
    const Image image = ReadTarget();
    for (const Pixel p : c.lit) EXPECT_TRUE(PixelNear(image, p.x, p.y, kRed)) << "lit";
    for (const Pixel p : c.dark) EXPECT_TRUE(PixelNear(image, p.x, p.y, kDark)) << "dark";
  }
}

// Pixel (10,32) lies inside the red triangle, whose span at row 32 is x 2 to 28, and pixel (42,32)
// lies inside the green one, whose span is x 34 to 60.
TEST_F(gpuDraw, DrawIndexedHonoursStartIndexBaseVertexAndOffset) {
  // Vertices 0..2: a red triangle on the left half; 3..5: a green one on the right.
  const std::vector<ColourVertex> vertices = {At(2, 2),           At(28, 32),          At(2, 62),
                                              At(34, 2, kGreen), At(60, 32, kGreen), At(34, 62, kGreen)};
  auto vertexBuffer = MakeBuffer(BindVertexBuffer, vertices.data(), vertices.size() * sizeof(ColourVertex));
  // The three leading 5s come before the real indices, so each case has to skip them through the
  // start index, the byte offset, or both.
  const std::vector<std::uint32_t> indices32 = {5, 5, 5, 0, 1, 2};
  const std::vector<std::uint16_t> indices16 = {5, 5, 5, 0, 1, 2};
  auto indexBuffer32 = MakeBuffer(BindIndexBuffer, indices32.data(), indices32.size() * 4);
  auto indexBuffer16 = MakeBuffer(BindIndexBuffer, indices16.data(), indices16.size() * 2);
  struct Case {
    Format format;
    unsigned offset, startIndex;
    int baseVertex;
    Rgba left, right;
  };
  // Case 1 reads 0,1,2 from index 3 and adds base 3, giving vertices 3,4,5, the green triangle.
  // Case 4 skips 12 bytes, three 32-bit indices, and draws red. Case 5 skips 2 bytes, one 16-bit
  // index, then starts at index 2, so it also reaches 0,1,2, and base 3 gives green.
  const Case cases[] = {
      {Format::R32_UInt, 0, 3, 3, kDark, kGreen},
      {Format::R32_UInt, 0, 3, 0, kRed, kDark},
      {Format::R16_UInt, 0, 3, 3, kDark, kGreen},
      {Format::R32_UInt, 12, 0, 0, kRed, kDark},
      {Format::R16_UInt, 2, 2, 3, kDark, kGreen},
  };
  Context& context = GetContext();
  // The vertex buffer and topology are set once for all the cases.
  context.IASetVertexBuffer(0, vertexBuffer.get(), sizeof(ColourVertex), 0);
  context.IASetPrimitiveTopology(Topology::TriangleList);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "format " << static_cast<int>(c.format) << " offset " << c.offset
                                    << " start " << c.startIndex << " base " << c.baseVertex);
    Clear({0, 0, 0, 1});
    context.IASetIndexBuffer(c.format == Format::R32_UInt ? indexBuffer32.get() : indexBuffer16.get(), c.format,
                             c.offset);
    context.DrawIndexed(3, c.startIndex, c.baseVertex);
    const Image image = ReadTarget();
    EXPECT_TRUE(PixelNear(image, 10, 32, c.left));
    EXPECT_TRUE(PixelNear(image, 42, 32, c.right));
  }
}

TEST_F(gpuDraw, ViewportIsPlacedFromTheTopLeft) {
  struct Case {
    Viewport viewport;
    std::vector<Pixel> lit, dark;
  };
  // In case 1 the viewport covers columns 0 to 31 and rows 0 to 15. In case 2 it covers columns 32
  // to 63 and rows 48 to 63. A viewport placed from the bottom left would put case 2 on rows 0 to
  // 15 instead, where (40,8) must stay dark.
  const std::vector<Case> cases = {
      {{0, 0, 32, 16, 0, 1}, {{0, 0}, {31, 15}, {5, 5}}, {{5, 16}, {32, 5}, {5, 40}}},
      {{32, 48, 32, 16, 0, 1}, {{32, 48}, {63, 63}}, {{40, 47}, {31, 56}, {40, 8}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "viewport at " << c.viewport.topLeftX << ", " << c.viewport.topLeftY);
    Clear({0, 0, 0, 1});
    GetContext().RSSetViewport(c.viewport);
    DrawVertices(FullQuad({1, 0, 0, 1}), Topology::TriangleList);
    const Image image = ReadTarget();
    for (const Pixel p : c.lit) EXPECT_TRUE(PixelNear(image, p.x, p.y, kRed)) << "lit";
    for (const Pixel p : c.dark) EXPECT_TRUE(PixelNear(image, p.x, p.y, kDark)) << "dark";
  }
}

TEST_F(gpuDraw, ScissorRectIsTopLeftBasedAndClearsIgnoreItAndTheWriteMask) {
  const std::unique_ptr<RasterizerState> scissored = ScissoredState(GetDevice());
  ASSERT_NE(scissored, nullptr);
  Context& context = GetContext();
  context.RSSetState(scissored.get());
  // Right and bottom are exclusive: (23,19) is lit, while (24,19) and (23,20) stay dark.
  context.RSSetScissorRect({8, 4, 24, 20});
  DrawVertices(FullQuad({1, 0, 0, 1}), Topology::TriangleList);
  Image image = ReadTarget();
  for (const Pixel p : {Pixel{8, 4}, Pixel{10, 6}, Pixel{23, 19}}) EXPECT_TRUE(PixelNear(image, p.x, p.y, kRed));
  for (const Pixel p : {Pixel{7, 6}, Pixel{10, 3}, Pixel{24, 19}, Pixel{23, 20}, Pixel{10, 40}})
    EXPECT_TRUE(PixelNear(image, p.x, p.y, kDark));

  BlendDesc noWrites;
  noWrites.renderTarget[0].renderTargetWriteMask = 0;
  std::unique_ptr<BlendState> masked;
  ASSERT_EQ(GetDevice().CreateBlendState(noWrites, masked), S_Ok);
  context.OMSetBlendState(masked.get(), nullptr, 0xffffffffu);
  // With write mask 0 and the scissor still bound, the clear paints the whole target green,
  // including (40,40) and (0,63) outside the rectangle.
  Clear({0, 1, 0, 1});
  image = ReadTarget();
  for (const Pixel p : {Pixel{10, 6}, Pixel{40, 40}, Pixel{0, 63}}) EXPECT_TRUE(PixelNear(image, p.x, p.y, kGreen));
  // The mask and the scissor still hold for draws after the clear.
  context.OMSetBlendState(nullptr, nullptr, 0xffffffffu);
  // A one-pixel rectangle, so only (0,0) turns red and (1,1) keeps the clear's green.
  context.RSSetScissorRect({0, 0, 1, 1});
  DrawVertices(FullQuad({1, 0, 0, 1}), Topology::TriangleList);
  image = ReadTarget();
  EXPECT_TRUE(PixelNear(image, 0, 0, kRed));
  EXPECT_TRUE(PixelNear(image, 1, 1, kGreen));
}

// A rectangle holding the whole target cuts nothing; bound with a larger target
// the same rectangle cuts again.
TEST_F(gpuDraw, ScissorRectHoldingTheTargetCutsNothingAndCutsALargerTarget) {
  const std::unique_ptr<RasterizerState> scissored = ScissoredState(GetDevice());
  ASSERT_NE(scissored, nullptr);
  Context& context = GetContext();
  context.RSSetState(scissored.get());
  const struct {
    Rect rect;
    bool cornersDrawn;
  } cases[] = {{{0, 0, 64, 64}, true}, {{-5, -5, 100, 100}, true}, {{0, 0, 63, 64}, false}, {{0, 1, 64, 64}, false}};
  for (const auto& c : cases) {
    Clear({0, 0, 0, 1});
    context.RSSetScissorRect(c.rect);
    DrawVertices(FullQuad({1, 0, 0, 1}), Topology::TriangleList);
    const Image image = ReadTarget();
    EXPECT_TRUE(PixelNear(image, 32, 32, kRed)) << c.rect.right;
    const bool corners = PixelNear(image, 0, 0, kRed) && PixelNear(image, 63, 63, kRed);
    EXPECT_EQ(corners, c.cornersDrawn) << c.rect.left << " " << c.rect.top << " " << c.rect.right;
  }

  const OwnTarget larger = MakeTarget(GetDevice(), 128);
  ASSERT_NE(larger.view, nullptr);
  const RenderTargetView* view = larger.view.get();
  // Only the larger view is bound from here on, so it is read back directly instead of through
  // ReadTarget.
  context.OMSetRenderTargets(view, nullptr);
  context.RSSetViewport({0, 0, 128, 128, 0, 1});
  const float black[4] = {0, 0, 0, 1};
  context.ClearRenderTargetView(view, black);
  // On the 128-pixel target the same 64 by 64 rectangle keeps only the top-left quarter, so
  // (100,100) and (10,100) stay dark.
  context.RSSetScissorRect({0, 0, 64, 64});
  DrawVertices(FullQuad({1, 0, 0, 1}), Topology::TriangleList);
  const Image image = context.ReadPixels(*view);
  EXPECT_TRUE(PixelNear(image, 10, 10, kRed));
  EXPECT_TRUE(PixelNear(image, 100, 100, kDark));
  EXPECT_TRUE(PixelNear(image, 10, 100, kDark));
}

// Clears of the bound views and of views that are not bound each reach their own view only.
TEST_F(gpuDraw, ClearsReachTheirOwnViewWhetherBoundOrNot) {
  const OwnTarget own = MakeTarget(GetDevice(), 64);
  ASSERT_NE(own.view, nullptr);
  const RenderTargetView* other = own.view.get();
  Context& context = GetContext();
  const float green[4] = {0, 1, 0, 1};
  const float black[4] = {0, 0, 0, 1};
  // The other view is cleared but never bound, so the draws below must not reach it.
  context.ClearRenderTargetView(other, green);
  context.ClearRenderTargetView(&Target(), black);
  DrawVertices(FullQuad({1, 0, 0, 1}, 0.25f), Topology::TriangleList);
  EXPECT_TRUE(PixelNear(ReadTarget(), 20, 20, kRed));
  EXPECT_TRUE(PixelNear(context.ReadPixels(*other), 20, 20, kGreen));

  // The bound depth cleared to 0 hides a quad at depth 0.25; cleared to 1 again it shows.
  context.ClearRenderTargetView(&Target(), black);
  context.ClearDepthStencilView(&Depth(), ClearDepth | ClearStencil, 0.0f, 0);
  DrawVertices(FullQuad({1, 0, 0, 1}, 0.25f), Topology::TriangleList);
  EXPECT_TRUE(PixelNear(ReadTarget(), 20, 20, kDark));
  // This time only depth is cleared, to 1, so the quad at 0.25 passes again.
  context.ClearDepthStencilView(&Depth(), ClearDepth, 1.0f, 0);
  DrawVertices(FullQuad({1, 0, 0, 1}, 0.25f), Topology::TriangleList);
  EXPECT_TRUE(PixelNear(ReadTarget(), 20, 20, kRed));
  EXPECT_TRUE(PixelNear(context.ReadPixels(*other), 20, 20, kGreen));
}

class ClipDepth : public ColourFixture {
 protected:
  // The emulation flag goes into the headless options through the static Options helper, because
  // it is needed in the base initialiser.
  explicit ClipDepth(bool emulate) : ColourFixture(Options(emulate)) {}
  static HeadlessOptions Options(bool emulate) {
    HeadlessOptions options;
    options.emulateClipControl = emulate;
    return options;
  }
  // A vertex at clip z 0 is drawn and one below 0 or above 1 is clipped, unless depth clip is off;
  // also when a geometry shader gives the positions.
  void CheckClipping() {
    // The table runs first with the fixture's own program, and then again with a geometry shader
    // that passes the positions on unchanged.
    CheckClippingTable();
    ShaderSources sources = ColourSources();
    sources.geometry = R"(#version 330 core
layout(triangles) in;
layout(triangle_strip, max_vertices = 3) out;
in vec4 vColour[];
out vec4 gColour;
void main() {
  for (int i = 0; i < 3; ++i) {
    gl_Position = gl_in[i].gl_Position;
    gColour = vColour[i];
    EmitVertex();
  }
}
)";
    // The geometry stage consumes vColour, so the fragment stage has to read gColour instead.
    sources.fragment = R"(#version 330 core
in vec4 gColour;
out vec4 fragColour;
void main() { fragColour = gColour; }
)";
    auto withGeometry = MakeProgram(sources);
    ASSERT_NE(withGeometry, nullptr);
    GetContext().SetProgram(withGeometry.get());
    SCOPED_TRACE("geometry shader");
    CheckClippingTable();
    // The fixture's program is restored before withGeometry is destroyed at the end of the scope.
    GetContext().SetProgram(mProgram.get());
  }

  void CheckClippingTable() {
    struct Case {
      float z;
      bool depthClip, drawn;
    };
    // With w = 1, clip z equals these values. A z of -0.1 would lie inside a -1 to 1 range, so
    // clipping it proves the 0 to 1 range. Turning depth clip off keeps it.
    const Case cases[] = {{0.0f, true, true},    {-0.1f, true, false}, {-0.1f, false, true},
                          {0.99f, true, true},   {1.1f, true, false},  {0.5f, false, true}};
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "z " << c.z << " depth clip " << c.depthClip);
      RasterizerDesc desc;
      desc.depthClipEnable = c.depthClip;
      std::unique_ptr<RasterizerState> state;
      ASSERT_EQ(GetDevice().CreateRasterizerState(desc, state), S_Ok);
      GetContext().RSSetState(state.get());
      Clear({0, 0, 0, 1});
      DrawVertices(FullQuad({1, 0, 0, 1}, c.z), Topology::TriangleList);
      EXPECT_TRUE(PixelNear(ReadTarget(), 32, 32, c.drawn ? kRed : kDark));
    }
  }
};

class gpuDrawClipDepthNative : public ClipDepth {
 protected:
  gpuDrawClipDepthNative() : ClipDepth(false) {}
};
class gpuDrawClipDepthEmulated : public ClipDepth {
 protected:
  gpuDrawClipDepthEmulated() : ClipDepth(true) {}
};

// Both fixtures must clip alike, whether the device reports a native 0 to 1 depth range or not.
TEST_F(gpuDrawClipDepthNative, ZeroToOneRangeIsKept) {
  EXPECT_TRUE(GetDevice().NativeZeroToOneDepth());
  CheckClipping();
}

TEST_F(gpuDrawClipDepthEmulated, ZeroToOneRangeIsKept) {
  EXPECT_FALSE(GetDevice().NativeZeroToOneDepth());
  CheckClipping();
}

TEST_F(gpuDraw, ObserverSeesEveryDrawWhileSet) {
  std::vector<DrawCall> seen;
  Context& context = GetContext();
  context.SetDrawObserver([&seen](const DrawCall& call) { seen.push_back(call); });
  const std::vector<ColourVertex> vertices = {At(2, 2), At(28, 32), At(2, 62), At(34, 2), At(60, 32), At(34, 62)};
  auto vertexBuffer = MakeBuffer(BindVertexBuffer, vertices.data(), vertices.size() * sizeof(ColourVertex));
  const std::uint32_t indices[] = {0, 1, 2};
  auto indexBuffer = MakeBuffer(BindIndexBuffer, indices, sizeof(indices));
  const float factor[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  // The blend factor and the sample mask 0x1 are recorded in each draw call.
  context.OMSetBlendState(nullptr, factor, 0x1);
  context.IASetVertexBuffer(0, vertexBuffer.get(), sizeof(ColourVertex), 0);
  context.IASetIndexBuffer(indexBuffer.get(), Format::R32_UInt, 0);
  context.IASetPrimitiveTopology(Topology::LineList);
  // Four vertices from start 2 form two lines from vertices 2 to 5.
  context.Draw(4, 2);
  context.IASetPrimitiveTopology(Topology::TriangleList);
  // Indices 0,1,2 plus base 3 select vertices 3 to 5, the right-hand triangle, which is red
  // because At defaults to kRed.
  context.DrawIndexed(3, 0, 3);
  // After the observer is cleared this draw is not recorded, so two calls are seen.
  context.SetDrawObserver(nullptr);
  context.Draw(3, 0);

  ASSERT_EQ(seen.size(), 2u);
  EXPECT_FALSE(seen[0].indexed);
  EXPECT_EQ(seen[0].topology, Topology::LineList);
  EXPECT_EQ(seen[0].count, 4u);
  EXPECT_EQ(seen[0].start, 2u);
  EXPECT_EQ(seen[0].vertexBuffer, vertexBuffer.get());
  EXPECT_EQ(seen[0].vertexStride, sizeof(ColourVertex));
  EXPECT_EQ(seen[0].program, mProgram.get());
  EXPECT_EQ(seen[0].inputLayout, mLayout.get());
  EXPECT_EQ(seen[0].sampleMask, 0x1u);
  EXPECT_FLOAT_EQ(seen[0].blendFactor[2], 0.5f);
  EXPECT_TRUE(seen[1].indexed);
  EXPECT_EQ(seen[1].topology, Topology::TriangleList);
  EXPECT_EQ(seen[1].baseVertex, 3);
  EXPECT_EQ(seen[1].indexBuffer, indexBuffer.get());
  EXPECT_EQ(seen[1].indexFormat, Format::R32_UInt);
  // The indexed draw went to the right-hand triangle.
  const Image image = ReadTarget();
  EXPECT_TRUE(PixelNear(image, 42, 32, kRed));
}

}  // namespace
}  // namespace gpu::test
