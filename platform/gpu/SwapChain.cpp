#include "platform/gpu/SwapChain.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/GlFormats.h"
#include "platform/gpu/Surface.h"

namespace gpu {

SwapChain::SwapChain(Device& device, const SwapChainDesc& desc) : device_(device), desc_(desc) {
  glGenFramebuffers(1, &readFramebuffer_);
}

SwapChain::~SwapChain() {
  backBuffer_.reset();
  glDeleteFramebuffers(1, &readFramebuffer_);
}

HResult SwapChain::Present(unsigned /*syncInterval*/, unsigned /*flags*/) {
  Surface& surface = device_.GetSurface();
  if (!surface.HasDisplay() || !backBuffer_) {
    glFlush();
    return S_Ok;
  }
  const auto width = static_cast<GLint>(desc_.width), height = static_cast<GLint>(desc_.height);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer_);
  gl::Attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, backBuffer_->GlName(), backBuffer_->IsRenderbuffer());
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, surface.DisplayFramebuffer());
  glDisable(GL_SCISSOR_TEST);
  // Resolves the samples when the back buffer is multisampled.
  glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  gl::Attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, 0, true);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  surface.SwapBuffers();
  device_.ImmediateContext().InvalidateFramebuffer();
  return S_Ok;
}

HResult SwapChain::ResizeBuffers(unsigned width, unsigned height) {
  Texture2DDesc desc;
  desc.width = std::max(1u, width);
  desc.height = std::max(1u, height);
  desc.mipLevels = 1;
  desc.format = desc_.format;
  desc.sampleDesc = desc_.sampleDesc;
  desc.bindFlags = desc_.sampleDesc.count > 1 ? BindRenderTarget : BindRenderTarget | BindShaderResource;
  std::unique_ptr<Texture2D> buffer;
  if (const HResult hr = device_.CreateTexture2D(desc, nullptr, buffer); Failed(hr)) return hr;
  backBuffer_ = std::move(buffer);
  desc_.width = desc.width;
  desc_.height = desc.height;
  return S_Ok;
}

bool SwapChain::GetFullscreenState() const { return device_.GetSurface().IsFullscreen(); }

HResult SwapChain::SetFullscreenState(bool fullscreen) {
  if (!device_.GetSurface().SetFullscreen(fullscreen)) return E_Fail;
  desc_.windowed = !fullscreen;
  return S_Ok;
}

}  // namespace gpu
