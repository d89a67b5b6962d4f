#include <array>

#include "Others/RasterizerState.h"
#include "platform/math/Matrix.h"
#include "platform/text/DrawFlags.h"
#include "platform/text/Latin1.h"
#include "scene/GeometryKind.h"
#include "scene/RenderStateGlobals.h"
#include "scene/ZuDHoles.h"
#include "viewer_only/Lumora.h"

namespace {

constexpr unsigned VertexPCStride = sizeof(VertexPC);

void SetMatrix(fx::MatrixVariable* variable, const math::float4x4& matrix) {
  if (variable != nullptr) variable->SetMatrix(&matrix.m[0][0]);
}

void SetRaw(fx::Variable* variable, const void* data, unsigned bytes) {
  if (variable != nullptr) variable->SetRawValue(data, 0, bytes);
}

void ApplyPass0(fx::Technique* technique, gpu::Context& context) {
  if (technique == nullptr) return;
  if (fx::Pass* pass = technique->GetPassByIndex(0)) pass->Apply(0, context);
}

}  // namespace

void Lumora::DrawLabel(float x, float y, std::uint32_t colour, const std::wstring& text) {
  if (!mDWriteFactory || !LabelTextFormat || !mFontWrapper) return;
  const std::unique_ptr<text::TextLayout> layout =
      mDWriteFactory->CreateTextLayout(text, *LabelTextFormat, LabelBoxSize, LabelBoxSize);
  if (!layout) return;  // a label without a layout is skipped
  mFontWrapper->DrawTextLayout(*md3dImmediateContext, *layout, x, y, colour,
                               text::DrawRestoreState | text::DrawAliased);
}

void Lumora::DrawScene() {
  if (!md3dDevice || !MainEffect || !mRenderTargetView) return;
  gpu::Device& device = *md3dDevice;
  gpu::Context& context = *md3dImmediateContext;

  const float clear[4] = {mBackgroundColour.x, mBackgroundColour.y, mBackgroundColour.z, mBackgroundColour.w};
  context.ClearRenderTargetView(mRenderTargetView.get(), clear);
  context.ClearDepthStencilView(mDepthStencilView.get(), gpu::ClearDepth | gpu::ClearStencil, 1.0f, 0);

  // The world matrix is the identity.
  const math::float4x4 viewProj = mView * mProj;
  SetRaw(MainEffect->gDirLights, mDirLights.data(), sizeof(DirectionalLight) * 3);
  SetRaw(MainEffect->gEyePosW, &mEyePos, sizeof(math::float3));
  SetMatrix(MainEffect->gWorld, mWorld);
  SetMatrix(MainEffect->gWorldInvTranspose, mWorld);
  SetMatrix(MainEffect->gWorldViewProj, viewProj);
  SetMatrix(MainEffect->gTexTransform, mTexTransform);

  // Axis gizmo while shown, never antialiased.
  if (mAxisVisible && mGizmoVB && mGizmoIB) {
    if (mAntialiasedLines) ApplyRasterizerState(device, context, mFillMode, mCullMode, false);
    ApplyPass0(MainEffect->Light3PC, context);
    context.IASetPrimitiveTopology(gpu::Topology::LineList);
    context.IASetInputLayout(InputLayoutPC.get());
    context.IASetVertexBuffer(0, mGizmoVB.get(), VertexPCStride, 0);
    context.IASetIndexBuffer(mGizmoIB.get(), gpu::Format::R32_UInt, 0);
    context.DrawIndexed(static_cast<unsigned>(mGizmoIndices.size()), 0, 0);
    if (mAntialiasedLines) ApplyRasterizerState(device, context, mFillMode, mCullMode, true);
  }

  // Opaque pass, with the drill-hole names after their holes.
  for (const auto& model : mModels) {
    for (ZuGeometryObject* object : model->Objects()) {
      SetRaw(MainEffect->gMaterial, &object->mMaterial, sizeof(Material));
      object->Draw(context, false);
      if (!mCollarNamesVisible || object->Kind() != KindDHoles) continue;
      const auto* holes = dynamic_cast<const ZuDHoles*>(object);
      if (holes == nullptr) continue;
      for (const CollarLabel& label : holes->CollarLabels()) {
        math::float4 p = math::Vector4Transform(math::Point(label.position), viewProj);
        p = p * (1.0f / p.w);
        const float screenX = (p.x + 1.0f) * static_cast<float>(mClientWidth) * 0.5f;
        const float screenY = (p.y - 1.0f) * static_cast<float>(mClientHeight) * -0.5f;
        DrawLabel(screenX, screenY, mTextColour, text::WidenLatin1(label.name));
      }
    }
  }

  if (mAnyItemTransparent) {
    for (const auto& model : mModels) {
      for (ZuGeometryObject* object : model->Objects()) {
        SetRaw(MainEffect->gMaterial, &object->mMaterial, sizeof(Material));
        object->Draw(context, true);
      }
    }
  }

  if (mSwapChain) mSwapChain->Present(0, 0);
}
