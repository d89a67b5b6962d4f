// The editor or the viewer (whichever build includes this) started in-process
// as the program starts it, on Qt's offscreen platform and the headless device,
// with a project opened. Run from the run folder (appconfig.xml, FX/Effects.fxo).
#pragma once

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Others/MenuCommands.h"
#include "bench/common/GeneratedProjectFile.h"
#include "platform/win/Application.h"
#include "platform/win/MessageLoop.h"
#include "tests/support/win/OffscreenScreen.h"
#ifdef VIEWER_ONLY_BUILD
#include "viewer_only/Lumora.h"
#else
#include "viewer/Velmora.h"
#endif

namespace bench {

#ifdef VIEWER_ONLY_BUILD
using AppClass = Lumora;
inline constexpr const char* BuildName = "Lumora";
#else
using AppClass = Velmora;
inline constexpr const char* BuildName = "Velmora";
#endif

// The pixels of a drawing, row by row, that are not its background (packed
// 0x00BBGGRR): what a drawing case covered.
using Coverage = std::vector<bool>;

inline Coverage CoverageOf(const gpu::Image& image, std::uint32_t background) {
  Coverage covered(image.rgba.size() / 4);
  for (std::size_t p = 0; p < covered.size(); ++p) {
    const std::uint8_t* rgba = &image.rgba[4 * p];
    covered[p] = static_cast<std::uint32_t>(rgba[0] | rgba[1] << 8 | rgba[2] << 16) != background;
  }
  return covered;
}

inline std::size_t Count(const Coverage& covered) {
  return static_cast<std::size_t>(std::count(covered.begin(), covered.end(), true));
}

// The window session; make it before the application. Its screen is larger than
// the program's window and puts no frame around it, as a display without a
// window manager does, so that the window draws at the program's size.
class OffscreenSession {
 public:
  OffscreenSession() : mSession(1, mArgs) {}
  ~OffscreenSession() { win::ProcessPendingEvents(); }

 private:
  win::test::OffscreenScreen mScreen{"bench", 3840, 2160, false};
  char mName[6] = "bench";
  char* mArgs[2] = {mName, nullptr};
  win::Application mSession;
};

class BenchApp final : public AppClass {
 public:
  BenchApp() : AppClass(nullptr) {}
  bool Start(const std::string& project) {
#ifdef VIEWER_ONLY_BUILD
    const bool started = StartUp(project);
#else
    // As the program starts: New opens the file and fits the camera to it.
    const bool started =
        LoadSettings() && CreateMainWindow() && InitDevice() && CreateSceneResources() && New(project);
#endif
    win::ProcessPendingEvents();
    return started;
  }
  // One frame as the loop draws it, finished on the GPU.
  void Frame() {
    UpdateScene(0.016f);
    DrawScene();
    glFinish();
  }
  bool NamesShown() const { return mCollarNamesVisible; }
  void ToggleNames() {
    win::Message message;
    message.kind = win::WM_COMMAND;
    message.window = GetMainWindow();
    message.command = cmd::CollarNames;
    HandleMessage(message);
  }
  int Width() const { return mClientWidth; }
  int Height() const { return mClientHeight; }
  // The window has the outer size the settings ask for: the screen cut none of
  // it, so its drawing area is the program's.
  bool HasTheSettingsSize() const {
    const win::Rect outer = GetMainWindow()->OuterRect();
    return outer.Width() == mSettings.WindowWidth && outer.Height() == mSettings.WindowHeight;
  }
  int SettingsWidth() const { return mSettings.WindowWidth; }
  int SettingsHeight() const { return mSettings.WindowHeight; }
  gpu::Device& Device() { return *md3dDevice; }
  gpu::Context& Context() { return *md3dImmediateContext; }
  const gpu::RenderTargetView* Target() const { return mRenderTargetView.get(); }
  const gpu::DepthStencilView* Depth() const { return mDepthStencilView.get(); }
  const auto& Models() const { return mModels; }
  math::float4x4 WorldViewProj() const { return mWorld * mView * mProj; }
  math::float4 BackgroundColour() const { return mBackgroundColour; }
  // The target as the last drawing left it.
  gpu::Image Pixels() { return md3dImmediateContext->ReadPixels(*mRenderTargetView); }
  Coverage Covered(const gpu::Image& image) const { return CoverageOf(image, PackedBackgroundColour()); }
  Coverage Covered() { return Covered(Pixels()); }
};

// The session and the application started on the project; null with the reason on stderr.
inline bool StartOn(BenchApp& app, const std::string& project) {
  if (app.Start(project)) return true;
  std::fprintf(stderr, "%s did not start (run from the run folder)\n", BuildName);
  return false;
}

}  // namespace bench
