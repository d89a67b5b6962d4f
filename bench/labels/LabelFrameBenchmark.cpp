// Frame cost of drill-hole names: a generated project with 400 collars of five
// holes each (2000 names) drawn on the headless device with the names shown and
// hidden, side by side in interleaved rounds (medians), in the build this file
// is compiled for. Each timed repetition draws a few frames and waits for the
// GPU. Before it prints the ratio it reads back one frame of each case: the
// frame without names must show the project, the frame with names the same
// project pixels and names over them. Run from the run folder (appconfig.xml,
// FX/Effects.fxo).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/common/BenchApp.h"
#include "bench/common/Interleaved.h"
#include "bench/common/SameWork.h"
#include "samples/ProjectGenerator.h"

using bench::BuildName;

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
  samples::ProjectOptions options;
  options.drillFans = fans;
  const bench::GeneratedProjectFile project("bench-labels-" + std::to_string(fans), options);
  if (!project.Written()) return 1;
  const samples::GeneratedProject& written = project.Project();

  bench::OffscreenSession session;
  {
    bench::BenchApp app;
    if (!bench::StartOn(app, project.Path())) return 1;
    std::printf("%s: %llu holes with names, %llu triangles, %d x %d pixels, %d frames per repetition\n", BuildName,
                static_cast<unsigned long long>(written.holes), static_cast<unsigned long long>(written.triangles),
                app.Width(), app.Height(), FramesPerRepetition);
    const auto frames = [&app](bool names) {
      if (app.NamesShown() != names) app.ToggleNames();
      for (int f = 0; f < FramesPerRepetition; ++f) app.Frame();
    };
    frames(true);
    const gpu::Image named = app.Pixels();
    frames(false);
    const gpu::Image unnamed = app.Pixels();
    const bench::Coverage unnamedCovered = app.Covered(unnamed);
    const bench::Coverage namedCovered = app.Covered(named);
    std::size_t shown = 0, kept = 0;
    for (std::size_t p = 0; p < unnamedCovered.size(); ++p) {
      shown += std::memcmp(&named.rgba[4 * p], &unnamed.rgba[4 * p], 3) != 0;
      kept += unnamedCovered[p] && namedCovered[p];
    }
    const std::size_t drawn = bench::Count(unnamedCovered);
    const std::size_t pixels = unnamedCovered.size();
    std::printf("%.1f%% of the pixels show the project without names, %.1f%% change with names\n",
                100.0 * drawn / pixels, 100.0 * shown / pixels);
    if (!bench::SameWork(drawn >= pixels / 100, "frames without names",
                         "%zu of %zu pixels show the project (at least 1%% must)", drawn, pixels) ||
        !bench::SameWork(kept == drawn && shown > 0, "frames with names",
                         "%zu of the %zu project pixels kept, %zu pixels changed by names", kept, drawn, shown))
      return 1;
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
  return 0;
}
