// libFuzzer target of the project-file reader: any bytes must load without a
// crash, a hang or unbounded memory, and leave a consistent model. The same
// bytes read from memory and from a file with a tiny block size, prepared by
// worker threads, give the same model.
#include <unistd.h>

#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "scene/Model.h"
#include "scene/ProjectFileReader.h"
#include "scene/ProjectFileStream.h"
#include "scene/ZuDHoles.h"

namespace {

struct CheckedProgress final : ProgressWindow {
  void SetPosition(int position) override {
    if (position < 0 || position > 10000) std::abort();
  }
};

// Counts that must agree between two loads of the same bytes.
std::string Fingerprint(const Model& model) {
  std::string print;
  for (const auto& object : model.objects) {
    const std::size_t vertices =
        object->VerticesPC().size() + object->VerticesPNC().size() + object->VerticesPNCT().size();
    print += std::to_string(object->mKind) + ":" + std::to_string(object->mItems.size()) + ":" +
             std::to_string(vertices) + ":" + std::to_string(object->mIndices.size());
    if (const auto* holes = dynamic_cast<const ZuDHoles*>(object.get())) {
      print += ":" + std::to_string(holes->mCollarLabels.size());
    }
    print += ";";
  }
  return print;
}

void CheckModel(const Model& model) {
  if (model.objectCount != model.objects.size()) std::abort();
  for (const auto& object : model.objects) {
    if (object->mItemCount != object->mItems.size()) std::abort();
    const std::size_t vertices =
        object->VerticesPC().size() + object->VerticesPNC().size() + object->VerticesPNCT().size();
    if (vertices != object->mIndices.size()) std::abort();
    for (std::size_t i = 0; i < object->mIndices.size(); ++i) {
      if (object->mIndices[i] != i) std::abort();
    }
    for (const auto& item : object->mItems) {
      if (item->elementCount != item->elementStarts.size()) std::abort();
    }
  }
}

std::string LoadFrom(ProjectTokenSource& tokens) {
  Model model;
  math::float3 sceneMax{-FLT_MAX, -FLT_MAX, -FLT_MAX};
  math::float3 sceneMin{FLT_MAX, FLT_MAX, FLT_MAX};
  CheckedProgress progress;
  projectfile::ReadProjectRecords(model, tokens, "", sceneMax, sceneMin, nullptr, &progress);
  CheckModel(model);
  return Fingerprint(model);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto fromText = ProjectFileStream::FromText(text);
  const std::string fromMemory = LoadFrom(fromText);

  static const std::string path =
      (std::filesystem::temp_directory_path() / ("fuzz-project-reader-" + std::to_string(getpid()) + ".kvx")).string();
  if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    ProjectFileStream fromFile(path, 64, 2);
    if (LoadFrom(fromFile) != fromMemory) std::abort();
  }
  return 0;
}
