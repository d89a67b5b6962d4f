/*
 * Builds and drives the viewer's GPU objects, all owned by the DeviceObjects that ViewerState's
 * deviceObjects points to. InitRenderer must run first: it creates the swap chain, depth buffer,
 * states, effect variables and input layout. CreateSceneVertexBuffer then fills and binds the
 * scene buffer, and returns E_Fail while there is no device. RenderFrame returns early without a
 * device or effect; otherwise it advances light and camera, clears the targets, and draws opaque
 * objects once per effect pass. It then draws transparent objects twice with opposite front
 * windings and presents. CleanupDevice unbinds everything from the context before releasing it.
 */
#include "legacy/Renderer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "legacy/DeviceObjects.h"
#include "legacy/FrameMath.h"

namespace pentaro {
namespace {

constexpr unsigned VertexStride = sizeof(VertexPNC);

// The offsets 0, 12 and 24 follow three floats of position and three of normal, and the four
// colour floats end at byte 40.
const gpu::InputElementDesc VertexElements[] = {
    {"POSITION", 0, gpu::Format::R32G32B32_Float, 0, 0},
    {"NORMAL", 0, gpu::Format::R32G32B32_Float, 0, 12},
    {"COLOR", 0, gpu::Format::R32G32B32A32_Float, 0, 24},
};

// Chooses the primitive type by vertices per element: 3 or 36 give a triangle list (36 is twelve
// triangles), 1 a point list, and any other count, such as 2, a line list.
gpu::Topology TopologyOf(std::int32_t vertsPerElement) {
  if (vertsPerElement == 3 || vertsPerElement == 36) return gpu::Topology::TriangleList;
  if (vertsPerElement == 1) return gpu::Topology::PointList;
  return gpu::Topology::LineList;
}

// Opaque geometry culls nothing, so both faces of every triangle draw whichever way they are
// wound.
gpu::RasterizerDesc OpaqueStart() {
  gpu::RasterizerDesc desc;
  desc.fillMode = gpu::FillMode::Solid;
  desc.cullMode = gpu::CullMode::None;
  desc.frontCounterClockwise = true;
  desc.depthBias = 0;
  desc.depthBiasClamp = 0.0f;
  desc.slopeScaledDepthBias = 0.0f;
  desc.depthClipEnable = true;
  desc.scissorEnable = false;
  desc.multisampleEnable = false;
  return desc;
}

// Culls back faces; RenderFrame overwrites frontCounterClockwise before each transparent run.
gpu::RasterizerDesc TransparentStart() {
  gpu::RasterizerDesc desc;
  desc.fillMode = gpu::FillMode::Solid;
  desc.cullMode = gpu::CullMode::Back;
  desc.frontCounterClockwise = false;
  desc.depthClipEnable = false;
  desc.antialiasedLineEnable = false;
  return desc;
}

// Colour becomes source times (1 - factor) plus destination times factor. With factor 0.25 that is
// 75% new colour over 25% of what was there. Alpha is written as zero.
gpu::BlendDesc TransparentBlend() {
  gpu::BlendDesc desc;
  desc.alphaToCoverageEnable = false;
  gpu::RenderTargetBlendDesc& rt = desc.renderTarget[0];
  rt.blendEnable = true;
  rt.srcBlend = gpu::Blend::InvBlendFactor;
  rt.destBlend = gpu::Blend::BlendFactor;
  rt.blendOp = gpu::BlendOp::Add;
  rt.srcBlendAlpha = gpu::Blend::Zero;
  rt.destBlendAlpha = gpu::Blend::Zero;
  rt.blendOpAlpha = gpu::BlendOp::Add;
  rt.renderTargetWriteMask = gpu::ColorWriteAll;
  return desc;
}

// Vertices the bound scene buffer holds. An open whose buffer could not be made
// leaves objects beyond its end, which are drawn only as far as it reaches.
std::int64_t BufferVertices(const DeviceObjects& d) {
  return d.vertexBuffer ? static_cast<std::int64_t>(d.vertexBuffer->Desc().byteWidth / VertexStride) : 0;
}

// The count is clamped to what the buffer holds past first. For example, first 100, 36 vertices by
// 10 elements and a 400-vertex buffer give min(360, 300) = 300.
void Draw(gpu::Context& context, const ViewerState& state, std::size_t k, std::int64_t bufferVertices) {
  context.IASetPrimitiveTopology(TopologyOf(state.objectVertsPerElement[k]));
  const std::int64_t first = state.objectFirstVertex[k];
  const std::int64_t count = std::min(std::int64_t{state.objectVertsPerElement[k]} * state.objectElementCounts[k],
                                      bufferVertices - first);
  if (first < 0 || count <= 0) return;
  context.Draw(static_cast<unsigned>(count), static_cast<unsigned>(first));
}

// Takes the smallest of objectCount (negative counts as 0) and every per-object array size, so
// indexing by k stays inside each array.
std::size_t DrawableObjects(const ViewerState& state) {
  std::size_t n = static_cast<std::size_t>(std::max(state.objectCount, 0));
  for (const std::size_t size :
       {state.objectVertsPerElement.size(), state.objectElementCounts.size(), state.objectFirstVertex.size(),
        state.objectVisible.size(), state.objectTransparent.size()}) {
    n = std::min(n, size);
  }
  return n;
}

}  // namespace

void DestroyDeviceObjects(DeviceObjects* objects) { delete objects; }

HResult InitRenderer(ViewerState& state, std::unique_ptr<gpu::Device> device, const ShowMessageBox& show) {
  // Replacing deviceObjects runs the deleter on any earlier set.
  state.deviceObjects = DeviceObjectsPtr(new DeviceObjects, &DestroyDeviceObjects);
  DeviceObjects& d = *state.deviceObjects;
  d.device = std::move(device);
  gpu::Device& dev = *d.device;
  gpu::Context& context = dev.ImmediateContext();

  gpu::SwapChainDesc chain;
  chain.width = state.windowWidth;
  chain.height = state.windowHeight;
  chain.format = gpu::Format::R8G8B8A8_UNorm;
  chain.windowed = true;
  // Each creation step returns its failing code at once and leaves the objects made so far in
  // deviceObjects, where CleanupDevice can release them.
  if (const HResult r = dev.CreateSwapChain(chain, d.swapChain); gpu::Failed(r)) return r;

  if (const HResult r = dev.CreateRenderTargetView(d.swapChain->GetBuffer(), d.renderTargetView); gpu::Failed(r))
    return r;
  gpu::Texture2DDesc depthDesc;
  depthDesc.width = state.windowWidth;
  depthDesc.height = state.windowHeight;
  depthDesc.mipLevels = 1;
  depthDesc.format = gpu::Format::D32_Float;
  depthDesc.bindFlags = gpu::BindDepthStencil;
  if (const HResult r = dev.CreateTexture2D(depthDesc, nullptr, d.depthTexture); gpu::Failed(r)) return r;
  if (const HResult r = dev.CreateDepthStencilView(d.depthTexture.get(), d.depthView); gpu::Failed(r)) return r;
  context.OMSetRenderTargets(d.renderTargetView.get(), d.depthView.get());
  context.RSSetViewport(
      {0.0f, 0.0f, static_cast<float>(state.windowWidth), static_cast<float>(state.windowHeight), 0.0f, 1.0f});

  // Keeps the caller's line antialiasing choice while the rest of the opaque description is reset.
  const bool antialiased = state.opaqueRasterizerDesc.antialiasedLineEnable;
  state.opaqueRasterizerDesc = OpaqueStart();
  state.opaqueRasterizerDesc.antialiasedLineEnable = antialiased;
  // States the device refuses stay empty and the defaults draw.
  gpu::IgnoreResult(dev.CreateRasterizerState(state.opaqueRasterizerDesc, d.rasterizerState));
  context.RSSetState(d.rasterizerState.get());
  state.transparentRasterizerDesc = TransparentStart();
  gpu::IgnoreResult(dev.CreateBlendState(TransparentBlend(), d.blendState));

  std::string errors;
  if (const HResult r = fx::CreateEffectFromFile("Pentaro.fx", dev, d.effect, &errors); gpu::Failed(r)) {
    ShowLastErrorBox(L"Open Pentaro.fx", false, show);
    if (show) {
      show(L"The FX file cannot be located.  Please run this executable from the directory that contains the FX file.",
           L"Error");
    }
    return r;
  }
  fx::Effect& effect = *d.effect;
  d.renderTechnique = effect.GetTechniqueByName("Render");
  d.renderLightTechnique = effect.GetTechniqueByName("RenderLight");
  d.worldVariable = effect.GetVariableByName("World")->AsMatrix();
  d.viewVariable = effect.GetVariableByName("View")->AsMatrix();
  d.projectionVariable = effect.GetVariableByName("Projection")->AsMatrix();
  d.lightDirVariable = effect.GetVariableByName("vLightDir")->AsVector();
  d.lightColourVariable = effect.GetVariableByName("vLightColor")->AsVector();
  d.ambientVariable = effect.GetVariableByName("AmbientIntensity")->AsScalar();
  d.diffuseTextureVariable = effect.GetVariableByName("txDiffuse")->AsShaderResource();

  fx::PassDesc pass;
  gpu::IgnoreResult(d.renderTechnique->GetPassByIndex(0)->GetDesc(&pass));
  // The input layout is matched against pass 0 of "Render"; without its signature no layout can be
  // made.
  if (!pass.inputSignature) return gpu::E_Fail;
  if (const HResult r = dev.CreateInputLayout(VertexElements, 3, *pass.inputSignature, d.inputLayout); gpu::Failed(r))
    return r;
  context.IASetInputLayout(d.inputLayout.get());
  return gpu::S_Ok;
}

HResult CreateSceneVertexBuffer(ViewerState& state) {
  if (!state.deviceObjects || !state.deviceObjects->device) return gpu::E_Fail;
  DeviceObjects& d = *state.deviceObjects;
  gpu::BufferDesc desc;
  // 40 bytes per vertex, with a negative vertexCount taken as zero. For example, 1000 vertices
  // give 40000 bytes.
  desc.byteWidth = std::uint64_t{VertexStride} * static_cast<std::uint64_t>(std::max(state.vertexCount, 0));
  desc.usage = gpu::Usage::Default;
  desc.bindFlags = gpu::BindVertexBuffer;
  std::unique_ptr<gpu::Buffer> buffer;
  const HResult r = d.device->CreateBuffer(desc, state.sceneVertices.data(), buffer);
  if (gpu::Failed(r)) return r;
  // The old buffer is replaced only after the new one exists.
  d.vertexBuffer = std::move(buffer);
  d.device->ImmediateContext().IASetVertexBuffer(0, d.vertexBuffer.get(), VertexStride, 0);
  return gpu::S_Ok;
}

void RenderFrame(ViewerState& state) {
  if (!state.deviceObjects || !state.deviceObjects->device || !state.deviceObjects->effect) return;
  DeviceObjects& d = *state.deviceObjects;
  gpu::Device& dev = *d.device;
  gpu::Context& context = dev.ImmediateContext();

  // The camera advances after the clears but before its matrices are uploaded below, so this frame
  // uses the new view.
  const FrameLights lights = AdvanceLight(state);
  const float clear[4] = {state.backgroundColour.x, state.backgroundColour.y, state.backgroundColour.z, 0.0f};
  context.ClearRenderTargetView(d.renderTargetView.get(), clear);
  context.ClearDepthStencilView(d.depthView.get(), gpu::ClearDepth, 1.0f, 0);
  AdvanceCamera(state);

  // A frame draws on whatever the device and the effect answer; nothing of it is checked.
  gpu::IgnoreResult(dev.CreateRasterizerState(state.opaqueRasterizerDesc, d.rasterizerState));
  context.RSSetState(d.rasterizerState.get());
  // A null blend state means default blending, which is off.
  context.OMSetBlendState(nullptr, nullptr, 0x1);

  gpu::IgnoreResult(d.worldVariable->SetMatrix(&state.worldMatrix.m[0][0]));
  gpu::IgnoreResult(d.viewVariable->SetMatrix(&state.viewMatrix.m[0][0]));
  gpu::IgnoreResult(d.projectionVariable->SetMatrix(&state.projectionMatrix.m[0][0]));
  gpu::IgnoreResult(d.ambientVariable->SetFloat(state.ambientLevel));
  gpu::IgnoreResult(d.lightDirVariable->SetFloatVectorArray(&lights.directions[0].x, 0, 2));
  gpu::IgnoreResult(d.lightColourVariable->SetFloatVectorArray(&lights.colours[0].x, 0, 2));

  // Must precede the test of transparencyUsed below.
  UpdateTransparencyUsed(state);
  const std::size_t objects = DrawableObjects(state);
  const std::int64_t bufferVertices = BufferVertices(d);

  fx::TechniqueDesc technique;
  gpu::IgnoreResult(d.renderTechnique->GetDesc(&technique));
  // Every visible opaque object is drawn once per pass. Blend and rasterizer are reset before each
  // draw because a pass's Apply may change them.
  for (unsigned p = 0; p < technique.passes; ++p) {
    gpu::IgnoreResult(d.renderTechnique->GetPassByIndex(p)->Apply(0, context));
    for (std::size_t k = 0; k < objects; ++k) {
      if (!state.objectVisible[k] || state.objectTransparent[k]) continue;
      context.OMSetBlendState(nullptr, nullptr, 0x1);
      context.RSSetState(d.rasterizerState.get());
      Draw(context, state, k, bufferVertices);
    }
  }

  // The first run keeps the state of the last opaque pass and draws faces wound counter-clockwise.
  // Each later pass re-applies the effect and draws the clockwise faces, since back culling flips
  // with the front winding.
  if (state.transparencyUsed) {
    const float t = state.transparency;
    const float factor[4] = {t, t, t, t};
    // Recreates the given rasterizer from the transparent description every time the lambda is
    // called.
    auto drawTransparent = [&](bool counterClockwise, std::unique_ptr<gpu::RasterizerState>& rasterizer) {
      state.transparentRasterizerDesc.frontCounterClockwise = counterClockwise;
      gpu::IgnoreResult(dev.CreateRasterizerState(state.transparentRasterizerDesc, rasterizer));
      for (std::size_t k = 0; k < objects; ++k) {
        if (!state.objectVisible[k] || !state.objectTransparent[k]) continue;
        context.OMSetBlendState(d.blendState.get(), factor, 0x1);
        context.RSSetState(rasterizer.get());
        Draw(context, state, k, bufferVertices);
      }
    };
    drawTransparent(true, d.transparentCcwRasterizerState);
    for (unsigned p = 0; p < technique.passes; ++p) {
      gpu::IgnoreResult(d.renderTechnique->GetPassByIndex(p)->Apply(0, context));
      drawTransparent(false, d.transparentCwRasterizerState);
    }
  }
  gpu::IgnoreResult(d.swapChain->Present(0, 0));
}

void CleanupDevice(ViewerState& state) {
  if (!state.deviceObjects) return;
  DeviceObjects& d = *state.deviceObjects;
  // Unbinds everything from the context before the objects it refers to are released.
  if (d.device) d.device->ImmediateContext().ClearState();
  d.vertexBuffer.reset();
  d.inputLayout.reset();
  d.effect.reset();
  d.renderTargetView.reset();
  d.swapChain.reset();
  d.depthView.reset();
  d.depthTexture.reset();
  d.blendState.reset();
  d.rasterizerState.reset();
  d.transparentCcwRasterizerState.reset();
  d.transparentCwRasterizerState.reset();
  // Runs DestroyDeviceObjects, which deletes the struct and, with it, the device.
  state.deviceObjects.reset();
}

}  // namespace pentaro
