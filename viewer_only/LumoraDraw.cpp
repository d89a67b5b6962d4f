/*
 * Draws one frame in this order: clear, frame-wide shader variables, the axis gizmo, an opaque
 * pass over every object, a transparent pass only when some item is transparent, then Present.
 * Drill-hole names go through the font wrapper's cached layouts. DrawLabel only queues a name, so
 * FlushQueued after each object and EndFrame after both passes must follow.
 */
#include <array>

#include "Others/RasterizerState.h"
#include "platform/math/Matrix.h"
#include "platform/text/DrawFlags.h"
#include "scene/GeometryKind.h"
#include "scene/RenderStateGlobals.h"
#include "scene/ZuDHoles.h"
#include "viewer/SceneViewDraw.h"
#include "viewer_only/Lumora.h"

void Lumora::DrawLabel(float x, float y, std::uint32_t colour, const std::wstring& text) {
  // Until StartUp has made the text objects, names are left out without any error.
  if (!mDWriteFactory || !LabelTextFormat || !mFontWrapper) return;
  // The layout is kept across frames; the labels of an object are drawn together.
  const text::TextLayout* layout = mFontWrapper->CachedTextLayout(*LabelTextFormat, text, LabelBoxSize, LabelBoxSize);
  if (!layout) return;  // a label without a layout is skipped
  mFontWrapper->QueueTextLayout(*md3dImmediateContext, *layout, x, y, colour,
                                text::DrawRestoreState | text::DrawAliased);
}

void Lumora::DrawScene() {
  // Nothing is drawn until the device, the effect and the back-buffer view exist.
  if (!md3dDevice || !MainEffect || !mRenderTargetView) return;
  gpu::Device& device = *md3dDevice;
  gpu::Context& context = *md3dImmediateContext;

  sceneview::ClearFrame(context, mRenderTargetView.get(), mDepthStencilView.get(), mBackgroundColour);

  // The world matrix is the identity.
  const math::float4x4 viewProj = mView * mProj;
  sceneview::SetFrameVariables({mDirLights, mEyePos, mWorld, mWorld, viewProj, mTexTransform});

  // Axis gizmo while shown, never antialiased.
  if (mAxisVisible && mGizmoVB && mGizmoIB) {
    // Antialiasing is turned off for the gizmo and back on after it, and only when it was on.
    if (mAntialiasedLines) ApplyRasterizerState(device, context, mFillMode, mCullMode, false);
    sceneview::DrawLineList(context, mGizmoVB.get(), mGizmoIB.get(), static_cast<unsigned>(mGizmoIndices.size()));
    if (mAntialiasedLines) ApplyRasterizerState(device, context, mFillMode, mCullMode, true);
  }

  // Opaque pass, with the drill-hole names after their holes.
  for (const auto& model : mModels) {
    for (ZuGeometryObject* object : model->Objects()) {
      sceneview::SetMaterial(object->mMaterial);
      object->Draw(context, false);
      // Names are drawn only for drill-hole objects while names are shown, and the kind check
      // skips the cast for every other object.
      if (!mCollarNamesVisible || object->Kind() != KindDHoles) continue;
      const auto* holes = dynamic_cast<const ZuDHoles*>(object);
      if (holes == nullptr) continue;
      sceneview::ForEachCollarLabel(holes->CollarLabels(), viewProj, mClientWidth, mClientHeight,
                                    [this](sceneview::ClientPoint at, const std::wstring& name) {
                                      DrawLabel(at.x, at.y, mTextColour, name);
                                    });
      // Flushing here draws this object's queued names before the next object's geometry.
      if (mFontWrapper) mFontWrapper->FlushQueued(context);
    }
  }

  // The transparent pass follows all opaque objects, so those objects are already in the frame
  // beneath it.
  if (mAnyItemTransparent) {
    for (const auto& model : mModels) {
      for (ZuGeometryObject* object : model->Objects()) {
        sceneview::SetMaterial(object->mMaterial);
        object->Draw(context, true);
      }
    }
  }

  if (mFontWrapper) mFontWrapper->EndFrame();
  if (mSwapChain) gpu::IgnoreResult(mSwapChain->Present(0, 0));  // a lost frame shows at the next
}
