#pragma once
// Drawing steps that the editor and the viewer run alike on MainEffect: the
// lights, clearing the frame, the per-frame variables, coloured line lists,
// materials, where a label lands on the screen, and what start-up makes for
// the drawing and the end releases.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "platform/fx/Effect.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Resources.h"
#include "platform/math/Matrix.h"
#include "platform/math/Vector.h"
#include "platform/text/Latin1.h"
#include "scene/CollarLabel.h"
#include "scene/Effects.h"

namespace sceneview {

// The three lights of the scene as constructed; the directions follow the camera later.
std::array<DirectionalLight, 3> SceneLights();

// Effect variables; nothing for a variable the effect lacks.
void SetMatrix(fx::MatrixVariable* variable, const math::float4x4& matrix);
void SetRaw(fx::Variable* variable, const void* data, unsigned bytes);
// Pass 0 of the technique; nothing without one.
void ApplyPass0(fx::Technique* technique, gpu::Context& context);

// Clears the target to the background colour, depth to 1 and stencil to 0.
void ClearFrame(gpu::Context& context, const gpu::RenderTargetView* target, const gpu::DepthStencilView* depth,
                math::float4 background);

// "gDirLights", "gEyePosW", "gWorld", "gWorldInvTranspose", "gWorldViewProj" and "gTexTransform".
struct FrameVariables {
  const std::array<DirectionalLight, 3>& lights;
  const math::float3& eye;
  const math::float4x4& world;
  const math::float4x4& worldInvTranspose;
  const math::float4x4& worldViewProj;
  const math::float4x4& texTransform;
};
void SetFrameVariables(const FrameVariables& variables);

// "gMaterial" for the next draws.
void SetMaterial(const Material& material);

// A line list of coloured vertices with pass 0 of "Light3PC"; nothing without buffers.
void DrawLineList(gpu::Context& context, const gpu::Buffer* vertexBuffer, const gpu::Buffer* indexBuffer,
                  unsigned indexCount);

// A point of the scene projected by viewProj, divided by w, in client pixels
// from the top left; a point behind the eye is not skipped.
struct ClientPoint {
  float x = 0.0f;
  float y = 0.0f;
};
ClientPoint ProjectToClient(math::float3 position, const math::float4x4& viewProj, int clientWidth, int clientHeight);

// Calls draw(point, name) for each label in order: its collar projected to
// client pixels, its name widened byte by byte into one text reused for all.
template <class DrawLabel>
void ForEachCollarLabel(const std::vector<CollarLabel>& labels, const math::float4x4& viewProj, int clientWidth,
                        int clientHeight, DrawLabel&& draw) {
  std::wstring name;
  for (const CollarLabel& label : labels) {
    text::WidenLatin1(label.name, name);
    draw(ProjectToClient(label.position, viewProj, clientWidth, clientHeight), std::as_const(name));
  }
}

// Creates MainEffect, the three input layouts and the four render states and
// sets the scene rasterizer state. False when the effect cannot be made: the
// reason is then on stderr and in a message box.
[[nodiscard]] bool CreateDrawingResources(gpu::Device& device, gpu::Context& context);
// Resets MainEffect, the three input layouts and the four render states, in that order.
void ReleaseDrawingResources();

}  // namespace sceneview
