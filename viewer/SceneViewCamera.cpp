/*
 * Routes mouse drags and wheel turns to an OrbitCamera, gives the centre of the scene box or
 * resets it to empty, and remakes the axis gizmo's vertex and index buffers from fixed-size
 * arrays.
 */
#include "viewer/SceneViewCamera.h"

#include <cfloat>

#include "platform/win/Input.h"
#include "platform/win/Messages.h"
#include "scene/ImmutableBuffer.h"

namespace sceneview {

void DragCamera(OrbitCamera& camera, CameraView view, std::uint32_t buttons, int x, int y) {
  if (view != CameraView::View3D) return;
  // Left is tested first, so with both buttons held the camera orbits rather than pans.
  if ((buttons & win::MK_LBUTTON) != 0) {
    camera.OrbitTo(x, y);
  } else if ((buttons & win::MK_RBUTTON) != 0) {
    camera.PanTo(x, y);
  }
}

bool TurnWheel(OrbitCamera& camera, float& globalAlpha, int wheelDelta, bool perspective) {
  // Only the left Shift key switches to alpha; with right Shift the wheel still zooms.
  if (!win::KeyIsDown(win::VK_LSHIFT)) {
    camera.ZoomWheel(wheelDelta, perspective);
    return true;
  }
  // A delta of 0 leaves alpha unchanged but still returns false.
  if (wheelDelta > 0) globalAlpha -= 0.05f;
  if (wheelDelta < 0) globalAlpha += 0.05f;
  return false;
}

// For the empty box each sum is FLT_MAX + -FLT_MAX, exactly 0, which is how it yields the origin.
math::float3 BoxCentre(math::float3 boundsMin, math::float3 boundsMax) {
  return {(boundsMin.x + boundsMax.x) * 0.5f, (boundsMin.y + boundsMax.y) * 0.5f, (boundsMin.z + boundsMax.z) * 0.5f};
}

void EmptyBox(math::float3& boundsMin, math::float3& boundsMax) {
  boundsMin = {FLT_MAX, FLT_MAX, FLT_MAX};
  boundsMax = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
}

void CreateGizmoBuffers(gpu::Device* device, const std::array<VertexPC, 4>& vertices,
                        const std::array<std::uint32_t, 6>& indices, std::unique_ptr<gpu::Buffer>& vertexBuffer,
                        std::unique_ptr<gpu::Buffer>& indexBuffer) {
  RemakeImmutableBuffer<VertexPC>(device, gpu::BindVertexBuffer, vertices, vertexBuffer);
  RemakeImmutableBuffer<std::uint32_t>(device, gpu::BindIndexBuffer, indices, indexBuffer);
}

}  // namespace sceneview
