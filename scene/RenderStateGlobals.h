#pragma once
// Render states that start-up creates and the geometry objects read while drawing.
#include <memory>

#include "platform/gpu/Resources.h"

// Alpha blending of the transparent pass; bound around each of its draw calls.
extern std::unique_ptr<gpu::BlendState> TransparentBlendState;
