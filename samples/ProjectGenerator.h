#pragma once
// A synthetic but plausible open-pit mining project written as a project file:
// triangulated benches, a textured photo patch (with its BMP), crest and toe
// lines, contours, a block model of grades, survey points and fanned drill holes
// with their names, led by a MAX record. The same options give the same bytes.
#include <cstdint>
#include <string>

namespace samples {

class TriangleMesh;

struct ProjectOptions {
  std::uint64_t seed = 1;
  std::uint64_t triangles = 8000;  // triangles of the benches (about)
  int benches = 8;
  double blockSize = 20.0;  // edge of a block in metres
  int drillFans = 6;  // collars; five holes fan from each
};

struct GeneratedProject {
  std::uint64_t triangles = 0;  // all triangles written (benches and photo patch)
  std::uint64_t segments = 0;  // LIN, SUP and SONKVX segments
  std::uint64_t blocks = 0;
  std::uint64_t points = 0;
  std::uint64_t holes = 0;
  std::uint64_t bytes = 0;
};

// Writes the project to path and the texture beside it, named after the project
// file's stem with "_photo.bmp". Returns false when a file cannot be written.
// With a mesh, every triangle of the triangles records also goes into it, a
// group per record.
[[nodiscard]] bool WriteProject(const std::string& path, const ProjectOptions& options,
                                GeneratedProject* written = nullptr, TriangleMesh* mesh = nullptr);

}  // namespace samples
