// Rasterizer, blend and depth states on the headless device, checked on pixels.
#include <vector>

#include "tests/render/gpu/ColourFixture.h"

namespace gpu::test {
namespace {

using gpuStates = ColourFixture;

// Red and then green are drawn at the same depth 0.5, so the green quad's fate depends only on how
// the function treats equal depths. LessEqual lets it pass and the pixel turns green. Less rejects
// it and red stays. The first quad passes because nothing nearer has been drawn since the clear.
TEST_F(gpuStates, DepthFunctionDecidesOnEqualDepth) {
  struct Case {
    ComparisonFunc func;
    Rgba expected;
  };
  const Case cases[] = {{ComparisonFunc::LessEqual, kGreen}, {ComparisonFunc::Less, kRed}};
  for (const Case& c : cases) {
    // The function's numeric value labels any failure with the case that produced it.
    SCOPED_TRACE(static_cast<int>(c.func));
    DepthStencilDesc desc;
    desc.depthFunc = c.func;
    std::unique_ptr<DepthStencilState> state;
    ASSERT_EQ(GetDevice().CreateDepthStencilState(desc, state), S_Ok);
    Clear({0, 0, 0, 1});
    // The stencil reference 0 does not matter here, because only the depth function differs
    // between cases.
    GetContext().OMSetDepthStencilState(state.get(), 0);
    DrawVertices(FullQuad({1, 0, 0, 1}, 0.5f), Topology::TriangleList);
    DrawVertices(FullQuad({0, 1, 0, 1}, 0.5f), Topology::TriangleList);
    // Farther away: never drawn with either function.
    DrawVertices(FullQuad({0, 0, 1, 1}, 0.75f), Topology::TriangleList);
    EXPECT_TRUE(PixelNear(ReadTarget(), 32, 32, c.expected));
  }
}

// Rasterizer state is set again on every pass, so no case inherits culling from the one before it.
TEST_F(gpuStates, FrontCounterClockwiseMeansCounterClockwiseOnTheScreen) {
  // Rows count from the top: A, B, C go down the left side, then right: counter-clockwise as seen.
  const std::vector<ColourVertex> counterClockwise = {At(10, 10), At(10, 50), At(50, 30)};
  const std::vector<ColourVertex> clockwise = {At(10, 10), At(50, 30), At(10, 50)};
  struct Case {
    bool frontCounterClockwise;
    CullMode cull;
    bool ccwTriangle;
    bool drawn;
  };
  // Winding versus culling: a triangle is front-facing when its winding on the screen matches
  // frontCounterClockwise. CullMode::Back drops the triangles that are not front-facing,
  // CullMode::Front drops the front-facing ones, and CullMode::None keeps both. For example,
  // {false, Back, ccw} gives a back-facing triangle that is culled.
  const Case cases[] = {
      {true, CullMode::Back, true, true},   {true, CullMode::Back, false, false},
      {true, CullMode::Front, true, false}, {true, CullMode::Front, false, true},
      {false, CullMode::Back, true, false}, {false, CullMode::Back, false, true},
      {false, CullMode::Front, true, true}, {false, CullMode::None, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "front ccw " << c.frontCounterClockwise << " cull "
                                    << static_cast<int>(c.cull) << " ccw triangle " << c.ccwTriangle);
    RasterizerDesc desc;
    desc.frontCounterClockwise = c.frontCounterClockwise;
    desc.cullMode = c.cull;
    std::unique_ptr<RasterizerState> state;
    ASSERT_EQ(GetDevice().CreateRasterizerState(desc, state), S_Ok);
    GetContext().RSSetState(state.get());
    Clear({0, 0, 0, 1});
    DrawVertices(c.ccwTriangle ? counterClockwise : clockwise, Topology::TriangleList);
    // At row 30 the triangle spans x from 10 to 50, so (20, 30) is inside either winding. The
    // pixel is kRed only when the triangle survives culling.
    EXPECT_TRUE(PixelNear(ReadTarget(), 20, 30, c.drawn ? kRed : kDark));
  }
}

// Culling is off so that only the fill mode decides what appears.
TEST_F(gpuStates, WireframeDrawsOnlyTheEdges) {
  RasterizerDesc desc;
  desc.fillMode = FillMode::Wireframe;
  desc.cullMode = CullMode::None;
  std::unique_ptr<RasterizerState> state;
  ASSERT_EQ(GetDevice().CreateRasterizerState(desc, state), S_Ok);
  GetContext().RSSetState(state.get());
  DrawVertices({At(10, 10), At(10, 50), At(50, 30)}, Topology::TriangleList);
  const Image image = ReadTarget();
  // (10, 30) lies on the vertical edge from (10, 10) to (10, 50). (20, 30) is inside the triangle,
  // so wireframe must leave it unfilled.
  EXPECT_TRUE(PixelNear(image, 10, 30, kRed));
  EXPECT_TRUE(PixelNear(image, 20, 30, kDark));
  // Back to solid through the default state.
  GetContext().RSSetState(nullptr);
  Clear({0, 0, 0, 1});
  // The winding here is clockwise. In the culling test that winding is drawn under front-clockwise
  // back culling, which the default state must match for red to appear.
  DrawVertices({At(10, 10), At(50, 30), At(10, 50)}, Topology::TriangleList);
  EXPECT_TRUE(PixelNear(ReadTarget(), 20, 30, kRed));
}

// Each case draws a full-screen quad over a cleared opaque-blue target and reads back the result.
// For "alpha", 0.25·red + 0.75·blue gives 64 and 191 after ×255 and rounding. For "factor 0.4",
// 0.6·red + 0.4·blue gives 153 and 102. For "one one", 0.5 + 0 gives red 128 while blue stays 255.
TEST_F(gpuStates, BlendEquationsGiveTheExpectedColours) {
  struct Case {
    const char* name;
    bool enable;
    Blend src, dest;
    float factor;
    std::uint8_t writeMask;
    std::array<float, 4> source;
    Rgba expected;
  };
  // The target holds opaque blue.
  const Case cases[] = {
      {"alpha", true, Blend::SrcAlpha, Blend::InvSrcAlpha, 0, ColorWriteAll, {1, 0, 0, 0.25f}, {64, 0, 191, 64}},
      {"factor 0.4", true, Blend::InvBlendFactor, Blend::BlendFactor, 0.4f, ColorWriteAll, {1, 0, 0, 1},
       {153, 0, 102, 255}},
      {"one one", true, Blend::One, Blend::One, 0, ColorWriteAll, {0.5f, 0, 0, 0}, {128, 0, 255, 0}},
      {"write green only", false, Blend::One, Blend::Zero, 0, ColorWriteGreen, {1, 1, 0, 0}, {0, 255, 255, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BlendDesc desc;
    desc.renderTarget[0].blendEnable = c.enable;
    desc.renderTarget[0].srcBlend = c.src;
    desc.renderTarget[0].destBlend = c.dest;
    // With alpha One/Zero the target alpha becomes the source alpha. That is why the expected
    // alpha is 64, 255 and 0 in the blended cases.
    desc.renderTarget[0].srcBlendAlpha = Blend::One;
    desc.renderTarget[0].destBlendAlpha = Blend::Zero;
    // In the disabled case the mask alone acts: only green is overwritten, so blue and alpha keep
    // the cleared 255.
    desc.renderTarget[0].renderTargetWriteMask = c.writeMask;
    std::unique_ptr<BlendState> state;
    ASSERT_EQ(GetDevice().CreateBlendState(desc, state), S_Ok);
    Clear({0, 0, 1, 1});
    // The factor only affects the BlendFactor and InvBlendFactor case. Elsewhere it is 0 and
    // unused.
    const float factor[4] = {c.factor, c.factor, c.factor, c.factor};
    GetContext().OMSetBlendState(state.get(), factor, 0xffffffffu);
    DrawVertices(FullQuad(c.source), Topology::TriangleList);
    EXPECT_TRUE(PixelNear(ReadTarget(), 32, 32, c.expected));
  }
}

// A non-default blend factor, sample mask and topology are set first, so each value read back
// after ClearState shows a reset rather than an untouched default.
TEST_F(gpuStates, ClearStateRestoresTheDefaults) {
  std::unique_ptr<BlendState> blend;
  // The state is built from a value-initialised BlendDesc.
  ASSERT_EQ(GetDevice().CreateBlendState({}, blend), S_Ok);
  const float factor[4] = {0.1f, 0.2f, 0.3f, 0.4f};
  Context& context = GetContext();
  context.OMSetBlendState(blend.get(), factor, 0x3);
  context.IASetPrimitiveTopology(Topology::LineList);
  context.ClearState();
  std::array<float, 4> readFactor{};
  unsigned mask = 0;
  // The blend state comes back as null after the reset, and the factor and mask are written
  // through the out pointers.
  EXPECT_EQ(context.OMGetBlendState(&readFactor, &mask), nullptr);
  EXPECT_EQ(readFactor, (std::array<float, 4>{1, 1, 1, 1}));
  EXPECT_EQ(mask, 0xffffffffu);
  EXPECT_EQ(context.IAGetPrimitiveTopology(), Topology::Undefined);
  EXPECT_EQ(context.IAGetInputLayout(), nullptr);
  EXPECT_EQ(context.GetProgram(), nullptr);
  EXPECT_EQ(context.RSGetState(), nullptr);
}

}  // namespace
}  // namespace gpu::test
