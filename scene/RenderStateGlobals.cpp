/*
 * Holds the transparent-pass blend state, which stays null until it is assigned.
 */
#include "scene/RenderStateGlobals.h"

std::unique_ptr<gpu::BlendState> TransparentBlendState;
