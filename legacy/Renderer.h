#pragma once
// The renderer of the viewer: its GPU objects on a device, the vertex buffer of
// the scene, one frame and the release at exit.
#include <memory>

#include "legacy/ErrorBox.h"
#include "legacy/ViewerState.h"

namespace gpu {
class Device;
}

namespace pentaro {

// The deleter that ViewerState's deviceObjects carries.
void DestroyDeviceObjects(DeviceObjects* objects);

// The device set-up after the device exists: swap chain of windowWidth x
// windowHeight, render target and depth views, viewport, rasterizer and blend
// states, the effect "Pentaro.fx" with its techniques and variables, and the input
// layout. A failing effect shows the two error boxes. Returns the failing code.
HResult InitRenderer(ViewerState& state, std::unique_ptr<gpu::Device> device, const ShowMessageBox& show);

// A new vertex buffer from sceneVertices, bound to slot 0 with stride 40; the
// previous one stays when the creation fails. The reader's VertexBufferMaker.
HResult CreateSceneVertexBuffer(ViewerState& state);

// One frame: light and camera, clear, opaque pass, transparent pass, present.
void RenderFrame(ViewerState& state);

// Releases every GPU object.
void CleanupDevice(ViewerState& state);

}  // namespace pentaro
