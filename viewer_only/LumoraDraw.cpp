#include <array>

#include "platform/math/Matrix.h"
#include "platform/text/DrawFlags.h"
#include "scene/ZuDHoles.h"
#include "viewer/SceneViewDraw.h"
#include "viewer_only/Lumora.h"

void Lumora::DrawLabel(float x, float y, std::uint32_t colour, const std::wstring& text) {
  if (!mDWriteFactory || !LabelTextFormat || !mFontWrapper) return;
  // The layout is kept across frames; the labels of an object are drawn together.
  const text::TextLayout* layout = mFontWrapper->CachedTextLayout(*LabelTextFormat, text, LabelBoxSize, LabelBoxSize);
  if (!layout) return;  // a label without a layout is skipped
  mFontWrapper->QueueTextLayout(*md3dImmediateContext, *layout, x, y, colour,
                                text::DrawRestoreState | text::DrawAliased);
}

void Lumora::DrawCollarNames(const ZuDHoles& holes, const math::float4x4& viewProj) {
  sceneview::ForEachCollarLabel(holes.CollarLabels(), viewProj, mClientWidth, mClientHeight,
                                [this](sceneview::ClientPoint at, const std::wstring& name) {
                                  DrawLabel(at.x, at.y, mTextColour, name);
                                });
  if (mFontWrapper) mFontWrapper->FlushQueued(*md3dImmediateContext);
}

void Lumora::DrawScene() {
  if (!md3dDevice || !MainEffect || !mRenderTargetView) return;
  sceneview::ClearFrame(*md3dImmediateContext, mRenderTargetView.get(), mDepthStencilView.get(), mBackgroundColour);

  // The world matrix is the identity.
  const math::float4x4 viewProj = mView * mProj;
  sceneview::SetFrameVariables({mDirLights, mEyePos, mWorld, mWorld, viewProj, mTexTransform});

  // Axis gizmo while shown.
  if (mAxisVisible && mGizmoVB && mGizmoIB) DrawAxisGizmo();
  DrawModels(viewProj);
  EndFrame();
}
