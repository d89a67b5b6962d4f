// Frame cost of a large mesh in the editor. Generates a project (default
// 2,000,000 triangles of benches, seed 7, as kvxgen --triangles 2000000 --seed 7),
// opens it in the editor on the headless device and measures, side by side in
// interleaved rounds (medians):
//   frame  one frame as the loop draws it (the program's single-sampled target,
//          three lights, every draw call), finished on the GPU
//   floor  the same triangle vertex buffers drawn into the same target with a
//          trivial shader, one draw call per buffer, with the frame's matrices
//   lit    the triangle object alone drawn as the frame draws it (its items'
//          draw calls with the three-light technique), the effect's variables
//          as the frames leave them: the floor's cost with the real shader
// then times consecutive frames alone to show their spread around the median.
// Before it prints a ratio it reads back once what each case covers: the floor
// and lit must cover the pixels of the frame's triangle object (the frame drawn
// with only that object shown) but for CoverageTolerance of them, the frame
// itself those pixels too; a case that covers nothing stops the run.
// --soak=N instead reports the resident size after 1 and after N frames, and on
// the way the heap's bytes in use and kept free and the page faults per frame:
// growth in use is memory someone holds, growth kept free is the heap's policy.
// --only=frame|floor|lit runs one case alone (for a profiler) and prints its page faults.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "bench/common/BenchApp.h"
#include "bench/common/Interleaved.h"
#include "bench/common/ProjectOptions.h"
#include "bench/common/SameWork.h"
#include "samples/ProjectGenerator.h"
#include "scene/GeometryKind.h"
#include "viewer/SceneViewDraw.h"

namespace {

constexpr const char* FloorVertexShader = R"(#version 330 core
in vec3 inPosition;
uniform mat4 uWorldViewProj;
void main() { gl_Position = uWorldViewProj * vec4(inPosition, 1.0); }
)";
constexpr const char* FloorFragmentShader = R"(#version 330 core
out vec4 outColour;
void main() { outColour = vec4(0.8, 0.6, 0.4, 1.0); }
)";

// The trivial drawing of the triangle object's buffers into the app's target.
class Floor {
 public:
  bool Make(bench::BenchApp& app) {
    gpu::ShaderSources sources;
    sources.vertex = FloorVertexShader;
    sources.fragment = FloorFragmentShader;
    sources.inputs = {{"inPosition", "POSITION", 0}};
    std::string errors;
    if (gpu::Failed(app.Device().CreateShaderProgram(sources, mProgram, &errors))) {
      std::fprintf(stderr, "floor shader: %s\n", errors.c_str());
      return false;
    }
    const gpu::InputElementDesc position{"POSITION", 0, gpu::Format::R32G32B32_Float, 0, 0};
    gpu::RasterizerDesc rasterizer;
    rasterizer.cullMode = gpu::CullMode::None;
    if (gpu::Failed(app.Device().CreateInputLayout(&position, 1, mProgram->Signature(), mLayout)) ||
        gpu::Failed(app.Device().CreateRasterizerState(rasterizer, mRasterizer)))
      return false;
    const gpu::UniformInfo* matrix = mProgram->FindUniform("uWorldViewProj");
    mMatrixLocation = matrix != nullptr ? matrix->location : -1;
    for (const auto& model : app.Models()) {
      for (const auto& object : model->objects) {
        if (object->mKind == KindTriangles) mTriangles = object.get();
      }
    }
    return mTriangles != nullptr && mMatrixLocation >= 0;
  }

  const ZuGeometryObject* Triangles() const { return mTriangles; }

  void Draw(bench::BenchApp& app, const math::float4x4& worldViewProj) {
    gpu::Context& context = app.Context();
    Clear(app);
    context.SetProgram(mProgram.get());
    context.SetUniform(mMatrixLocation, gpu::UniformType::Float4x4, 1, &worldViewProj);
    context.IASetInputLayout(mLayout.get());
    context.IASetPrimitiveTopology(gpu::Topology::TriangleList);
    context.RSSetState(mRasterizer.get());
    context.OMSetBlendState(nullptr, nullptr, 0xffffffffu);
    context.OMSetDepthStencilState(nullptr, 0);
    context.IASetIndexBuffer(mTriangles->mIndexBuffer.get(), gpu::Format::R32_UInt, 0);
    for (const VertexChunk& chunk : mTriangles->mChunks) {
      if (!chunk.vertexBuffer) continue;
      context.IASetVertexBuffer(0, chunk.vertexBuffer.get(), sizeof(VertexPNCT), 0);
      context.DrawIndexed(static_cast<unsigned>(chunk.endVertex - chunk.firstVertex), 0, 0);
    }
    glFinish();
  }

  void DrawLit(bench::BenchApp& app) {
    gpu::Context& context = app.Context();
    Clear(app);
    sceneview::SetMaterial(mTriangles->mMaterial);
    mTriangles->Draw(context, false);
    glFinish();
  }

  std::size_t Chunks() const { return mTriangles != nullptr ? mTriangles->mChunks.size() : 0; }

 private:
  // As the frame clears, so that the same pixels count as covered.
  static void Clear(bench::BenchApp& app) {
    app.Context().OMSetRenderTargets(app.Target(), app.Depth());
    sceneview::ClearFrame(app.Context(), app.Target(), app.Depth(), app.BackgroundColour());
  }

  std::unique_ptr<gpu::ShaderProgram> mProgram;
  std::unique_ptr<gpu::InputLayout> mLayout;
  std::unique_ptr<gpu::RasterizerState> mRasterizer;
  int mMatrixLocation = -1;
  ZuGeometryObject* mTriangles = nullptr;
};

double ResidentMegabytes() {
  std::ifstream statm("/proc/self/statm");
  double pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

long PageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

// The resident size and, where the C library tells, its heaps (all arenas;
// blocks mapped on their own are not counted) in bytes in use and kept free.
struct Memory {
  double resident = 0, heapInUse = 0, heapFree = 0;
  long faults = 0;
};

Memory MemoryNow() {
  Memory memory;
  memory.resident = ResidentMegabytes();
#if defined(__GLIBC__)
  const struct mallinfo2 heap = mallinfo2();
  memory.heapInUse = static_cast<double>(heap.uordblks) / 1e6;
  memory.heapFree = static_cast<double>(heap.fordblks) / 1e6;
#endif
  memory.faults = PageFaults();
  return memory;
}

// Share of the frame's triangle pixels that the floor and lit may cover
// differently: edge pixels of positions that two shaders round apart (none on
// the software driver).
constexpr double CoverageTolerance = 0.001;

// The frame's coverage with only the items of the object (none: of no object)
// shown; every item's visibility is restored after.
bench::Coverage FrameShowingOnly(bench::BenchApp& app, const ZuGeometryObject* shown) {
  std::vector<std::pair<GeometryItem*, bool>> visible;
  for (const auto& model : app.Models()) {
    for (const auto& object : model->objects) {
      for (const auto& item : object->mItems) {
        visible.emplace_back(item.get(), item->visible);
        item->visible = item->visible && object.get() == shown;
      }
    }
  }
  app.Frame();
  bench::Coverage covered = app.Covered();
  for (const auto& [item, was] : visible) item->visible = was;
  return covered;
}

// Whether the case covers the pixels of the reference, leaving out the pixels
// in leftOut: all but tolerance of them (a share of those either covers), or
// with subset only those the reference covers.
bool CoversSame(const char* caseName, const bench::Coverage& covered, const bench::Coverage& reference,
                const bench::Coverage& leftOut, bool subset = false) {
  std::size_t both = 0, either = 0, referenceOnly = 0;
  for (std::size_t p = 0; p < reference.size() && p < covered.size(); ++p) {
    if (leftOut[p]) continue;
    both += covered[p] && reference[p];
    either += covered[p] || reference[p];
    referenceOnly += reference[p];
  }
  const std::size_t compared = subset ? referenceOnly : either;
  return bench::SameWork(both > 0 && static_cast<double>(compared - both) <= CoverageTolerance * compared, caseName,
                         "it covers %zu of the %zu pixels of the frame's triangles, %zu pixels compared (tolerance %.1f%%)",
                         both, referenceOnly, compared, CoverageTolerance * 100.0);
}

// What each case covers, drawn once outside the timed rounds.
bool SameCoverage(bench::BenchApp& app, Floor& floor, const math::float4x4& worldViewProj) {
  const bench::Coverage others = FrameShowingOnly(app, nullptr);
  const bench::Coverage triangles = FrameShowingOnly(app, floor.Triangles());
  app.Frame();
  const bench::Coverage frame = app.Covered();
  floor.Draw(app, worldViewProj);
  const bench::Coverage floorCovered = app.Covered();
  floor.DrawLit(app);
  const bench::Coverage lit = app.Covered();
  const auto share = [&](const bench::Coverage& covered) {
    std::size_t pixels = 0;
    for (std::size_t p = 0; p < covered.size(); ++p) pixels += covered[p] && !others[p];
    return 100.0 * static_cast<double>(pixels) / static_cast<double>(covered.size());
  };
  std::printf("covered, of the drawing area but the gizmo and names: the frame's triangles %.2f%%, floor %.2f%%, "
              "lit %.2f%%, the whole frame %.2f%%\n",
              share(triangles), share(floorCovered), share(lit), share(frame));
  const bool frameSame = CoversSame("frame", frame, triangles, others, true);
  const bool floorSame = CoversSame("floor", floorCovered, triangles, others);
  return CoversSame("lit", lit, triangles, others) && floorSame && frameSame;
}

// Frames 1, 10, 50, every 100th and the last.
bool SoakCheckpoint(int frame, int frames) {
  return frame == 1 || frame == 10 || frame == 50 || frame % 100 == 0 || frame == frames;
}

}  // namespace

int main(int argc, char** argv) {
  samples::ProjectOptions options;
  options.triangles = 2000000;
  options.seed = 7;
  int rounds = 11;
  int soakFrames = 0;
  std::string only;
  for (int i = 1; i < argc; ++i) {
    if (bench::ReadProjectOption(argv[i], options, rounds)) continue;
    if (std::strncmp(argv[i], "--only=", 7) == 0) {
      only = argv[i] + 7;
    } else if (std::strncmp(argv[i], "--soak=", 7) == 0) {
      soakFrames = std::max(2, std::atoi(argv[i] + 7));
    } else {
      std::fprintf(stderr, "usage: %s [--triangles=N] [--seed=S] [--rounds=N] [--soak=FRAMES] [--only=frame|floor|lit]\n", argv[0]);
      return 2;
    }
  }
  const bench::GeneratedProjectFile project("bench-frame-" + std::to_string(options.triangles), options);
  if (!project.Written()) return 1;
  const samples::GeneratedProject& written = project.Project();

  bench::OffscreenSession session;
  {
    bench::BenchApp app;
    if (!bench::StartOn(app, project.Path())) return 1;
    // The frames are the program's only when the window has the size the settings ask for.
    if (!bench::SameWork(app.HasTheSettingsSize(), "frame", "the window is not the %d x %d of the settings",
                         app.SettingsWidth(), app.SettingsHeight()))
      return 1;
    std::printf("%s: %llu triangles, drawing area %d x %d pixels (the window %d x %d of the settings)\n",
                bench::BuildName, static_cast<unsigned long long>(written.triangles), app.Width(), app.Height(),
                app.SettingsWidth(), app.SettingsHeight());

    if (soakFrames > 0) {
      Memory first, settled, previous;
      int previousFrame = 0;
      for (int frame = 1; frame <= soakFrames; ++frame) {
        app.Frame();
        if (!SoakCheckpoint(frame, soakFrames)) continue;
        const Memory now = MemoryNow();
        if (frame == 1) first = now;
        if (frame == 50) settled = now;
        std::printf("frame %d: resident %.1f MB, heap in use %.1f MB, heap free %.1f MB", frame, now.resident,
                    now.heapInUse, now.heapFree);
        if (frame > 1)
          std::printf(", %.1f page faults per frame since frame %d",
                      static_cast<double>(now.faults - previous.faults) / (frame - previousFrame), previousFrame);
        std::printf("\n");
        std::fflush(stdout);
        previous = now;
        previousFrame = frame;
      }
      std::printf("resident after 1 frame: %.1f MB, after %d frames: %.1f MB, growth %.2f%%\n", first.resident,
                  soakFrames, previous.resident, (previous.resident / first.resident - 1.0) * 100.0);
      if (soakFrames > 50) {
        std::printf("after frame 50: resident %.1f MB to %.1f MB, growth %.2f%% (goal within 1%%), %.1f page faults "
                    "per frame (goal at most 10)\n",
                    settled.resident, previous.resident, (previous.resident / settled.resident - 1.0) * 100.0,
                    static_cast<double>(previous.faults - settled.faults) / (soakFrames - 50));
      }
      std::printf("heap in use after 1 frame: %.1f MB, after %d frames: %.1f MB\n", first.heapInUse, soakFrames,
                  previous.heapInUse);
    } else {
      Floor floor;
      if (!floor.Make(app)) {
        std::fprintf(stderr, "no triangle buffers for the floor\n");
        return 1;
      }
      // The view is set by the frame's scene update; the camera stays where the first frame put it.
      app.Frame();
      const math::float4x4 worldViewProj = app.WorldViewProj();
      const std::vector<bench::Case> cases = {
          {"frame", [&] { app.Frame(); }},
          {"floor", [&] { floor.Draw(app, worldViewProj); }},
          {"lit", [&] { floor.DrawLit(app); }},
      };
      if (!only.empty()) {
        const auto chosen = std::find_if(cases.begin(), cases.end(), [&](const bench::Case& c) { return c.name == only; });
        if (chosen == cases.end()) return 2;
        chosen->run();
        const long faults = PageFaults();
        std::vector<double> alone;
        for (int i = 0; i < rounds; ++i) alone.push_back(bench::Seconds(chosen->run));
        std::printf("%s alone: median %.1f ms, %.1f page faults per repetition\n", only.c_str(),
                    bench::Median(alone) * 1e3, static_cast<double>(PageFaults() - faults) / rounds);
        return 0;
      }
      if (!SameCoverage(app, floor, worldViewProj)) return 1;
      const std::vector<bench::Timing> timings = bench::RunInterleaved(cases, rounds, 2);
      bench::PrintTimings(timings);
      const double frame = bench::Find(timings, "frame").median;
      const double floorTime = bench::Find(timings, "floor").median;
      std::printf("floor: %zu draw calls\n", floor.Chunks());
      const double lit = bench::Find(timings, "lit").median;
      std::printf("frame / floor: %.2f (goal at most 1.3)\n", frame / floorTime);
      std::printf("lit / floor: %.2f (the three-light shader and 48-byte vertices), frame / lit: %.2f (the rest of the frame)\n",
                  lit / floorTime, frame / lit);

      std::vector<double> alone;
      for (int i = 0; i < rounds; ++i) alone.push_back(bench::Seconds([&] { app.Frame(); }));
      const double median = bench::Median(alone);
      std::printf("%d consecutive frames:", rounds);
      for (const double seconds : alone) std::printf(" %.0f", seconds * 1e3);
      std::printf(" ms\nslowest consecutive frame / median: %.2f (goal at most 1.2)\n",
                  *std::max_element(alone.begin(), alone.end()) / median);
    }
  }
  return 0;
}
