// kvxgen: writes a synthetic mining project.
//   kvxgen <output.KVX> [--triangles N] [--seed S] [--benches B] [--block-size M] [--fans F]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "samples/ProjectGenerator.h"

int main(int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-') {
    std::fprintf(stderr,
                 "usage: kvxgen <output.KVX> [--triangles N] [--seed S] [--benches B] [--block-size M] [--fans F]\n");
    return 2;
  }
  samples::ProjectOptions options;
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
    } else {
      std::fprintf(stderr, "kvxgen: unknown option %s\n", argv[i]);
      return 2;
    }
  }
  samples::GeneratedProject written;
  if (!samples::WriteProject(argv[1], options, &written)) {
    std::fprintf(stderr, "kvxgen: cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("%s: %llu bytes, %llu triangles, %llu segments, %llu blocks, %llu points, %llu holes\n", argv[1],
              static_cast<unsigned long long>(written.bytes), static_cast<unsigned long long>(written.triangles),
              static_cast<unsigned long long>(written.segments), static_cast<unsigned long long>(written.blocks),
              static_cast<unsigned long long>(written.points), static_cast<unsigned long long>(written.holes));
  return 0;
}
