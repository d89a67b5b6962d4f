// Pentaro's reader (OpenProjectFile without a window or device: records, vertex
// array, bounds and camera) against the editor's (LoadProjectFileWithoutDevice)
// on the same project file. The two run alternately, so that both meet the same
// machine load and page cache; each reports the median of its repetitions and
// the ratio of the medians is printed, once every run of both has built the
// same records, elements and corners (Pentaro reads textured records without
// their elements, so the editor's are left out of its count). The project is generated (default 2
// million triangles, about 186 MB) unless --project=FILE names one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/common/GeneratedProjectFile.h"
#include "bench/common/LoadCounts.h"
#include "bench/common/SameWork.h"
#include "legacy/ProjectReader.h"
#include "samples/ProjectGenerator.h"
#include "scene/Model.h"
#include "scene/ProjectFileReader.h"

namespace {

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

template <class Step>
double Seconds(Step step) {
  const auto start = std::chrono::steady_clock::now();
  step();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Pentaro: the whole open as the first open at start-up does it, without a window.
bench::LoadCounts PentaroRead(const std::string& path) {
  auto state = std::make_unique<pentaro::ViewerState>();
  state->commandLine.assign(path.begin(), path.end());
  const pentaro::HResult result = pentaro::OpenProjectFile(*state, {});
  benchmark::DoNotOptimize(result);
  return bench::CountsOf(*state);
}

bench::LoadCounts EditorRead(const std::string& path) {
  auto model = std::make_unique<Model>();
  math::float3 sceneMax{-FLT_MAX, -FLT_MAX, -FLT_MAX};
  math::float3 sceneMin{FLT_MAX, FLT_MAX, FLT_MAX};
  projectfile::LoadProjectFileWithoutDevice(*model, path, sceneMax, sceneMin, nullptr);
  return bench::CountsOf(*model, false);
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t triangles = 2000000;
  int repetitions = 7;
  std::string path;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--triangles=", 12) == 0) triangles = std::strtoull(argv[i] + 12, nullptr, 10);
    if (std::strncmp(argv[i], "--project=", 10) == 0) path = argv[i] + 10;
    if (std::strncmp(argv[i], "--repetitions=", 14) == 0) repetitions = std::max(1, std::atoi(argv[i] + 14));
  }

  std::unique_ptr<bench::GeneratedProjectFile> generated;
  if (path.empty()) {
    samples::ProjectOptions options;
    options.triangles = triangles;
    generated = std::make_unique<bench::GeneratedProjectFile>("bench-legacy-load-" + std::to_string(triangles), options);
    if (!generated->Written()) return 1;
    path = generated->Path();
  }
  std::error_code error;
  const auto bytes = std::filesystem::file_size(path, error);
  if (error) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return 1;
  }
  std::printf("project: %s, %.1f MB, %d repetitions each\n", path.c_str(), static_cast<double>(bytes) / 1e6,
              repetitions);

  // One unmeasured run of each fills the page cache; the editor's counts are those every run must build.
  const bench::LoadCounts expected = EditorRead(path);
  bench::LoadCounts pentaroCounts = PentaroRead(path), editorCounts;
  bool same = bench::SameWork(expected.elements > 0, "editor reader", "no elements read");
  std::vector<double> pentaro, editor;
  for (int r = 0; r < repetitions && same; ++r) {
    pentaro.push_back(Seconds([&] { pentaroCounts = PentaroRead(path); }));
    editor.push_back(Seconds([&] { editorCounts = EditorRead(path); }));
    same = bench::SameWork(pentaroCounts == expected, "Pentaro reader", "%s, the editor's %s",
                           pentaroCounts.Text().c_str(), expected.Text().c_str()) &&
           bench::SameWork(editorCounts == expected, "editor reader", "%s, its first run's %s",
                           editorCounts.Text().c_str(), expected.Text().c_str());
  }
  if (!same) return 1;
  const double pentaroMedian = Median(pentaro);
  const double editorMedian = Median(editor);
  std::printf("both readers: %s\n", expected.Text().c_str());
  std::printf("Pentaro reader: median %.3f s\n", pentaroMedian);
  std::printf("editor reader:  median %.3f s\n", editorMedian);
  std::printf("Pentaro reader time / editor reader time: %.2f (target at most 2)\n", pentaroMedian / editorMedian);
  return 0;
}
