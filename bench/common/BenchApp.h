// The editor or the viewer (whichever build includes this) started in-process
// as the program starts it, on Qt's offscreen platform and the headless device,
// with a project opened. Run from the run folder (appconfig.xml, FX/Effects.fxo).
#pragma once

#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Others/MenuCommands.h"
#include "platform/win/Application.h"
#include "platform/win/MessageLoop.h"
#include "samples/ProjectGenerator.h"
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

// The window session; make it before the application.
class OffscreenSession {
 public:
  OffscreenSession() : session_(OffscreenArgc(), args_) {}
  ~OffscreenSession() { win::ProcessPendingEvents(); }

 private:
  static int OffscreenArgc() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return 1;
  }
  char name_[6] = "bench";
  char* args_[2] = {name_, nullptr};
  win::Application session_;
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
  gpu::Device& Device() { return *md3dDevice; }
  gpu::Context& Context() { return *md3dImmediateContext; }
  const gpu::RenderTargetView* Target() const { return mRenderTargetView.get(); }
  const gpu::DepthStencilView* Depth() const { return mDepthStencilView.get(); }
  const auto& Models() const { return mModels; }
  math::float4x4 WorldViewProj() const { return mWorld * mView * mProj; }
  // Share of the last frame's pixels that are not the background: a frame that
  // shows nothing of the project measures nothing.
  double DrawnShare() {
    const gpu::Image image = md3dImmediateContext->ReadPixels(*mRenderTargetView);
    const std::uint32_t background = PackedBackgroundColour();
    std::size_t drawn = 0;
    for (std::size_t p = 0; p + 3 < image.rgba.size(); p += 4) {
      const std::uint32_t rgb = image.rgba[p] | (image.rgba[p + 1] << 8) | (image.rgba[p + 2] << 16);
      drawn += rgb != background ? 1 : 0;
    }
    return image.rgba.empty() ? 0.0 : static_cast<double>(drawn) / static_cast<double>(image.rgba.size() / 4);
  }
};

// A generated project in a folder of its own under the temporary directory,
// removed with the object.
class GeneratedProjectFile {
 public:
  GeneratedProjectFile(const std::string& folderName, const samples::ProjectOptions& options)
      : folder_(std::filesystem::temp_directory_path() / folderName) {
    std::filesystem::create_directories(folder_);
    path_ = (folder_ / "Bench.KVX").string();
    written_ = samples::WriteProject(path_, options, &project_);
    if (!written_) std::fprintf(stderr, "cannot write %s\n", path_.c_str());
  }
  ~GeneratedProjectFile() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  GeneratedProjectFile(const GeneratedProjectFile&) = delete;
  GeneratedProjectFile& operator=(const GeneratedProjectFile&) = delete;

  bool Written() const { return written_; }
  const std::string& Path() const { return path_; }
  const samples::GeneratedProject& Project() const { return project_; }

 private:
  std::filesystem::path folder_;
  std::string path_;
  samples::GeneratedProject project_;
  bool written_ = false;
};

// The session and the application started on the project; null with the reason on stderr.
inline bool StartOn(BenchApp& app, const std::string& project) {
  if (app.Start(project)) return true;
  std::fprintf(stderr, "%s did not start (run from the run folder)\n", BuildName);
  return false;
}

}  // namespace bench
