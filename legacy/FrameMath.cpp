/*
 * Computes the per-frame light directions, camera eye and view matrix from the degree angles in
 * ViewerState, advancing each angle by its spin, and derives the object count and transparency
 * flag. The stored camera target is in file axes, with y and z swapped against the view axes.
 */
#include "legacy/FrameMath.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace pentaro {
namespace {

constexpr float DegreesToRadians = static_cast<float>(3.14159265358979323846 / 180.0);

float Turned(float angle, float spin) {
  // The sum is formed in double and rounded once to float; angle 90 with spin 2 gives 90.01.
  return static_cast<float>(static_cast<double>(angle) + static_cast<double>(spin) * 0.005);
}

}  // namespace

FrameLights AdvanceLight(ViewerState& state) {
  state.lightAzimuth = Turned(state.lightAzimuth, state.lightSpin);
  const float el = state.lightElevation * DegreesToRadians;
  const float az = state.lightAzimuth * DegreesToRadians;
  const float s = 2.0f * state.sceneSize;
  // A positive s scales every component alike and drops out under Normalize, leaving the unit
  // vector of the two angles.
  const math::float3 light =
      math::Normalize({std::sin(az) * std::cos(el) * s, std::sin(el) * s, std::cos(az) * std::cos(el) * s});
  FrameLights lights;
  // The second light mirrors x and y but keeps z; both carry w = 1.
  lights.directions = {math::float4{light.x, light.y, light.z, 1.0f}, math::float4{-light.x, -light.y, light.z, 1.0f}};
  lights.colours = {};
  return lights;
}

math::float3 CameraEye(const ViewerState& state) {
  const math::float3& t = state.cameraTarget;  // file axes: (x, z, y) is the look-at point
  const float el = state.cameraElevation * DegreesToRadians;
  const float az = state.cameraAzimuth * DegreesToRadians;
  const float d = state.cameraDistance;
  // The eye lies d from the target, opposite the azimuth direction and raised by the elevation;
  // file y and z swap into view axes here.
  return {t.x - std::sin(az) * std::cos(el) * d, t.z + std::sin(el) * d, t.y - std::cos(az) * std::cos(el) * d};
}

void AdvanceCamera(ViewerState& state) {
  state.cameraAzimuth = Turned(state.cameraAzimuth, state.cameraSpin);
  const math::float3& t = state.cameraTarget;
  state.viewMatrix = math::MatrixLookAtLH(CameraEye(state), {t.x, t.z, t.y}, {0.0f, 1.0f, 0.0f});
}

void UpdateTransparencyUsed(ViewerState& state) {
  // Only the first objectCount flags are scanned, with a negative count taken as zero and the
  // count clamped to the flag array.
  state.objectCount = std::accumulate(state.kindObjectCounts.begin(), state.kindObjectCounts.end(), 0);
  const std::size_t objects =
      std::min(static_cast<std::size_t>(std::max(state.objectCount, 0)), state.objectTransparent.size());
  for (std::size_t k = 0; k < objects; ++k) {
    if (state.objectTransparent[k]) {
      // The scan stops at the first transparent object; a scene with none leaves transparencyUsed
      // as it was.
      state.transparencyUsed = true;
      return;
    }
  }
}

}  // namespace pentaro
