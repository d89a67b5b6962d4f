#pragma once
// The per-frame values of the renderer that need no device: the turning light
// and camera, the view matrix and the transparency flag.
#include <array>

#include "legacy/ViewerState.h"

namespace pentaro {

struct FrameLights {
  std::array<math::float4, 2> directions;
  std::array<math::float4, 2> colours;  // both zero
};

// Turns the light by lightSpin x 0.005 degree and gives both light directions.
FrameLights AdvanceLight(ViewerState& state);
// Turns the camera by cameraSpin x 0.005 degree and sets viewMatrix.
void AdvanceCamera(ViewerState& state);
// The eye of the current camera angles, in stored axes (y up).
math::float3 CameraEye(const ViewerState& state);
// objectCount from the kind counts; transparencyUsed once any object is transparent.
void UpdateTransparencyUsed(ViewerState& state);

}  // namespace pentaro
