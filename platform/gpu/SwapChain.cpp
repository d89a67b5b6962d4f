/*
 * Owns a back buffer created through the device and presents it. Present copies that buffer
 * through a private read framebuffer into the surface's display framebuffer, then swaps.
 * ResizeBuffers replaces the buffer, and the full-screen calls pass straight to the surface. Until
 * ResizeBuffers succeeds there is no back buffer, so Present only flushes.
 */
#include "platform/gpu/SwapChain.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/GlFormats.h"
#include "platform/gpu/Surface.h"

namespace gpu {

SwapChain::SwapChain(Device& device, const SwapChainDesc& desc) : mDevice(device), mDesc(desc) {
  glGenFramebuffers(1, &mReadFramebuffer);
}

SwapChain::~SwapChain() {
  mBackBuffer.reset();
  glDeleteFramebuffers(1, &mReadFramebuffer);
}

HResult SwapChain::Present(unsigned /*syncInterval*/, unsigned /*flags*/) {
  Surface& surface = mDevice.GetSurface();
  // Headless, or before the first successful ResizeBuffers, nothing is blitted; the flush still
  // submits the queued commands.
  if (!surface.HasDisplay() || !mBackBuffer) {
    glFlush();
    return S_Ok;
  }
  const auto width = static_cast<GLint>(mDesc.width), height = static_cast<GLint>(mDesc.height);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, mReadFramebuffer);
  gl::Attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, mBackBuffer->GlName(), mBackBuffer->IsRenderbuffer());
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, surface.DisplayFramebuffer());
  // The scissor test also clips glBlitFramebuffer, so a scissor left on by drawing would cut off
  // part of the image.
  glDisable(GL_SCISSOR_TEST);
  // Resolves the samples when the back buffer is multisampled.
  glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  // Detaches the back buffer so the read framebuffer holds no attachment between presents.
  gl::Attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, 0, true);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  surface.SwapBuffers();
  // Present rebound both framebuffer targets and turned scissoring off behind the immediate
  // context, so that context's framebuffer state is invalidated.
  mDevice.ImmediateContext().InvalidateFramebuffer();
  return S_Ok;
}

HResult SwapChain::ResizeBuffers(unsigned width, unsigned height) {
  Texture2DDesc desc;
  // A zero size becomes 1, and mDesc records the clamped size.
  desc.width = std::max(1u, width);
  desc.height = std::max(1u, height);
  desc.mipLevels = 1;
  desc.format = mDesc.format;
  desc.sampleDesc = mDesc.sampleDesc;
  // A multisampled buffer cannot be sampled, and CreateTexture2D makes it a renderbuffer anyway. A
  // single-sampled buffer is a texture that can also be bound for reading.
  desc.bindFlags = mDesc.sampleDesc.count > 1 ? BindRenderTarget : BindRenderTarget | BindShaderResource;
  std::unique_ptr<Texture2D> buffer;
  // On failure the old back buffer and the recorded size stay as they were.
  if (const HResult hr = mDevice.CreateTexture2D(desc, nullptr, buffer); Failed(hr)) return hr;
  mBackBuffer = std::move(buffer);
  mDesc.width = desc.width;
  mDesc.height = desc.height;
  return S_Ok;
}

bool SwapChain::GetFullscreenState() const { return mDevice.GetSurface().IsFullscreen(); }

HResult SwapChain::SetFullscreenState(bool fullscreen) {
  if (!mDevice.GetSurface().SetFullscreen(fullscreen)) return E_Fail;
  // windowed changes only after the surface accepted the change.
  mDesc.windowed = !fullscreen;
  return S_Ok;
}

}  // namespace gpu
