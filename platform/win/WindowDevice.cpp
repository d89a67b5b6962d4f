/*
 * Creates the GPU device for a window: headless on the offscreen platform, otherwise on the
 * window's GL surface, turning a surface failure into a TooOld or Failed status with its detail.
 */
#include "platform/win/WindowDevice.h"

#include "platform/gpu/Surface.h"
#include "platform/win/Application.h"

namespace win {

gpu::DeviceCreation CreateWindowDevice(Window& window) {
  if (OffscreenPlatform()) return gpu::CreateHeadlessDevice();
  GlSurfaceCreation surface = window.CreateGlSurface();
  if (!surface.surface) {
    gpu::DeviceCreation failed;
    failed.status = surface.tooOld ? gpu::CreateStatus::TooOld : gpu::CreateStatus::Failed;
    failed.detail = surface.detail;
    return failed;
  }
  return gpu::CreateDeviceOnSurface(std::move(surface.surface));
}

}  // namespace win
