// Hover-pick speed over a generated project (default about 2.25 million
// triangles): the three picks along rays from above the pit, each ray picked by
// one scan and by the scan on the pool's threads, interleaved and alternating
// which goes first. Prints the median milliseconds per pick of both and their
// ratio, once every timed pick on the threads has returned the record of the
// same pick by one scan (else it stops with an error).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/common/GeneratedProjectFile.h"
#include "bench/common/SameWork.h"
#include "samples/ProjectGenerator.h"
#include "scene/GeometryKind.h"
#include "scene/Model.h"
#include "scene/ProjectFileReader.h"
#include "viewer/ScenePickWorkers.h"
#include "viewer/ScenePicks.h"

namespace {

struct Ray {
  math::float3 origin;
  math::float3 direction;
};

using Pick = std::function<PickRecord(const Ray&, ScenePickWorkers*)>;

// Takes the values by copy so sorting leaves the caller's samples alone; for an even count it
// returns the upper of the two middle values (four samples give index 2), and no samples give 0.0.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[values.size() / 2];
}

// Times a single call on the steady clock and hands the pick's record back through the reference,
// so the caller can compare it. DoNotOptimize runs after the end time is taken, so keeping the
// record alive is not counted in the pick.
double Milliseconds(const std::function<PickRecord()>& pick, PickRecord& record) {
  const auto start = std::chrono::steady_clock::now();
  record = pick();
  const auto end = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(record);
  return std::chrono::duration<double, std::milli>(end - start).count();
}

// Rays from above through random points of the model's footprint, a little
// tilted, as a perspective camera over the pit casts them.
std::vector<Ray> RaysOver(const Model& model, std::size_t count) {
  // The fixed seed gives the same rays on every run, and they are built once, so every repetition
  // and every pick kind traces the same rays.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::vector<Ray> rays;
  for (std::size_t r = 0; r < count; ++r) {
    // The aim point lies on the horizontal plane through the model's centre, within 80% of the
    // half extent in x and z: a half extent of 1000 keeps x within centre.x ± 800.
    const math::float3 target{model.centre.x + 0.8f * unit(random) * model.halfExtent.x, model.centre.y,
                              model.centre.z + 0.8f * unit(random) * model.halfExtent.z};
    // The x and z parts lie in [-0.2, 0.2] against a y of -1 before normalizing, so a ray leans at
    // most about 16 degrees from straight down.
    const math::float3 direction = math::Normalize({0.2f * unit(random), -1.0f, 0.2f * unit(random)});
    // The origin is backed up the ray by 2 * halfExtent.y + 100. Even at the steepest tilt the
    // upward part of that distance exceeds halfExtent.y, so every ray starts above the model's
    // top.
    rays.push_back({target - direction * (2.0f * model.halfExtent.y + 100.0f), direction});
  }
  return rays;
}

// What a vertex pick reads, read on the pool's threads with no test: the element
// starts of every visible item, the indices of their corners and the positions
// these name. A scan of the same bytes cannot be quicker than this.
class MemoryFloor {
 public:
  // Lays all visible items of objects with a nonzero corner count end to end in one element
  // numbering: items with 3 and 5 element starts get first 0 and 3, and mElements ends at 8. Items
  // that are hidden or have no elements get no span.
  explicit MemoryFloor(const ModelList& models) {
    for (const auto& model : models) {
      for (const auto& object : model->objects) {
        const std::uint32_t corners = IndicesPerElement(object->mKind);
        if (corners == 0) continue;
        for (const auto& item : object->mItems) {
          if (!item->visible || item->elementStarts.empty()) continue;
          mSpans.push_back({object.get(), &item->elementStarts, corners, mElements});
          mElements += item->elementStarts.size();
        }
      }
    }
  }

  // Range r covers [N*r/R, N*(r+1)/R), so the ranges cover every element once with no gap: N = 10
  // and R = 3 give [0,3), [3,6) and [6,10). Each range writes only its own Sum, and the sums are
  // added on the calling thread.
  float Read(ScenePickWorkers& workers) const {
    const std::size_t ranges = workers.RangeCount(mElements);
    std::vector<Sum> sums(ranges);
    workers.Run(ranges, [&](std::size_t r) {
      sums[r].value = ReadRange(mElements * r / ranges, mElements * (r + 1) / ranges);
    });
    float total = 0.0f;
    for (const Sum& sum : sums) total += sum.value;
    return total;
  }

 private:
  // One item's element starts, the object holding its indices and vertices, the corners per
  // element, and the number of the item's first element in the shared numbering.
  struct Span {
    const ZuGeometryObject* object;
    const std::vector<std::uint32_t>* starts;
    std::uint32_t corners;
    std::uint64_t first;
  };
  // Padding each sum to 64 bytes keeps sums written by different threads off a shared cache line.
  struct alignas(64) Sum {
    float value = 0.0f;
  };

  // Reads up to `corners` indices from each element's start and adds the x of every vertex they
  // name. Indices past the end of the index list and vertex numbers past the vertex list are
  // skipped. The sum makes the reads a result that cannot be dropped.
  template <class Vertex>
  static float ReadSpan(const std::vector<Vertex>& vertices, const std::vector<std::uint32_t>& indices,
                        const Span& span, std::uint64_t from, std::uint64_t to) {
    float sum = 0.0f;
    for (std::uint64_t k = from; k < to; ++k) {
      const std::uint64_t start = (*span.starts)[k];
      for (std::uint32_t c = 0; c < span.corners && start + c < indices.size(); ++c) {
        const std::uint32_t vertex = indices[start + c];
        if (vertex < vertices.size()) sum += vertices[vertex].position.x;
      }
    }
    return sum;
  }

  // Clips the range in the shared numbering to each span's local numbers: a span with first 3 and
  // 5 starts, read for [4, 6), gives from 1 and to 3. Spans wholly outside the range are skipped.
  float ReadRange(std::uint64_t begin, std::uint64_t end) const {
    float sum = 0.0f;
    for (const Span& span : mSpans) {
      const std::uint64_t size = span.starts->size();
      if (span.first + size <= begin || span.first >= end) continue;
      const std::uint64_t from = std::max(begin, span.first) - span.first;
      const std::uint64_t to = std::min(end, span.first + size) - span.first;
      const ZuGeometryObject& object = *span.object;
      // The object's kind chooses the vertex layout the indices point into: PNCT for triangles,
      // PNC for blocks, PC for any other kind.
      switch (object.mKind) {
        case KindTriangles: sum += ReadSpan(object.VerticesPNCT(), object.mIndices, span, from, to); break;
        case KindBlocks: sum += ReadSpan(object.VerticesPNC(), object.mIndices, span, from, to); break;
        default: sum += ReadSpan(object.VerticesPC(), object.mIndices, span, from, to); break;
      }
    }
    return sum;
  }

  std::vector<Span> mSpans;
  std::uint64_t mElements = 0;
};

// The first figure of /proc/loadavg: on a busy machine the threads get less
// than a processor each and the ratio says less about the code.
std::string LoadAverage() {
  // Gives "unknown" when the file will not open or holds no token. %31s stops at the first blank
  // and leaves room for the terminator in the 32-byte buffer.
  std::FILE* file = std::fopen("/proc/loadavg", "r");
  if (file == nullptr) return "unknown";
  char text[32] = {};
  const bool read = std::fscanf(file, "%31s", text) == 1;
  std::fclose(file);
  return read ? text : "unknown";
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t triangles = 2'250'000;
  std::size_t rayCount = 32;
  int repetitions = 5;
  std::string projectPath;
  for (int i = 1; i < argc; ++i) {
    // Each option is matched by its prefix length. A value that is not a number parses as 0, and
    // any other argument ends the program with status 2.
    if (std::strncmp(argv[i], "--triangles=", 12) == 0) {
      triangles = std::strtoull(argv[i] + 12, nullptr, 10);
    } else if (std::strncmp(argv[i], "--rays=", 7) == 0) {
      rayCount = std::strtoull(argv[i] + 7, nullptr, 10);
    } else if (std::strncmp(argv[i], "--repetitions=", 14) == 0) {
      repetitions = std::atoi(argv[i] + 14);
    } else if (std::strncmp(argv[i], "--project=", 10) == 0) {
      projectPath = argv[i] + 10;
    } else {
      std::fprintf(stderr, "unknown option %s\n", argv[i]);
      return 2;
    }
  }

  std::unique_ptr<bench::GeneratedProjectFile> generated;
  // Without --project, a project is generated with seed 7 and the requested triangle count. The
  // program exits with 1 if it could not be written.
  if (projectPath.empty()) {
    samples::ProjectOptions options;
    options.seed = 7;
    options.triangles = triangles;
    generated = std::make_unique<bench::GeneratedProjectFile>("bench-picking-" + std::to_string(triangles), options);
    if (!generated->Written()) return 1;
    projectPath = generated->Path();
  }
  ModelList models;
  models.push_back(std::make_unique<Model>());
  // The bounds start inverted so that the loader's first position sets both of them.
  math::float3 sceneMax{-FLT_MAX, -FLT_MAX, -FLT_MAX};
  math::float3 sceneMin{FLT_MAX, FLT_MAX, FLT_MAX};
  projectfile::LoadProjectFileWithoutDevice(*models.front(), projectPath, sceneMax, sceneMin, nullptr);
  models.front()->UpdateCentreAndExtent(sceneMax, sceneMin);
  generated.reset();

  std::uint64_t loaded = 0;
  for (const auto& object : models.front()->objects) {
    // The printed count takes index count / 3 from objects whose mKind is 1 and from no other
    // object.
    if (object->mKind == 1) loaded += object->mIndices.size() / 3;
  }
  ScenePickWorkers workers;
  std::printf("project: %s, %llu triangles, %u threads, load average %s\n", projectPath.c_str(),
              static_cast<unsigned long long>(loaded), workers.Threads(), LoadAverage().c_str());

  // The tolerance goes to the vertex and segment picks only, never to the triangle pick.
  const float tolerance = 0.5f;
  const std::pair<const char*, Pick> picks[] = {
      {"triangles", [&](const Ray& r, ScenePickWorkers* w) { return PickTriangleAlong(models, r.origin, r.direction, w); }},
      {"vertices",
       [&](const Ray& r, ScenePickWorkers* w) { return PickVertexAlong(models, r.origin, r.direction, tolerance, w); }},
      {"segments",
       [&](const Ray& r, ScenePickWorkers* w) { return PickSegmentAlong(models, r.origin, r.direction, tolerance, w); }},
  };
  const std::vector<Ray> rays = RaysOver(*models.front(), rayCount);
  const MemoryFloor memoryFloor(models);
  for (const auto& [name, pick] : picks) {
    const bool vertices = std::strcmp(name, "vertices") == 0;
    const std::string onPool = std::string(name) + " on " + std::to_string(workers.Threads()) + " threads";
    std::vector<double> serial, parallel, floor;
    std::size_t hits = 0;
    for (int rep = 0; rep < repetitions; ++rep) {
      for (std::size_t r = 0; r < rays.size(); ++r) {
        PickRecord one, many;
        const auto scanOnce = [&] { serial.push_back(Milliseconds([&] { return pick(rays[r], nullptr); }, one)); };
        const auto scanOnPool = [&] { parallel.push_back(Milliseconds([&] { return pick(rays[r], &workers); }, many)); };
        // Alternating on (rep + r) flips the order for each ray from one repetition to the next.
        // The serial and pooled runs then share any gain from going second.
        if ((rep + r) % 2 == 0) {
          scanOnce();
          scanOnPool();
        } else {
          scanOnPool();
          scanOnce();
        }
        // A single mismatch between the two records stops the program with status 1. The message
        // gives the element, object and pick kind from both scans.
        if (!bench::SameWork(one == many, onPool.c_str(),
                             "ray %zu, repetition %d: element %u of object %u (pick kind %u), one scan element %u of "
                             "object %u (pick kind %u)",
                             r, rep, many.element, many.objectIndex, many.pickKind, one.element, one.objectIndex,
                             one.pickKind))
          return 1;
        // Hits are counted in the first repetition only, where a pickKind of 0 counts as a miss.
        // The count is out of rays.size(), not out of every timed pick.
        hits += rep == 0 && one.pickKind != 0 ? 1 : 0;
        if (vertices) {
          // The floor is timed once after each pair of vertex picks, so it has as many samples as
          // each scan.
          const auto start = std::chrono::steady_clock::now();
          benchmark::DoNotOptimize(memoryFloor.Read(workers));
          floor.push_back(
              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
      }
    }
    // A ratio below 1 means the pool was quicker than the single scan.
    const double s = Median(serial), p = Median(parallel);
    std::printf("%-9s  %zu of %zu rays hit  one scan %.2f ms  on %u threads %.2f ms  parallel/serial %.3f (goal at most 0.25)\n",
                name, hits, rays.size(), s, workers.Threads(), p, p / s);
    if (vertices) {
      const double f = Median(floor);
      std::printf("           its reads without the tests on %u threads %.2f ms: parallel/reads %.2f, "
                  "reads/serial %.3f (the least ratio the memory allows)\n",
                  workers.Threads(), f, p / f, f / s);
    }
  }
  std::printf("load average at the end %s\n", LoadAverage().c_str());
  return 0;
}
