#pragma once
// The GPU objects of the viewer, made by the device set-up and released by
// CleanupDevice. ViewerState holds them through DeviceObjectsPtr with the
// renderer's deleter, so code that needs no device does not link the GPU layer.
#include <memory>

#include "legacy/ViewerState.h"
#include "platform/fx/Effect.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Resources.h"
#include "platform/gpu/SwapChain.h"

namespace pentaro {

struct DeviceObjects {
  std::unique_ptr<gpu::Device> device;
  std::unique_ptr<gpu::SwapChain> swapChain;
  std::unique_ptr<gpu::RenderTargetView> renderTargetView;
  std::unique_ptr<gpu::Texture2D> depthTexture;
  std::unique_ptr<gpu::DepthStencilView> depthView;
  std::unique_ptr<gpu::InputLayout> inputLayout;
  std::unique_ptr<gpu::Buffer> vertexBuffer;
  std::unique_ptr<fx::Effect> effect;
  // Handles owned by the effect.
  fx::Technique* renderTechnique = nullptr;
  fx::Technique* renderLightTechnique = nullptr;
  fx::MatrixVariable* worldVariable = nullptr;
  fx::MatrixVariable* viewVariable = nullptr;
  fx::MatrixVariable* projectionVariable = nullptr;
  fx::VectorVariable* lightDirVariable = nullptr;
  fx::VectorVariable* lightColourVariable = nullptr;
  fx::ScalarVariable* ambientVariable = nullptr;
  fx::ShaderResourceVariable* diffuseTextureVariable = nullptr;
  std::unique_ptr<gpu::RasterizerState> rasterizerState;
  std::unique_ptr<gpu::RasterizerState> transparentCcwRasterizerState;
  std::unique_ptr<gpu::RasterizerState> transparentCwRasterizerState;
  std::unique_ptr<gpu::BlendState> blendState;
};

}  // namespace pentaro
