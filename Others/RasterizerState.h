#pragma once
// The rasterizer state of the scene drawing and its replacement when the fill
// mode, the culled faces or the line antialiasing change.
#include <memory>

#include "Others/FrameTypes.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Resources.h"

// The state bound for the scene; made at start-up, replaced by ApplyRasterizerState.
extern std::unique_ptr<gpu::RasterizerState> SceneRasterizerState;

// Counter-clockwise front faces, depth clip and scissor test on, no multisampling.
gpu::RasterizerDesc SceneRasterizerDesc(FillMode fillMode, CullMode cullMode, bool antialiasedLines);

// Makes a state of SceneRasterizerDesc, makes it SceneRasterizerState (releasing the
// old one) and binds it on the context.
void ApplyRasterizerState(gpu::Device& device, gpu::Context& context, FillMode fillMode, CullMode cullMode,
                          bool antialiasedLines);
