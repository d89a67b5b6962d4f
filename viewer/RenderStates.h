#pragma once
// The render states of the scene drawing, made once at start-up and released by
// the application while the device exists. SceneRasterizerState and its
// replacement belong to the frame; TransparentBlendState to the scene, which
// binds it around the transparent draws.
#include <memory>

#include "Others/RasterizerState.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Resources.h"
#include "scene/RenderStateGlobals.h"

// Alpha to coverage; made and released, never bound.
extern std::unique_ptr<gpu::BlendState> AlphaToCoverageBlendState;
// Depth test LESS_EQUAL with writes, stencil off: highlights drawn over their own triangles.
extern std::unique_ptr<gpu::DepthStencilState> LessEqualDepthState;

// Creates SceneRasterizerState (solid, nothing culled, no antialiasing),
// AlphaToCoverageBlendState, TransparentBlendState and LessEqualDepthState.
void CreateRenderStates(gpu::Device& device);
