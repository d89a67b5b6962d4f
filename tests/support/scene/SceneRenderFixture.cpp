/*
 * Creates the device objects the geometry-object render tests need and records what one draw pass
 * sends to the context. SetUp runs the headless fixture first, then creates the effect, the input
 * layouts, a transparent blend state and the fixture's own no-culling rasterizer, asserting on
 * each. TearDown resets all of them. A test calls SetFrameState and SendMaterial before
 * RecordDraw, which captures the calls of one pass through the context's draw observer.
 */
#include "tests/support/scene/SceneRenderFixture.h"

#include <numeric>
#include <string>

#include "platform/math/Matrix.h"
#include "scene/Effects.h"
#include "scene/RenderStateGlobals.h"

namespace scene_test {

void SceneRenderFixture::SetUp() {
  HeadlessFixture::SetUp();
  // Stops here if the base setup already failed, so no resource is created on top of a failed
  // fixture.
  if (HasFatalFailure()) return;
  std::string error;
  ASSERT_TRUE(CreateBasicEffect(GetDevice(), &error)) << error;
  ASSERT_TRUE(CreateInputLayouts(GetDevice(), &error)) << error;

  // Colour is source times source alpha plus destination times one minus source alpha. Alpha 0.25
  // red over blue gives 0.25 red plus 0.75 blue. The written alpha is the source alpha alone, from
  // One and Zero.
  gpu::BlendDesc blend;
  blend.renderTarget[0].blendEnable = true;
  blend.renderTarget[0].srcBlend = gpu::Blend::SrcAlpha;
  blend.renderTarget[0].destBlend = gpu::Blend::InvSrcAlpha;
  blend.renderTarget[0].blendOp = gpu::BlendOp::Add;
  blend.renderTarget[0].srcBlendAlpha = gpu::Blend::One;
  blend.renderTarget[0].destBlendAlpha = gpu::Blend::Zero;
  blend.renderTarget[0].blendOpAlpha = gpu::BlendOp::Add;
  blend.renderTarget[0].renderTargetWriteMask = gpu::ColorWriteAll;
  ASSERT_EQ(GetDevice().CreateBlendState(blend, TransparentBlendState), gpu::S_Ok);

  gpu::RasterizerDesc rasterizer;
  rasterizer.cullMode = gpu::CullMode::None;
  ASSERT_EQ(GetDevice().CreateRasterizerState(rasterizer, mNoCulling), gpu::S_Ok);
}

void SceneRenderFixture::TearDown() {
  // The observer refers to a local vector of RecordDraw, so it is cleared before the resources go.
  GetContext().SetDrawObserver(nullptr);
  mNoCulling.reset();
  TransparentBlendState.reset();
  InputLayoutPNC.reset();
  InputLayoutPNCT.reset();
  InputLayoutPC.reset();
  MainEffect.reset();
}

void SceneRenderFixture::SetFrameState() {
  const math::float4x4 identity = math::MatrixIdentity();
  // With all four matrices identity, a position is used as given, in clip space.
  EXPECT_EQ(MainEffect->gWorldViewProj->SetMatrix(&identity.m[0][0]), gpu::S_Ok);
  EXPECT_EQ(MainEffect->gWorld->SetMatrix(&identity.m[0][0]), gpu::S_Ok);
  EXPECT_EQ(MainEffect->gWorldInvTranspose->SetMatrix(&identity.m[0][0]), gpu::S_Ok);
  EXPECT_EQ(MainEffect->gTexTransform->SetMatrix(&identity.m[0][0]), gpu::S_Ok);
  // Only the first of the three lights is set. The other two stay zero, so copying the whole array
  // adds nothing from them.
  DirectionalLight lights[3]{};
  lights[0].ambient = {1, 1, 1, 1};
  lights[0].direction = {0, 0, 1};
  EXPECT_EQ(MainEffect->gDirLights->SetRawValue(lights, 0, sizeof(lights)), gpu::S_Ok);
  GetContext().RSSetState(mNoCulling.get());
}

void SceneRenderFixture::SendMaterial(const ZuGeometryObject& object) {
  EXPECT_EQ(MainEffect->gMaterial->SetRawValue(&object.mMaterial, 0, sizeof(Material)), gpu::S_Ok);
}

std::vector<gpu::DrawCall> SceneRenderFixture::RecordDraw(ZuGeometryObject& object, bool transparentPass) {
  std::vector<gpu::DrawCall> calls;
  // The observer is set only around this one Draw, so calls made by other drawing are not
  // recorded.
  GetContext().SetDrawObserver([&calls](const gpu::DrawCall& call) { calls.push_back(call); });
  object.Draw(GetContext(), transparentPass);
  GetContext().SetDrawObserver(nullptr);
  return calls;
}

std::vector<std::uint32_t> IdentityIndices(std::size_t n) {
  std::vector<std::uint32_t> indices(n);
  // For example, n = 4 gives {0, 1, 2, 3}, and n = 0 gives an empty vector.
  std::iota(indices.begin(), indices.end(), 0u);
  return indices;
}

}  // namespace scene_test
