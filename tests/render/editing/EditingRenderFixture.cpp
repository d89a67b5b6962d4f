#include "EditingRenderFixture.h"

#include <string>

#include "platform/math/Matrix.h"
#include "scene/Effects.h"

namespace editing_test {

void EditingRenderFixture::SetUp() {
  HeadlessFixture::SetUp();
  if (HasFatalFailure()) return;
  std::string error;
  ASSERT_TRUE(CreateBasicEffect(GetDevice(), &error)) << error;
  ASSERT_TRUE(CreateInputLayouts(GetDevice(), &error)) << error;
  gpu::RasterizerDesc rasterizer;
  rasterizer.cullMode = gpu::CullMode::None;
  ASSERT_EQ(GetDevice().CreateRasterizerState(rasterizer, noCulling_), gpu::S_Ok);
}

void EditingRenderFixture::TearDown() {
  model0.Reset();
  noCulling_.reset();
  InputLayoutPNC.reset();
  InputLayoutPNCT.reset();
  InputLayoutPC.reset();
  MainEffect.reset();
}

void EditingRenderFixture::SetFrameState() {
  const math::float4x4 identity = math::MatrixIdentity();
  MainEffect->gWorldViewProj->SetMatrix(&identity.m[0][0]);
  MainEffect->gWorld->SetMatrix(&identity.m[0][0]);
  MainEffect->gWorldInvTranspose->SetMatrix(&identity.m[0][0]);
  MainEffect->gTexTransform->SetMatrix(&identity.m[0][0]);
  DirectionalLight lights[3]{};
  lights[0].ambient = {1, 1, 1, 1};
  lights[0].direction = {0, 0, 1};
  MainEffect->gDirLights->SetRawValue(lights, 0, sizeof(lights));
  GetContext().RSSetState(noCulling_.get());
}

void EditingRenderFixture::DrawOpaque(ZuGeometryObject& object) {
  MainEffect->gMaterial->SetRawValue(&object.mMaterial, 0, sizeof(Material));
  object.Draw(GetContext(), false);
}

std::uint64_t FirstChunkBytes(const ZuGeometryObject& object) {
  if (object.mChunks.empty() || !object.mChunks.front().vertexBuffer) return 0;
  return object.mChunks.front().vertexBuffer->Desc().byteWidth;
}

}  // namespace editing_test
