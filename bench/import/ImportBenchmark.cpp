// Model import speed and memory. Generates the pit and benches of a project
// (default 2,000,000 triangles asked for, seed 7: the 1,879,298 triangles of
// bench_frame's mesh) and writes them as an OBJ, a DXF of 3DFACE entities and a
// 3DS, then measures for each file, side by side in interleaved rounds
// (--rounds=N, default 3; medians), every repetition in a process of its own so
// that its peak resident size is its own:
//   Import    ImportModelFile on a headless device, as File > Open runs it:
//             Assimp's steps of the import, the join of identical vertices,
//             the model's objects and their buffers
//   ReadFile  Assimp's ReadFile of the same file without post-processing, the
//             floor of reading it
// and prints the import's time and peak against the read's, once every
// repetition of both has shown that it did the work: built the faces the
// generator wrote. --formats=obj,dxf,3ds chooses the files.
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/common/Interleaved.h"
#include "bench/common/ProjectOptions.h"
#include "bench/common/LoadCounts.h"
#include "bench/common/SameWork.h"
#include "platform/gpu/Device.h"
#include "samples/MeshFiles.h"
#include "samples/ProjectGenerator.h"
#include "scene/ModelImport.h"

namespace {

// What a repetition's process tells.
struct Told {
  double seconds = 0;
  std::uint64_t faces = 0;
};

// What one repetition did, told by its process.
struct Repetition {
  double seconds = 0;
  std::uint64_t faces = 0;
  double peakMegabytes = 0;
  bool ended = false;  // the process ended normally and told its figures
};

// Runs the work in a child process: the work times its part itself and gives
// the faces it built.
Repetition InChild(const std::function<std::uint64_t(double& seconds)>& work) {
  int channel[2];
  if (::pipe(channel) != 0) return {};
  std::fflush(stdout);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    Told told;
    told.faces = work(told.seconds);
    const bool written = ::write(channel[1], &told, sizeof told) == static_cast<ssize_t>(sizeof told);
    ::_exit(written ? 0 : 1);
  }
  ::close(channel[1]);
  Repetition repetition;
  Told told;
  const bool read = child > 0 && ::read(channel[0], &told, sizeof told) == static_cast<ssize_t>(sizeof told);
  ::close(channel[0]);
  int status = 0;
  rusage usage{};
  if (child > 0 && ::wait4(child, &status, 0, &usage) == child && read && WIFEXITED(status) &&
      WEXITSTATUS(status) == 0) {
    repetition = {told.seconds, told.faces, static_cast<double>(usage.ru_maxrss) / 1024.0, true};
  }
  return repetition;
}

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::uint64_t Import(const std::string& path, const std::string& extension, double& seconds) {
  gpu::DeviceCreation created = gpu::CreateHeadlessDevice();
  if (created.status != gpu::CreateStatus::Created) {
    std::fprintf(stderr, "no headless device: %s\n", created.detail.c_str());
    return 0;
  }
  Model model;
  math::float3 sceneMax{-FLT_MAX, -FLT_MAX, -FLT_MAX}, sceneMin{FLT_MAX, FLT_MAX, FLT_MAX};
  const auto start = std::chrono::steady_clock::now();
  const bool imported = ImportModelFile(model, path, extension, sceneMax, sceneMin, *created.device);
  seconds = Since(start);
  return imported ? bench::CountsOf(model).elements : 0;
}

// The headless device alone, in whose process every Import runs: the part of
// the import's peak that is the driver's start.
std::uint64_t DeviceAlone(double& seconds) {
  seconds = 0;
  return gpu::CreateHeadlessDevice().status == gpu::CreateStatus::Created ? 1 : 0;
}

std::uint64_t PlainRead(const std::string& path, double& seconds) {
  const auto start = std::chrono::steady_clock::now();
  std::uint64_t faces = 0;
  {
    Assimp::Importer importer;
    if (const aiScene* scene = importer.ReadFile(path, 0)) {
      for (unsigned m = 0; m < scene->mNumMeshes; ++m) faces += scene->mMeshes[m]->mNumFaces;
    }
  }
  seconds = Since(start);
  return faces;
}

struct ModelFile {
  std::string extension;  // as the program takes it from the file name
  bool (*write)(const std::string&, const samples::TriangleMesh&);
};

}  // namespace

int main(int argc, char** argv) {
  samples::ProjectOptions options;
  options.triangles = 2000000;
  options.seed = 7;
  int rounds = 3;
  std::string formats = "obj,dxf,3ds";
  for (int i = 1; i < argc; ++i) {
    if (bench::ReadProjectOption(argv[i], options, rounds)) continue;
    if (std::strncmp(argv[i], "--formats=", 10) == 0) {
      formats = argv[i] + 10;
    } else {
      std::fprintf(stderr, "usage: %s [--triangles=N] [--seed=S] [--rounds=N] [--formats=obj,dxf,3ds]\n", argv[0]);
      return 2;
    }
  }

  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("bench-import-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  struct RemoveFolder {
    std::filesystem::path path;
    ~RemoveFolder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  } removeFolder{folder};

  const std::map<std::string, ModelFile> known = {
      {"obj", {"obj", samples::WriteObj}}, {"dxf", {"dxf", samples::WriteDxf}}, {"3ds", {"3ds", samples::Write3ds}}};
  std::vector<std::pair<std::string, std::string>> files;  // path, extension
  std::uint64_t triangles = 0;
  {
    samples::TriangleMesh mesh;
    samples::GeneratedProject project;
    if (!samples::WriteProject((folder / "Bench.KVX").string(), options, &project, &mesh)) {
      std::fprintf(stderr, "cannot write the project under %s\n", folder.c_str());
      return 1;
    }
    std::filesystem::remove(folder / "Bench.KVX");
    triangles = mesh.Triangles();
    for (std::size_t at = 0; at <= formats.size();) {
      const std::size_t end = std::min(formats.find(',', at), formats.size());
      const std::string format = formats.substr(at, end - at);
      at = end + 1;
      const auto found = known.find(format);
      if (found == known.end()) {
        std::fprintf(stderr, "unknown format %s\n", format.c_str());
        return 2;
      }
      const std::string path = (folder / ("Bench." + format)).string();
      if (!found->second.write(path, mesh)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
      }
      std::printf("%s: %llu triangles, %zu shared vertices, %.1f MB\n", path.c_str(),
                  static_cast<unsigned long long>(mesh.Triangles()), mesh.Positions().size(),
                  static_cast<double>(std::filesystem::file_size(path)) / 1e6);
      files.emplace_back(path, found->second.extension);
    }
  }
  std::printf("%d interleaved rounds after one warm-up round; each repetition in a process of its own\n", rounds);

  std::map<std::string, std::vector<Repetition>> repetitions;
  std::vector<bench::Case> cases;
  for (const auto& [path, extension] : files) {
    const std::string importName = "Import " + extension, readName = "ReadFile " + extension;
    cases.push_back({importName, {}, [] {}, [] {}, [&repetitions, importName, path = path, extension = extension] {
                       repetitions[importName].push_back(
                           InChild([&](double& seconds) { return Import(path, extension, seconds); }));
                       return repetitions[importName].back().seconds;
                     }});
    cases.push_back({readName, {}, [] {}, [] {}, [&repetitions, readName, path = path] {
                       repetitions[readName].push_back(InChild([&](double& seconds) { return PlainRead(path, seconds); }));
                       return repetitions[readName].back().seconds;
                     }});
  }
  const std::vector<bench::Timing> timings = bench::RunInterleaved(cases, rounds);

  // Every repetition, the warm-up's too, built the faces the generator wrote.
  bool same = true;
  for (const bench::Case& c : cases) {
    for (const Repetition& r : repetitions[c.name]) {
      same = bench::SameWork(r.ended && r.faces == triangles, c.name.c_str(),
                             r.ended ? "%llu faces, the file %llu" : "its process failed (%llu faces told), the file %llu",
                             static_cast<unsigned long long>(r.faces), static_cast<unsigned long long>(triangles)) &&
             same;
      if (!same) break;
    }
    if (!same) break;
  }
  if (!same) return 1;
  std::printf("every repetition built the file's %llu faces\n", static_cast<unsigned long long>(triangles));
  bench::PrintTimings(timings, "s", 1.0);

  const Repetition device = InChild(DeviceAlone);
  if (device.ended && device.faces == 1) {
    std::printf("the headless device alone: peak %.0f MB (in every Import's peak)\n", device.peakMegabytes);
  }
  const auto medianPeak = [&](const std::string& name) {  // of the rounds after the warm-up
    std::vector<double> peaks;
    for (std::size_t r = 1; r < repetitions[name].size(); ++r) peaks.push_back(repetitions[name][r].peakMegabytes);
    return bench::Median(peaks);
  };
  for (const auto& [path, extension] : files) {
    const std::string importName = "Import " + extension, readName = "ReadFile " + extension;
    const double importSeconds = bench::Find(timings, importName).median;
    const double readSeconds = bench::Find(timings, readName).median;
    const double importPeak = medianPeak(importName), readPeak = medianPeak(readName);
    std::printf("%s: import %.2f s, peak %.0f MB; plain ReadFile %.2f s, peak %.0f MB\n", extension.c_str(),
                importSeconds, importPeak, readSeconds, readPeak);
    std::printf("%s import / plain ReadFile: time %.2f (aim at most 2), peak %.2f\n", extension.c_str(),
                importSeconds / readSeconds, importPeak / readPeak);
  }
  return 0;
}
