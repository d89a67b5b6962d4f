// The time from start to the first finished frame of Pentaro and of the editor on
// the same generated project (default 2 million triangles), both in-process as
// their entries start them, on Qt's offscreen platform and the headless device:
// settings, window and menus, device and effect, the open of the project, then one
// frame drawn and presented. The two alternate in rounds; medians and their ratio
// are printed once every start has loaded the same records, elements and
// corners and the first frame of each, read back once, shows the project. Run
// from the run folder (Pentaro.fx, appconfig.xml, FX/Effects.fxo).
// With --display the windows are real ones on the display of the environment;
// --point-records=N opens a project of N PTS records of one point each instead.
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "bench/common/BenchApp.h"
#include "bench/common/Interleaved.h"
#include "bench/common/LoadCounts.h"
#include "bench/common/SameWork.h"
#include "legacy/DeviceObjects.h"
#include "legacy/Pentaro.h"
#include "legacy/Program.h"
#include "legacy/Renderer.h"
#include "platform/win/Application.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/Window.h"

namespace {

// Pentaro's entry up to its first frame, without the message loop.
bool PentaroFirstFrame(const std::string& project, std::unique_ptr<pentaro::Pentaro>& program) {
  program = std::make_unique<pentaro::Pentaro>();
  program->state.commandLine.assign(project.begin(), project.end());
  if (pentaro::InitWindow(*program) != 0) return false;
  program->window->SetMenu(std::move(program->menuBar));
  win::ProcessPendingEvents();
  if (pentaro::InitDeviceAndEffect(*program) != 0) return false;
  pentaro::RenderFrame(program->state);
  glFinish();
  return true;
}

bool VelmoraFirstFrame(const std::string& project, std::unique_ptr<bench::BenchApp>& app) {
  app = std::make_unique<bench::BenchApp>();
  if (!app->Start(project)) return false;
  app->Frame();
  return true;
}

// The editor's counts without the elements of textured records, as Pentaro reads them.
bench::LoadCounts EditorCounts(const bench::BenchApp& app) {
  bench::LoadCounts counts;
  for (const auto& model : app.Models()) counts += bench::CountsOf(*model, false);
  return counts;
}

// What the first frame covers: of Pentaro's, the pixels that are not the black
// its settings give.
std::size_t Covered(bench::BenchApp& app) { return bench::Count(app.Covered()); }
std::size_t Covered(pentaro::Pentaro& program) {
  pentaro::DeviceObjects& objects = *program.state.deviceObjects;
  return bench::Count(bench::CoverageOf(objects.device->ImmediateContext().ReadPixels(*objects.renderTargetView), 0));
}

// A project of that many PTS records of one point each, as both readers take them.
bool WritePointRecords(const std::filesystem::path& path, std::uint64_t records) {
  std::ofstream out(path, std::ios::binary);
  for (std::uint64_t i = 0; i < records && out; ++i) {
    out << "\"Torvek\",\"PTS\",3,4,1,3\r\n65280,\r\n\"P" << i << "\",0\r\n#\r\n" << i % 1000 << ".5," << i * 7 % 1000
        << ".5," << i % 97 << "\r\n";
  }
  return static_cast<bool>(out);
}

// Pentaro's settings of the given client size in the current folder, so that
// both programs draw the same area.
void WritePentaroSettings(int width, int height) {
  std::ofstream("config.cfg", std::ios::binary) << "color_r : 0\r\ncolor_g : 0\r\ncolor_b : 0\r\nwidth : " << width
                                                << "\r\nheight : " << height << "\r\nposx : 0\r\nposy : 0\r\nidioma : 2\r\n";
}

}  // namespace

int main(int argc, char** argv) {
  samples::ProjectOptions options;
  options.triangles = 2000000;
  int rounds = 5;
  bool onDisplay = false;
  std::uint64_t pointRecords = 0;
  std::string path;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--triangles=", 12) == 0) options.triangles = std::strtoull(argv[i] + 12, nullptr, 10);
    if (std::strncmp(argv[i], "--project=", 10) == 0) path = argv[i] + 10;
    if (std::strncmp(argv[i], "--rounds=", 9) == 0) rounds = std::max(1, std::atoi(argv[i] + 9));
    if (std::strcmp(argv[i], "--display") == 0) onDisplay = true;
    if (std::strncmp(argv[i], "--point-records=", 16) == 0) pointRecords = std::strtoull(argv[i] + 16, nullptr, 10);
  }
  // The run folder's files, in a folder of our own so that Pentaro's settings there stay as they are.
  const std::filesystem::path runFolder = std::filesystem::current_path();
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "bench-legacy-start";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  for (const char* name : {"Pentaro.fx", "appconfig.xml", "FX"}) {
    std::error_code error;
    std::filesystem::copy(runFolder / name, folder / name, std::filesystem::copy_options::recursive, error);
    if (error) {
      std::fprintf(stderr, "cannot copy %s (run from the run folder)\n", name);
      return 1;
    }
  }
  std::filesystem::current_path(folder);
  std::unique_ptr<bench::GeneratedProjectFile> generated;
  if (path.empty() && pointRecords > 0) {
    path = (folder / "Points.PTS").string();
    if (!WritePointRecords(path, pointRecords)) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
  } else if (path.empty()) {
    generated = std::make_unique<bench::GeneratedProjectFile>("bench-legacy-start-project", options);
    if (!generated->Written()) return 1;
    path = generated->Path();
  }

  std::optional<bench::OffscreenSession> offscreen;
  std::optional<win::Application> display;
  char name[] = "bench";
  char* args[] = {name, nullptr};
  if (onDisplay) {
    display.emplace(1, args);
  } else {
    offscreen.emplace();
  }
  std::unique_ptr<bench::BenchApp> velmora;
  std::unique_ptr<pentaro::Pentaro> pentaroProgram;
  if (!VelmoraFirstFrame(path, velmora)) {
    std::fprintf(stderr, "the editor did not start\n");
    return 1;
  }
  const int width = velmora->Width(), height = velmora->Height();
  const std::size_t editorCovered = Covered(*velmora);
  const bench::LoadCounts editorFirstCounts = EditorCounts(*velmora);
  velmora.reset();
  win::ProcessPendingEvents();
  WritePentaroSettings(width, height);
  if (!PentaroFirstFrame(path, pentaroProgram)) {
    std::fprintf(stderr, "Pentaro did not start\n");
    return 1;
  }
  // The settings give the window's outer size: widened by what the frame and menu bar take.
  pentaro::WindowRect client = pentaroProgram->state.windowHandle->ClientRect();
  WritePentaroSettings(2 * width - (client.right - client.left), 2 * height - (client.bottom - client.top));
  pentaroProgram.reset();
  win::ProcessPendingEvents();
  if (!PentaroFirstFrame(path, pentaroProgram)) {
    std::fprintf(stderr, "Pentaro did not start\n");
    return 1;
  }
  const bench::LoadCounts expected = bench::CountsOf(pentaroProgram->state);
  const std::size_t pentaroCovered = Covered(*pentaroProgram);
  client = pentaroProgram->state.windowHandle->ClientRect();
  pentaroProgram.reset();
  win::ProcessPendingEvents();
  std::printf("project: %s, %.1f MB, %s, drawing area: editor %dx%d, Pentaro %dx%d\n", path.c_str(),
              static_cast<double>(std::filesystem::file_size(path)) / 1e6, expected.Text().c_str(), width, height,
              client.right - client.left, client.bottom - client.top);
  std::printf("first frame covers %.2f%% of the drawing area in the editor, %.2f%% in Pentaro\n",
              100.0 * editorCovered / (width * height), 100.0 * pentaroCovered / (width * height));
  if (!bench::SameWork(pentaroCovered > 0, "Pentaro first frame", "it covers no pixel") ||
      !bench::SameWork(editorCovered > 0, "editor first frame", "it covers no pixel"))
    return 1;

  // Every start: its counts, checked after it (untimed).
  bench::LoadCounts pentaroCounts = expected, editorCounts = editorFirstCounts;
  bool started = true;
  const std::vector<bench::Case> cases = {
      {"Pentaro first frame", [&] { started = PentaroFirstFrame(path, pentaroProgram) && started; },
       [&] {
         if (pentaroCounts == expected) pentaroCounts = bench::CountsOf(pentaroProgram->state);
         pentaroProgram.reset();
         win::ProcessPendingEvents();
       }},
      {"editor first frame", [&] { started = VelmoraFirstFrame(path, velmora) && started; },
       [&] {
         if (editorCounts == expected) editorCounts = EditorCounts(*velmora);
         velmora.reset();
         win::ProcessPendingEvents();
       }},
  };
  const std::vector<bench::Timing> timings = bench::RunInterleaved(cases, rounds);
  if (!started) {
    std::fprintf(stderr, "a start failed\n");
    return 1;
  }
  if (!bench::SameWork(editorCounts == expected, "editor first frame", "it loaded %s, Pentaro %s",
                       editorCounts.Text().c_str(), expected.Text().c_str()) ||
      !bench::SameWork(pentaroCounts == expected && expected.elements > 0, "Pentaro first frame",
                       "it loaded %s, its first start %s", pentaroCounts.Text().c_str(), expected.Text().c_str()))
    return 1;
  bench::PrintTimings(timings);
  const double ratio =
      bench::Find(timings, "Pentaro first frame").median / bench::Find(timings, "editor first frame").median;
  std::printf("Pentaro first frame / editor first frame: %.2f (target at most 1.5)\n", ratio);
  std::filesystem::current_path(runFolder);
  std::filesystem::remove_all(folder);
  return 0;
}
