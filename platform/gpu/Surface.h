#pragma once
// Where a device's GL context comes from: a headless EGL context, or a window's
// context made by the window layer. The device never asks which.

namespace gpu {

class Surface {
 public:
  Surface() = default;
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  virtual ~Surface() = default;

  virtual void MakeCurrent() = 0;
  // GL framebuffer that shows on the screen; 0 with no window (headless).
  virtual unsigned DisplayFramebuffer() const = 0;
  virtual bool HasDisplay() const = 0;
  // Shows the display framebuffer (no vsync).
  virtual void SwapBuffers() = 0;
  virtual bool IsFullscreen() const { return false; }
  // Returns false when the surface cannot change its full-screen state.
  virtual bool SetFullscreen(bool /*fullscreen*/) { return false; }
};

}  // namespace gpu
