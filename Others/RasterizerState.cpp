#include "Others/RasterizerState.h"

std::unique_ptr<gpu::RasterizerState> SceneRasterizerState;

gpu::RasterizerDesc SceneRasterizerDesc(FillMode fillMode, CullMode cullMode, bool antialiasedLines) {
  gpu::RasterizerDesc desc;
  desc.fillMode = fillMode == FillMode::Wireframe ? gpu::FillMode::Wireframe : gpu::FillMode::Solid;
  switch (cullMode) {
    case CullMode::Front: desc.cullMode = gpu::CullMode::Front; break;
    case CullMode::Back: desc.cullMode = gpu::CullMode::Back; break;
    case CullMode::None: desc.cullMode = gpu::CullMode::None; break;
  }
  desc.frontCounterClockwise = true;
  desc.depthBias = 0;
  desc.depthBiasClamp = 0.0f;
  desc.slopeScaledDepthBias = 0.0f;
  desc.depthClipEnable = true;
  desc.scissorEnable = true;  // the frame keeps the scissor rectangle over the viewport
  desc.multisampleEnable = false;
  desc.antialiasedLineEnable = antialiasedLines;
  return desc;
}

void ApplyRasterizerState(gpu::Device& device, gpu::Context& context, FillMode fillMode, CullMode cullMode,
                          bool antialiasedLines) {
  std::unique_ptr<gpu::RasterizerState> state;
  // A state the device refuses leaves none bound: the context draws with its default.
  gpu::IgnoreResult(device.CreateRasterizerState(SceneRasterizerDesc(fillMode, cullMode, antialiasedLines), state));
  // Bound before the old state goes, so the context never holds a released one.
  context.RSSetState(state.get());
  SceneRasterizerState = std::move(state);
}
