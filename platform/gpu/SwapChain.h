#pragma once
// Back buffer and presentation. The back buffer is a render target of our own
// (multisampled when asked); Present resolves it into the surface's display
// framebuffer; headless it only flushes (Context::ReadPixels reads the back buffer).
#include <memory>

#include "platform/gpu/Resources.h"
#include "platform/gpu/Types.h"

namespace gpu {

class Device;
class Surface;

struct SwapChainDesc {
  unsigned width = 0, height = 0;
  Format format = Format::R8G8B8A8_UNorm;
  SampleDesc sampleDesc;
  bool windowed = true;
};

class SwapChain {
 public:
  SwapChain(const SwapChain&) = delete;
  SwapChain& operator=(const SwapChain&) = delete;
  ~SwapChain();

  const SwapChainDesc& Desc() const { return mDesc; }
  // The back buffer; a render-target view made of it does not own it.
  Texture2D* GetBuffer() { return mBackBuffer.get(); }
  // Sync interval 0: no vsync. Returns S_Ok.
  HResult Present(unsigned syncInterval, unsigned flags);
  // Views made of the old back buffer must have been released.
  HResult ResizeBuffers(unsigned width, unsigned height);
  bool GetFullscreenState() const;
  HResult SetFullscreenState(bool fullscreen);

 private:
  friend class Device;
  SwapChain(Device& device, const SwapChainDesc& desc);
  Device& mDevice;
  SwapChainDesc mDesc;
  std::unique_ptr<Texture2D> mBackBuffer;
  unsigned mReadFramebuffer = 0;  // for the resolve
};

}  // namespace gpu
