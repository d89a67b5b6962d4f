#pragma once
// A surface without a window: an OpenGL 3.3 core context on EGL surfaceless Mesa.
#include <memory>
#include <string>

#include "platform/gpu/Surface.h"

namespace gpu {

class HeadlessSurface final : public Surface {
 public:
  // Null with the reason in error when no context can be made.
  static std::unique_ptr<HeadlessSurface> Create(bool softwareRenderer, std::string& error);
  ~HeadlessSurface() override;

  void MakeCurrent() override;
  unsigned DisplayFramebuffer() const override { return 0; }
  bool HasDisplay() const override { return false; }
  void SwapBuffers() override {}

 private:
  HeadlessSurface(void* display, void* context) : mDisplay(display), mContext(context) {}
  void* mDisplay;  // EGLDisplay
  void* mContext;  // EGLContext
};

}  // namespace gpu
