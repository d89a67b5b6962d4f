// Project-file load speed. Generates a synthetic project (default 3 million
// triangles; --triangles=10000000 for the large one) and measures:
//   Load        Model::LoadProjectFile's record loop without a device
//   ReadNumbers  the reading part of Load: tokens, fields and numbers only
//   SplitTokens reading the file in large blocks and splitting it into tokens
//   IfstreamAtof std::ifstream >> token, split at commas, atof per field
// and prints Load's speed relative to the two baselines. --project=FILE
// measures an existing project file instead.
#include <benchmark/benchmark.h>

#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "samples/ProjectGenerator.h"
#include "scene/Model.h"
#include "scene/ProjectFileReader.h"
#include "scene/ProjectFileStream.h"
#include "scene/DataLine.h"

namespace {

std::string gProjectPath;
std::uintmax_t gProjectBytes = 0;

void SetBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(gProjectBytes));
}

void Load(benchmark::State& state) {
  for (auto _ : state) {
    auto model = std::make_unique<Model>();
    math::float3 sceneMax{-FLT_MAX, -FLT_MAX, -FLT_MAX};
    math::float3 sceneMin{FLT_MAX, FLT_MAX, FLT_MAX};
    projectfile::LoadProjectFileWithoutDevice(*model, gProjectPath, sceneMax, sceneMin, nullptr);
    benchmark::DoNotOptimize(model->objects.size());
    state.PauseTiming();
    model.reset();
    state.ResumeTiming();
  }
  SetBytes(state);
}

// The reading part of Load alone: tokens split into fields and read as numbers,
// without building objects.
void ReadNumbers(benchmark::State& state) {
  for (auto _ : state) {
    ProjectFileStream tokens(gProjectPath);
    double sum = 0;
    while (const projectfile::DataLine* line = tokens.ReadLine()) {
      sum += line->Float(1) + line->Float(9) + line->Int(10);
    }
    benchmark::DoNotOptimize(sum);
  }
  SetBytes(state);
}

void SplitTokens(benchmark::State& state) {
  std::vector<char> block(std::size_t{1} << 20);
  for (auto _ : state) {
    std::FILE* file = std::fopen(gProjectPath.c_str(), "rb");
    std::setvbuf(file, nullptr, _IONBF, 0);
    std::size_t tokens = 0;
    bool inToken = false;
    for (std::size_t got; (got = std::fread(block.data(), 1, block.size(), file)) > 0;) {
      for (std::size_t i = 0; i < got; ++i) {
        const char c = block[i];
        const bool space = c == ' ' || (c >= '\t' && c <= '\r');
        tokens += !space && !inToken;
        inToken = !space;
      }
    }
    std::fclose(file);
    benchmark::DoNotOptimize(tokens);
  }
  SetBytes(state);
}

void IfstreamAtof(benchmark::State& state) {
  for (auto _ : state) {
    std::ifstream in(gProjectPath);
    std::string token;
    double sum = 0;
    while (in >> token) {
      std::size_t start = 0;
      while (start < token.size()) {
        const std::size_t comma = std::min(token.find(',', start), token.size());
        if (comma > start) sum += std::atof(token.substr(start, comma - start).c_str());
        start = comma + 1;
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  SetBytes(state);
}

// Console output plus the time per run of each benchmark, for the ratios.
class RatioReporter final : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      if (run.run_type == Run::RT_Iteration) seconds[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t triangles = 3000000;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--triangles=", 12) == 0) {
      triangles = std::strtoull(argv[i] + 12, nullptr, 10);
    } else if (std::strncmp(argv[i], "--project=", 10) == 0) {
      gProjectPath = argv[i] + 10;
    } else {
      args.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());

  std::filesystem::path folder;
  if (gProjectPath.empty()) {
    folder = std::filesystem::temp_directory_path() / ("bench-load-" + std::to_string(triangles));
    std::filesystem::create_directories(folder);
    gProjectPath = (folder / "Bench.KVX").string();
    samples::ProjectOptions options;
    options.triangles = triangles;
    samples::GeneratedProject written;
    if (!samples::WriteProject(gProjectPath, options, &written)) {
      std::fprintf(stderr, "cannot write %s\n", gProjectPath.c_str());
      return 1;
    }
    std::printf("generated %llu triangles, %llu blocks\n", static_cast<unsigned long long>(written.triangles),
                static_cast<unsigned long long>(written.blocks));
  }
  std::error_code error;
  gProjectBytes = std::filesystem::file_size(gProjectPath, error);
  if (error) {
    std::fprintf(stderr, "cannot read %s\n", gProjectPath.c_str());
    return 1;
  }
  std::printf("project: %s, %.1f MB\n", gProjectPath.c_str(), static_cast<double>(gProjectBytes) / 1e6);

  benchmark::RegisterBenchmark("Load", Load)->Unit(benchmark::kMillisecond)->MinTime(2.0)->MinWarmUpTime(1.0);
  benchmark::RegisterBenchmark("ReadNumbers", ReadNumbers)->Unit(benchmark::kMillisecond)->MinTime(2.0)->MinWarmUpTime(1.0);
  benchmark::RegisterBenchmark("SplitTokens", SplitTokens)->Unit(benchmark::kMillisecond)->MinTime(2.0)->MinWarmUpTime(1.0);
  benchmark::RegisterBenchmark("IfstreamAtof", IfstreamAtof)->Unit(benchmark::kMillisecond)->Iterations(1);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const auto& s = reporter.seconds;
  if (s.count("Load") && s.count("SplitTokens") && s.count("IfstreamAtof")) {
    std::printf("Load speed / read+split speed: %.2f (target at least 0.5)\n", s.at("SplitTokens") / s.at("Load"));
    std::printf("Load speed / ifstream+atof speed: %.1f (target at least 10)\n", s.at("IfstreamAtof") / s.at("Load"));
  }
  if (s.count("ReadNumbers") && s.count("SplitTokens") && s.count("IfstreamAtof")) {
    std::printf("reading part alone: / read+split %.2f, / ifstream+atof %.1f\n",
                s.at("SplitTokens") / s.at("ReadNumbers"), s.at("IfstreamAtof") / s.at("ReadNumbers"));
  }
  if (!folder.empty()) std::filesystem::remove_all(folder);
  return 0;
}
