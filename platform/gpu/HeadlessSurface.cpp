/*
 * Finds an EGL display that needs no window, either Mesa's software device or the surfaceless
 * platform, initialises it, and makes an OpenGL 3.3 core context current on it with no draw or
 * read surface. Create walks these steps in order and returns null with a reason at the first step
 * that fails. The surface then owns only the context, while the display stays initialised for the
 * process. MakeCurrent rebinds the context, and the destructor unbinds it before destroying it.
 */
#include "platform/gpu/HeadlessSurface.h"

#include <epoxy/egl.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace gpu {
namespace {

// Matches whole space-separated tokens only. Searching "EGL_KHR_surfaceless" in
// "EGL_KHR_surfaceless_context" finds the text but fails endOk, so the search moves past it. A
// null list, as a failed query returns, counts as no extension.
bool HasExtension(const char* list, const char* name) {
  if (list == nullptr) return false;
  const std::size_t length = std::strlen(name);
  for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += length) {
    const bool startOk = p == list || p[-1] == ' ';
    const bool endOk = p[length] == ' ' || p[length] == '\0';
    if (startOk && endOk) return true;
  }
  return false;
}

// The EGL device of Mesa's software rasterizer, when device enumeration exists.
EGLDisplay SoftwareDeviceDisplay() {
  // Queried on EGL_NO_DISPLAY, these are the client extensions, available before any display
  // exists.
  const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (!HasExtension(clientExtensions, "EGL_EXT_device_enumeration") ||
      !HasExtension(clientExtensions, "EGL_EXT_platform_device"))
    return EGL_NO_DISPLAY;
  EGLint count = 0;
  // The first call asks only for the count, and the second fills a vector of that size; count is
  // then updated to how many devices were written.
  if (!eglQueryDevicesEXT(0, nullptr, &count) || count <= 0) return EGL_NO_DISPLAY;
  std::vector<EGLDeviceEXT> devices(static_cast<std::size_t>(count));
  if (!eglQueryDevicesEXT(count, devices.data(), &count)) return EGL_NO_DISPLAY;
  for (EGLDeviceEXT device : devices) {
    // The first device whose own extension list names the software rasterizer wins.
    if (HasExtension(eglQueryDeviceStringEXT(device, EGL_EXTENSIONS), "EGL_MESA_device_software"))
      return eglGetPlatformDisplayEXT(EGL_PLATFORM_DEVICE_EXT, device, nullptr);
  }
  return EGL_NO_DISPLAY;
}

EGLDisplay SurfacelessDisplay(bool softwareRenderer) {
  if (softwareRenderer) {
    if (EGLDisplay display = SoftwareDeviceDisplay(); display != EGL_NO_DISPLAY) return display;
    // Older Mesa: the environment switch, read when the display is initialised.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  }
  // Reached whether or not softwareRenderer is set. The setenv above passes 0 as its overwrite
  // flag, so a value already in the environment is kept.
  if (!HasExtension(eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS), "EGL_MESA_platform_surfaceless"))
    return EGL_NO_DISPLAY;
  return eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

}  // namespace

std::unique_ptr<HeadlessSurface> HeadlessSurface::Create(bool softwareRenderer, std::string& error) {
  EGLDisplay display = SurfacelessDisplay(softwareRenderer);
  if (display == EGL_NO_DISPLAY) {
    error = "no EGL surfaceless display";
    return nullptr;
  }
  EGLint major = 0, minor = 0;
  if (!eglInitialize(display, &major, &minor)) {
    error = "eglInitialize failed";
    return nullptr;
  }
  const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
  // Without surfaceless contexts, the eglMakeCurrent below could not bind a context that has no
  // surfaces.
  if (!HasExtension(extensions, "EGL_KHR_surfaceless_context")) {
    error = "EGL_KHR_surfaceless_context is missing";
    return nullptr;
  }
  if (!eglBindAPI(EGL_OPENGL_API)) {
    error = "eglBindAPI(EGL_OPENGL_API) failed";
    return nullptr;
  }
  // With EGL_KHR_no_config_context the context is made with no config. Otherwise any
  // OpenGL-renderable config is chosen, with no surface type required since no surface is ever
  // made.
  EGLConfig config = EGL_NO_CONFIG_KHR;
  if (!HasExtension(extensions, "EGL_KHR_no_config_context")) {
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, 0, EGL_NONE};
    EGLint configCount = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configCount) || configCount < 1) {
      error = "no EGL config for OpenGL";
      return nullptr;
    }
  }
  const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                      EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                      EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
  if (context == EGL_NO_CONTEXT) {
    // The EGL error number goes into the reason for logs.
    error = "no OpenGL 3.3 core context (EGL error " + std::to_string(eglGetError()) + ")";
    return nullptr;
  }
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
    // The context is destroyed here because no HeadlessSurface exists yet to do it.
    eglDestroyContext(display, context);
    error = "eglMakeCurrent failed";
    return nullptr;
  }
  return std::unique_ptr<HeadlessSurface>(new HeadlessSurface(display, context));
}

HeadlessSurface::~HeadlessSurface() {
  // Unbinds only when this context is current, so a context current elsewhere is left untouched; a
  // current context would only be flagged for deletion.
  if (eglGetCurrentContext() == mContext) eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(mDisplay, mContext);
  // The display is shared by every headless surface of the process: not terminated.
}

// The result of eglMakeCurrent is not checked.
void HeadlessSurface::MakeCurrent() { eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, mContext); }

}  // namespace gpu
