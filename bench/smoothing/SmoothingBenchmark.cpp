// Smoothing one item of about 10 million vertices against a std::sort of as many
// random floats. The counter "x_sort" is the smoothing time over the sort time,
// "sort_s" the seconds of one sort. Each run checks, untimed, that the sort
// left its keys in order and the smoothing changed normals, on as many keys as
// vertices; the program exits with status 1 when one did not.
// Run by hand: build/run/bench_smoothing [--vertices=N] [benchmark options].
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/common/SameWork.h"
#include "scene/Smoothing.h"
#include "scene/ZuTriangles.h"

namespace {

std::size_t VertexCount = 10'000'000;
bool SameWorkDone = true;

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Keys for the std::sort the smoothing is measured against, as many as the
// terrain's vertices.
const std::vector<float>& SortKeys() {
  static const std::vector<float> keys = [] {
    std::mt19937 random(1);
    std::uniform_real_distribution<float> value(-1e5f, 1e5f);
    std::vector<float> k(VertexCount / 3 * 3);
    for (float& f : k) f = value(random);
    return k;
  }();
  return keys;
}

// One std::sort of the keys. Measured beside each smoothing run, so that both
// see the same load of the machine. sorted: the keys it left in order (all or none).
double SortSeconds(std::size_t& sorted) {
  std::vector<float> keys = SortKeys();
  const auto start = std::chrono::steady_clock::now();
  std::sort(keys.begin(), keys.end());
  const double seconds = Seconds(std::chrono::steady_clock::now() - start);
  benchmark::DoNotOptimize(keys.data());
  sorted = std::is_sorted(keys.begin(), keys.end()) ? keys.size() : 0;
  return seconds;
}

// Vertices whose normal the smoothing changed.
std::size_t NormalsChanged(const std::vector<VertexPNCT>& smoothed, const std::vector<VertexPNCT>& flat) {
  std::size_t changed = 0;
  for (std::size_t v = 0; v < smoothed.size() && v < flat.size(); ++v) {
    changed += std::memcmp(&smoothed[v].normal, &flat[v].normal, sizeof(flat[v].normal)) != 0;
  }
  return changed;
}

enum class Layout {
  Irregular,    // jittered grid points, triangles in random order
  GridRows,     // a regular grid, triangles row after row
  GridShuffled  // a regular grid, triangles in random order
};

// A terrain of separate triangles, three fresh vertices each, in one item.
std::unique_ptr<ZuTriangles> Terrain(Layout layout) {
  const std::size_t triangles = VertexCount / 3;
  const auto side = static_cast<std::size_t>(std::sqrt(static_cast<double>(triangles) / 2.0)) + 1;
  std::mt19937 random(2);
  std::uniform_real_distribution<float> jitter(-0.4f, 0.4f);
  std::uniform_real_distribution<float> height(0.0f, 50.0f);
  const std::size_t points = side + 1;
  std::vector<math::float3> grid(points * points);
  for (std::size_t i = 0; i < points; ++i) {
    for (std::size_t j = 0; j < points; ++j) {
      const float dx = layout == Layout::Irregular ? jitter(random) : 0.0f;
      const float dz = layout == Layout::Irregular ? jitter(random) : 0.0f;
      grid[i * points + j] = {(static_cast<float>(i) + dx) * 5.0f, height(random), (static_cast<float>(j) + dz) * 5.0f};
    }
  }
  std::vector<std::array<math::float3, 3>> faces;
  faces.reserve(triangles);
  for (std::size_t i = 0; i < side && faces.size() < triangles; ++i) {
    for (std::size_t j = 0; j < side && faces.size() < triangles; ++j) {
      const auto at = [&](std::size_t a, std::size_t b) { return grid[a * points + b]; };
      faces.push_back({at(i, j), at(i + 1, j), at(i, j + 1)});
      if (faces.size() < triangles) faces.push_back({at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
    }
  }
  if (layout != Layout::GridRows) std::shuffle(faces.begin(), faces.end(), random);

  auto object = std::make_unique<ZuTriangles>();
  object->AddItem(std::make_unique<GeometryItem>());
  object->mVertices.reserve(faces.size() * 3);
  object->mIndices.reserve(faces.size() * 3);
  object->mItems[0]->elementStarts.reserve(faces.size());
  math::float3 max{}, min{};
  for (const auto& f : faces) object->AddTriangle(f[0], f[1], f[2], {1, 1, 1, 1}, true, max, min);
  return object;
}

void BM_Smooth(benchmark::State& state, Layout layout, SmoothingWalk walk) {
  const std::unique_ptr<ZuTriangles> object = Terrain(layout);
  const std::vector<VertexPNCT> master = object->mVertices;
  double smoothing = 0.0, sorting = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(object->mVertices.data(), master.data(), master.size() * sizeof(VertexPNCT));
    object->mSmoothed = false;
    object->mNormalBackup = {};
    std::size_t sorted = 0;
    sorting += SortSeconds(sorted);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    SmoothObject(*object, walk, false);
    smoothing += Seconds(std::chrono::steady_clock::now() - start);
    state.PauseTiming();
    const std::size_t changed = NormalsChanged(object->mVertices, master);
    state.ResumeTiming();
    if (!bench::SameWork(sorted == master.size(), "sort", "%zu keys sorted, %zu vertices smoothed", sorted,
                         master.size()) ||
        !bench::SameWork(changed > 0, "smoothing", "no normal of %zu vertices changed", master.size())) {
      SameWorkDone = false;
      state.SkipWithError("the sort and the smoothing did not do the same work");
      return;
    }
  }
  state.counters["vertices"] = static_cast<double>(master.size());
  state.counters["sort_s"] = sorting / static_cast<double>(state.iterations());
  state.counters["x_sort"] = smoothing / sorting;
}

}  // namespace

BENCHMARK_CAPTURE(BM_Smooth, irregular, Layout::Irregular, SmoothingWalk::Smooth)
    ->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Smooth, grid_rows, Layout::GridRows, SmoothingWalk::Smooth)
    ->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Smooth, grid_shuffled, Layout::GridShuffled, SmoothingWalk::Smooth)
    ->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Smooth, grid_rows_pits, Layout::GridRows, SmoothingWalk::PitsSmooth)
    ->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--vertices=", 0) == 0) VertexCount = std::strtoull(arg.c_str() + 11, nullptr, 10);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return SameWorkDone ? 0 : 1;
}
