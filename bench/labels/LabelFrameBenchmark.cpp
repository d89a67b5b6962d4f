// Frame cost of drill-hole names: a generated project with 400 collars of five
// holes each (2000 names) drawn on the headless device with the names shown and
// hidden, side by side in interleaved rounds (medians), in the build this file
// is compiled for. Each timed repetition draws a few frames and waits for the
// GPU. Run from the run folder (appconfig.xml, FX/Effects.fxo).
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "Others/MenuCommands.h"
#include "bench/common/Interleaved.h"
#include "platform/win/Application.h"
#include "platform/win/MessageLoop.h"
#include "samples/ProjectGenerator.h"
#ifdef VIEWER_ONLY_BUILD
#include "viewer_only/Lumora.h"
using App = Lumora;
constexpr const char* BuildName = "Lumora";
#else
#include "viewer/Velmora.h"
using App = Velmora;
constexpr const char* BuildName = "Velmora";
#endif

namespace {

class BenchApp final : public App {
 public:
  BenchApp() : App(nullptr) {}
  bool Start(const std::string& project) {
#ifdef VIEWER_ONLY_BUILD
    return StartUp(project);
#else
    return LoadSettings() && CreateMainWindow() && InitDevice() && CreateSceneResources() && LoadModel(project);
#endif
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
};

}  // namespace

int main(int argc, char** argv) {
  int fans = 400;
  int rounds = 15;
  constexpr int FramesPerRepetition = 4;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--fans=", 7) == 0) {
      fans = std::max(1, std::atoi(argv[i] + 7));
    } else if (std::strncmp(argv[i], "--rounds=", 9) == 0) {
      rounds = std::max(1, std::atoi(argv[i] + 9));
    } else {
      std::fprintf(stderr, "usage: %s [--fans=N] [--rounds=N]\n", argv[0]);
      return 2;
    }
  }
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("bench-labels-" + std::to_string(fans));
  std::filesystem::create_directories(folder);
  const std::string project = (folder / "Names.KVX").string();
  samples::ProjectOptions options;
  options.drillFans = fans;
  samples::GeneratedProject written;
  if (!samples::WriteProject(project, options, &written)) {
    std::fprintf(stderr, "cannot write %s\n", project.c_str());
    return 1;
  }

  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  char name[] = "bench_labels";
  char* args[] = {name, nullptr};
  win::Application session(1, args);
  int status = 0;
  {
    BenchApp app;
    if (!app.Start(project)) {
      std::fprintf(stderr, "%s did not start (run from the run folder)\n", BuildName);
      return 1;
    }
    win::ProcessPendingEvents();
    std::printf("%s: %llu holes with names, %llu triangles, %d x %d pixels, %d frames per repetition\n", BuildName,
                static_cast<unsigned long long>(written.holes), static_cast<unsigned long long>(written.triangles),
                app.Width(), app.Height(), FramesPerRepetition);
    const auto frames = [&app](bool names) {
      if (app.NamesShown() != names) app.ToggleNames();
      for (int f = 0; f < FramesPerRepetition; ++f) {
        app.UpdateScene(0.016f);
        app.DrawScene();
      }
      glFinish();
    };
    const std::vector<bench::Case> cases = {
        {"frames with names", [&] { frames(true); }},
        {"frames without names", [&] { frames(false); }},
    };
    const std::vector<bench::Timing> timings = bench::RunInterleaved(cases, rounds, 2);
    bench::PrintTimings(timings);
    const double with = bench::Find(timings, "frames with names").median;
    const double without = bench::Find(timings, "frames without names").median;
    std::printf("%s frame with names / frame without names: %.2f (goal at most 1.25)\n", BuildName, with / without);
    std::printf("frames per second: %.1f with names, %.1f without\n", FramesPerRepetition / with,
                FramesPerRepetition / without);
  }
  win::ProcessPendingEvents();
  std::filesystem::remove_all(folder);
  return status;
}
