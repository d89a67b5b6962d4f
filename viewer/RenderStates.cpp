/*
 * Builds the scene's fixed render states from one device in a single call: the two state holders
 * defined here, plus SceneRasterizerState and TransparentBlendState, which it fills but does not
 * define. Each state is described field by field and handed to the device. The device's results
 * are ignored, so a refused state leaves its holder empty.
 */
#include "viewer/RenderStates.h"

std::unique_ptr<gpu::BlendState> AlphaToCoverageBlendState;
std::unique_ptr<gpu::DepthStencilState> LessEqualDepthState;

// A state the device refuses stays empty and the default state draws in its place.
void CreateRenderStates(gpu::Device& device) {
  gpu::IgnoreResult(
      device.CreateRasterizerState(SceneRasterizerDesc(FillMode::Solid, CullMode::None, false), SceneRasterizerState));

  gpu::BlendDesc coverage;
  coverage.alphaToCoverageEnable = true;
  coverage.independentBlendEnable = false;
  // With alpha to coverage on and blending off, the pixel shader's alpha chooses which samples are
  // covered, and colour is written unblended.
  coverage.renderTarget[0].blendEnable = false;
  coverage.renderTarget[0].renderTargetWriteMask = gpu::ColorWriteAll;
  gpu::IgnoreResult(device.CreateBlendState(coverage, AlphaToCoverageBlendState));

  gpu::BlendDesc transparent;
  transparent.alphaToCoverageEnable = false;
  transparent.independentBlendEnable = false;
  gpu::RenderTargetBlendDesc& target = transparent.renderTarget[0];
  target.blendEnable = true;
  // Colour is src·a + dst·(1−a). For example, a source alpha of 0.25 keeps 25% of the new colour
  // and 75% of the old.
  target.srcBlend = gpu::Blend::SrcAlpha;
  target.destBlend = gpu::Blend::InvSrcAlpha;
  target.blendOp = gpu::BlendOp::Add;
  // One and Zero write the source's alpha unchanged, whatever the target held.
  target.srcBlendAlpha = gpu::Blend::One;
  target.destBlendAlpha = gpu::Blend::Zero;
  target.blendOpAlpha = gpu::BlendOp::Add;
  target.renderTargetWriteMask = gpu::ColorWriteAll;
  gpu::IgnoreResult(device.CreateBlendState(transparent, TransparentBlendState));

  gpu::DepthStencilDesc lessEqual;
  lessEqual.depthEnable = true;
  lessEqual.depthWriteMask = gpu::DepthWriteMask::All;
  // LessEqual lets a fragment at exactly the stored depth pass, so a second draw over the same
  // triangles is not rejected.
  lessEqual.depthFunc = gpu::ComparisonFunc::LessEqual;
  lessEqual.stencilEnable = false;
  gpu::IgnoreResult(device.CreateDepthStencilState(lessEqual, LessEqualDepthState));
}
