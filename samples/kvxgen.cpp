// kvxgen: writes a synthetic mining project, and with --obj, --dxf or --3ds the
// triangles of its triangles records also as that model file.
//   kvxgen <output.KVX> [--triangles N] [--seed S] [--benches B] [--block-size M] [--fans F]
//          [--obj FILE] [--dxf FILE] [--3ds FILE]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "samples/MeshFiles.h"
#include "samples/ProjectGenerator.h"

int main(int argc, char** argv) {
  // A first argument starting with '-' is read as an option rather than the output path. Usage
  // mistakes exit with 2, and write failures exit with 1.
  if (argc < 2 || argv[1][0] == '-') {
    std::fprintf(stderr,
                 "usage: kvxgen <output.KVX> [--triangles N] [--seed S] [--benches B] [--block-size M] [--fans F] "
                 "[--obj FILE] [--dxf FILE] [--3ds FILE]\n");
    return 2;
  }
  samples::ProjectOptions options;
  std::string obj, dxf, threeDs;
  // Options come as name-value pairs after the output path, and a last name with no value after it
  // is not read. The strtoull, atoi and atof calls give 0 for text that is not a number.
  for (int i = 2; i + 1 < argc; i += 2) {
    const char* value = argv[i + 1];
    if (std::strcmp(argv[i], "--triangles") == 0) {
      options.triangles = std::strtoull(value, nullptr, 10);
    } else if (std::strcmp(argv[i], "--seed") == 0) {
      options.seed = std::strtoull(value, nullptr, 10);
    } else if (std::strcmp(argv[i], "--benches") == 0) {
      options.benches = std::atoi(value);
    } else if (std::strcmp(argv[i], "--block-size") == 0) {
      options.blockSize = std::atof(value);
    } else if (std::strcmp(argv[i], "--fans") == 0) {
      options.drillFans = std::atoi(value);
    } else if (std::strcmp(argv[i], "--obj") == 0) {
      obj = value;
    } else if (std::strcmp(argv[i], "--dxf") == 0) {
      dxf = value;
    } else if (std::strcmp(argv[i], "--3ds") == 0) {
      threeDs = value;
    } else {
      std::fprintf(stderr, "kvxgen: unknown option %s\n", argv[i]);
      return 2;
    }
  }
  samples::GeneratedProject written;
  samples::TriangleMesh mesh;
  // The mesh is passed to WriteProject only when some model file was asked for, so a plain run
  // collects no triangles.
  const bool models = !obj.empty() || !dxf.empty() || !threeDs.empty();
  if (!samples::WriteProject(argv[1], options, &written, models ? &mesh : nullptr)) {
    std::fprintf(stderr, "kvxgen: cannot write %s\n", argv[1]);
    return 1;
  }
  // Each entry pairs a writer with a reference to one of the path strings above. An option that
  // was not given leaves its path empty, so that writer is skipped.
  const struct {
    const std::string& path;
    bool (*write)(const std::string&, const samples::TriangleMesh&);
  } modelFiles[] = {{obj, samples::WriteObj}, {dxf, samples::WriteDxf}, {threeDs, samples::Write3ds}};
  for (const auto& file : modelFiles) {
    if (file.path.empty()) continue;
    // The project file is already on disk when a model file fails. The program then exits with 1
    // and prints no project summary.
    if (!file.write(file.path, mesh)) {
      std::fprintf(stderr, "kvxgen: cannot write %s\n", file.path.c_str());
      return 1;
    }
    std::printf("%s: %zu triangles, %zu shared vertices\n", file.path.c_str(), mesh.Triangles(),
                mesh.Positions().size());
  }
  // The summary comes last, after every requested model file has been written. Its counts are the
  // ones WriteProject filled in.
  std::printf("%s: %llu bytes, %llu triangles, %llu segments, %llu blocks, %llu points, %llu holes\n", argv[1],
              static_cast<unsigned long long>(written.bytes), static_cast<unsigned long long>(written.triangles),
              static_cast<unsigned long long>(written.segments), static_cast<unsigned long long>(written.blocks),
              static_cast<unsigned long long>(written.points), static_cast<unsigned long long>(written.holes));
  return 0;
}
