#pragma once
// The GPU device of a window: on its GL surface, or headless on the offscreen
// platform (tests), where windows have no GL.
#include "platform/gpu/Device.h"
#include "platform/win/Window.h"

namespace win {

gpu::DeviceCreation CreateWindowDevice(Window& window);

}  // namespace win
