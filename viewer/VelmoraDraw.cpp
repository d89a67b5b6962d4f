/*
 * Draws each editor frame in this order: clear, per-frame constants, axis gizmo, rubber band, an
 * opaque pass and then a transparent pass over every object of every model, drill-hole collar
 * names, and last the highlights of the hovered and selected elements, followed by present.
 * DrawHighlight draws from one of three sources. The hover sphere or tube is rebuilt for this
 * frame. The selection buffers are shared, with selected vertex or segment k starting at k times
 * one mesh's index count. A triangle draws from its object's own chunk buffers. The hover buffers
 * are released after every frame, so they must be rebuilt inside DrawHighlight on each frame.
 */
#include <array>

#include "platform/math/Matrix.h"
#include "platform/text/DrawFlags.h"
#include "scene/GeometryKind.h"
#include "scene/RenderStateGlobals.h"
#include "scene/ZuDHoles.h"
#include "viewer/RenderStates.h"
#include "viewer/SceneViewDraw.h"
#include "viewer/Velmora.h"

namespace {

constexpr float LabelSize = 12.5f;
constexpr unsigned VertexPNCStride = sizeof(VertexPNC);
constexpr unsigned VertexPNCTStride = sizeof(VertexPNCT);

// The inverse transpose of the world matrix for normals, without translation.
math::float4x4 InverseTranspose(const math::float4x4& world) {
  // Row 3 is reset to (0, 0, 0, 1) so that whatever the inverse and transpose leave there does not
  // reach the transformed normals.
  math::float4x4 result = math::MatrixTranspose(math::MatrixInverse(world));
  result.m[3][0] = 0.0f;
  result.m[3][1] = 0.0f;
  result.m[3][2] = 0.0f;
  result.m[3][3] = 1.0f;
  return result;
}

// The chunk that holds the vertex: the only one, or the last starting at or before it.
const VertexChunk* ChunkOf(const ZuGeometryObject& object, std::uint32_t vertex) {
  // An object without chunks has nothing to draw from, and callers check for null.
  if (object.mChunks.empty()) return nullptr;
  if (object.mChunks.size() == 1) return &object.mChunks.front();
  const VertexChunk* found = &object.mChunks.front();
  // Every chunk is scanned, and the last one whose firstVertex is at or below the vertex is kept.
  // With starts 0, 300 and 600, vertex 450 gives the chunk at 300. If no chunk starts that low,
  // the front chunk is returned.
  for (const VertexChunk& chunk : object.mChunks) {
    if (static_cast<std::uint32_t>(chunk.firstVertex) <= vertex) found = &chunk;
  }
  return found;
}

}  // namespace

void Velmora::DrawCollarLabels(const ZuGeometryObject& holes, const math::float4x4& viewProj) {
  const auto* dholes = dynamic_cast<const ZuDHoles*>(&holes);
  // Only objects of type ZuDHoles carry collar labels. Without a font nothing is queued.
  if (dholes == nullptr || !mFontWrapper) return;
  // Queued and drawn together, each name shaped once across frames.
  sceneview::ForEachCollarLabel(dholes->mCollarLabels, viewProj, mClientWidth, mClientHeight,
                                [this](sceneview::ClientPoint at, const std::wstring& name) {
                                  mFontWrapper->QueueString(*md3dImmediateContext, name, LabelSize, at.x, at.y,
                                                            mTextColour, text::DrawRestoreState);
                                });
  // One flush per drill-hole object, after all of its names are queued.
  mFontWrapper->FlushQueued(*md3dImmediateContext);
}

void Velmora::DrawHighlight(const PickRecord& pick, bool hover, std::uint32_t& vertexPicks,
                            std::uint32_t& segmentPicks) {
  gpu::Context& context = *md3dImmediateContext;
  // Triangles draw from the object's own vertices with the PNCT layout and technique. Vertices and
  // segments draw from highlight meshes built as VertexPNC.
  const bool triangle = pick.pickKind == PickTriangle;
  // Any other pick kind draws no highlight.
  if (pick.pickKind != PickVertex && pick.pickKind != PickSegment && !triangle) return;
  fx::Technique* technique = triangle ? MainEffect->Light3PNCT : MainEffect->Light3PNC;
  context.IASetPrimitiveTopology(gpu::Topology::TriangleList);
  context.IASetInputLayout(triangle ? InputLayoutPNCT.get() : InputLayoutPNC.get());
  const unsigned stride = triangle ? VertexPNCTStride : VertexPNCStride;

  const ZuGeometryObject* object = nullptr;
  const VertexChunk* chunk = nullptr;
  if (pick.pickKind == PickVertex) {
    // The hover sphere is rebuilt at the current tolerance on each call, because DrawScene drops
    // the hover buffers after every frame.
    if (hover) BuildHoverVertexSphere(pick, mPickTolerance);
    const gpu::Buffer* vb = hover ? mHoverSphereVB.get() : mSelectedSphereVB.get();
    const gpu::Buffer* ib = hover ? mHoverSphereIB.get() : mSelectedSphereIB.get();
    // A buffer is missing when the picked vertex no longer resolves or when no selection mesh
    // exists. In that case nothing is drawn.
    if (vb == nullptr || ib == nullptr) return;
    context.IASetVertexBuffer(0, vb, stride, 0);
    context.IASetIndexBuffer(ib, gpu::Format::R32_UInt, 0);
  } else if (pick.pickKind == PickSegment) {
    if (hover) BuildHoverSegmentTube(pick, mPickTolerance);
    const gpu::Buffer* vb = hover ? mHoverTubeVB.get() : mSelectedTubeVB.get();
    const gpu::Buffer* ib = hover ? mHoverTubeIB.get() : mSelectedTubeIB.get();
    if (vb == nullptr || ib == nullptr) return;
    context.IASetVertexBuffer(0, vb, stride, 0);
    context.IASetIndexBuffer(ib, gpu::Format::R32_UInt, 0);
  } else {
    // A stale record, for example after a deletion, can name a model, object or index position
    // that is gone. Each one is checked before use.
    if (pick.modelIndex >= mModels.size()) return;
    const Model& model = *mModels[pick.modelIndex];
    if (pick.objectIndex >= model.objects.size()) return;
    object = model.objects[pick.objectIndex].get();
    chunk = ChunkOf(*object, pick.element);
    if (chunk == nullptr || !chunk->vertexBuffer || !object->mIndexBuffer || pick.element >= object->mIndices.size()) {
      return;
    }
    // Chunks of meshes that share vertices carry indices of their own; without them nothing is drawn.
    const gpu::Buffer* indices = chunk->IndexBuffer(object->mIndexBuffer.get());
    if (indices == nullptr) return;
    context.IASetVertexBuffer(0, chunk->vertexBuffer.get(), stride, 0);
    context.IASetIndexBuffer(indices, gpu::Format::R32_UInt, 0);
  }

  context.OMSetDepthStencilState(LessEqualDepthState.get(), 0);
  sceneview::SetMaterial(hover ? mHoverMaterial : mSelectedMaterial);
  sceneview::ApplyPass0(technique, context);

  if (triangle) {
    // The element is an index position; chunks start at index positions too.
    const std::uint32_t start = pick.element - static_cast<std::uint32_t>(chunk->firstVertex);
    // For example, element 903 in a chunk starting at 900 gives start 3, and the triangle is drawn
    // only if 6 ≤ the object's index count. The 64-bit sum keeps a very large start from wrapping
    // past the test.
    if (std::uint64_t{start} + 3 <= object->mIndices.size()) context.DrawIndexed(3, start, 0);
    return;
  }
  const std::uint32_t count = pick.pickKind == PickVertex ? mSphereIndexCount : mTubeIndexCount;
  std::uint32_t start = 0;
  if (!hover) {
    std::uint32_t& picks = pick.pickKind == PickVertex ? vertexPicks : segmentPicks;
    // Selected meshes of one kind sit back to back in the order they were added, each assumed to
    // have count indices. With 240 indices per sphere, the third selected vertex draws from index
    // 480. The hover draw neither uses nor advances the counter.
    start = picks * count;
    ++picks;
  }
  const std::array<float, 4> zero{0, 0, 0, 0};
  // The transparent blend state is on only for this draw, with a zero blend factor and a full
  // sample mask. The default state is restored afterwards, so later draws are opaque again.
  context.OMSetBlendState(TransparentBlendState.get(), zero.data(), 0xFFFFFFFFu);
  context.DrawIndexed(count, start, 0);
  context.OMSetBlendState(nullptr, nullptr, 0xFFFFFFFFu);
}

void Velmora::DrawScene() {
  // Without a device, an effect or a render target, the frame is neither drawn nor presented.
  if (!md3dDevice || !MainEffect || !mRenderTargetView) return;
  gpu::Device& device = *md3dDevice;
  gpu::Context& context = *md3dImmediateContext;

  sceneview::ClearFrame(context, mRenderTargetView.get(), mDepthStencilView.get(), mBackgroundColour);

  // viewProj leaves out the world matrix and is used only to place the collar labels. The objects
  // get world × view × projection through the frame variables.
  const math::float4x4 viewProj = mView * mProj;
  sceneview::SetFrameVariables(
      {mDirLights, mEyePos, mWorld, InverseTranspose(mWorld), mWorld * mView * mProj, mTexTransform});

  // Axis gizmo, never antialiased.
  if (mAntialiasedLines) ApplyRasterizerState(device, context, mFillMode, mCullMode, false);
  sceneview::DrawLineList(context, mGizmoVB.get(), mGizmoIB.get(), static_cast<unsigned>(mGizmoIndices.size()));
  if (mAntialiasedLines) ApplyRasterizerState(device, context, mFillMode, mCullMode, true);

  // Rubber band of the drawing tools.
  if (!mRubberBandVertices.empty()) {
    sceneview::DrawLineList(context, mRubberBandVB.get(), mRubberBandIB.get(),
                            static_cast<unsigned>(mRubberBandIndices.size()));
  }

  // Opaque pass, with the drill-hole names after their holes.
  for (const auto& model : mModels) {
    for (const auto& object : model->objects) {
      sceneview::SetMaterial(object->mMaterial);
      object->Draw(context, false);
      if (object->mKind == KindDHoles && mCollarNamesVisible) DrawCollarLabels(*object, viewProj);
    }
  }

  // The second pass runs only when some item is transparent, and after all opaque objects, so it
  // blends over what they drew.
  if (mAnyItemTransparent) {
    for (const auto& model : mModels) {
      for (const auto& object : model->objects) {
        sceneview::SetMaterial(object->mMaterial);
        object->Draw(context, true);
      }
    }
  }

  // Highlights are solid also in wireframe.
  if (mFillMode == FillMode::Wireframe) {
    ApplyRasterizerState(device, context, FillMode::Solid, mCullMode, mAntialiasedLines);
  }
  // The counters are shared by all highlight calls of the frame. The hover highlight comes first
  // and does not count, so the k-th selected vertex or segment record maps to mesh k.
  std::uint32_t vertexPicks = 0, segmentPicks = 0;
  if (mHoverPick.pickKind != PickNone) DrawHighlight(mHoverPick, true, vertexPicks, segmentPicks);
  for (const PickRecord& pick : mClickedPicks) DrawHighlight(pick, false, vertexPicks, segmentPicks);
  // The hover meshes last for one frame only. The next frame rebuilds them from whatever is
  // hovered then.
  mHoverSphereIB.reset();
  mHoverSphereVB.reset();
  mHoverTubeIB.reset();
  mHoverTubeVB.reset();
  // Resets the depth state that DrawHighlight set for the highlights.
  context.OMSetDepthStencilState(nullptr, 0);
  if (mFillMode == FillMode::Wireframe) {
    ApplyRasterizerState(device, context, FillMode::Wireframe, mCullMode, mAntialiasedLines);
  }

  if (mFontWrapper) mFontWrapper->EndFrame();
  if (mSwapChain) gpu::IgnoreResult(mSwapChain->Present(0, 0));  // a lost frame shows at the next
}
