#pragma once
// Camera steps that the editor and the viewer run alike: dragging and the wheel,
// the scene box and the buffers of the axis gizmo.
#include <array>
#include <cstdint>
#include <memory>

#include "Others/FrameTypes.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Resources.h"
#include "platform/math/Vector.h"
#include "scene/Vertex.h"
#include "viewer/OrbitCamera.h"

namespace sceneview {

// A mouse move with buttons: in the 3D view the left button orbits, else the
// right one pans; other views leave the camera.
void DragCamera(OrbitCamera& camera, CameraView view, std::uint32_t buttons, int x, int y);

// The wheel: without the left Shift key it zooms and the result is true (the
// projection wants rebuilding); with it, it steps the global alpha by 0.05,
// down for a turn away from the user, without limit.
bool TurnWheel(OrbitCamera& camera, float& globalAlpha, int wheelDelta, bool perspective);

// The centre of the scene box; the origin for an empty box.
math::float3 BoxCentre(math::float3 boundsMin, math::float3 boundsMax);
// The empty scene box: minimum +FLT_MAX, maximum -FLT_MAX.
void EmptyBox(math::float3& boundsMin, math::float3& boundsMax);

// Releases the gizmo buffers and, with a device, makes them anew as immutable
// vertex and index buffers of the vertices and the line-list indices.
void CreateGizmoBuffers(gpu::Device* device, const std::array<VertexPC, 4>& vertices,
                        const std::array<std::uint32_t, 6>& indices, std::unique_ptr<gpu::Buffer>& vertexBuffer,
                        std::unique_ptr<gpu::Buffer>& indexBuffer);

}  // namespace sceneview
