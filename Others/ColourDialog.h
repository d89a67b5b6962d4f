#pragma once
// The colour dialog of the background and recolouring commands. Its 16 custom
// colours are shared by every use and kept until the program ends.
#include "platform/math/Vector.h"
#include "platform/win/Window.h"

// Opens fully with black as the initial colour. On OK sets colour to the choice
// (alpha 1) and returns true; on Cancel leaves it unchanged.
bool ChooseColour(math::float4& colour, win::Window* owner);
