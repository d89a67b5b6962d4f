// libFuzzer target of the model import: any bytes, as a DXF, 3DS or OBJ file
// (the first byte chooses), must import through Assimp into the scene without a
// crash, a hang or unbounded memory, and leave consistent objects: items in step
// with their elements, every index within its object's vertices.
#include <unistd.h>

#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include "platform/gpu/Device.h"
#include "scene/ModelImport.h"

namespace {

std::size_t VertexCount(const ZuGeometryObject& object) {
  return object.VerticesPC().size() + object.VerticesPNC().size() + object.VerticesPNCT().size();
}

void CheckModel(const Model& model) {
  if (model.objectCount != model.objects.size()) std::abort();
  for (const auto& object : model.objects) {
    if (object->mItemCount != object->mItems.size()) std::abort();
    const std::size_t vertices = VertexCount(*object);
    for (const std::uint32_t index : object->mIndices) {
      if (index >= vertices) std::abort();
    }
    for (const auto& item : object->mItems) {
      if (item->elementCount != item->elementStarts.size()) std::abort();
      for (const std::uint32_t start : item->elementStarts) {
        if (start >= object->mIndices.size()) std::abort();
      }
    }
  }
}

gpu::Device& SharedDevice() {
  static gpu::DeviceCreation creation = gpu::CreateHeadlessDevice();
  if (!creation.device) {
    std::fprintf(stderr, "no headless device: %s\n", creation.detail.c_str());
    std::abort();
  }
  return *creation.device;
}

}  // namespace

// The device is made before the first input, so that its start (long on a busy
// machine) does not count against an input's time limit.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  SharedDevice();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const char* const extensions[] = {"obj", "dxf", "3ds"};
  const std::string extension = extensions[data[0] % 3];
  const std::string path = "/tmp/fuzz-model-import-" + std::to_string(getpid()) + "." + extension;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  if (size > 1 && std::fwrite(data + 1, 1, size - 1, file) != size - 1) std::abort();
  std::fclose(file);

  Model model;
  math::float3 sceneMax{-FLT_MAX, -FLT_MAX, -FLT_MAX};
  math::float3 sceneMin{FLT_MAX, FLT_MAX, FLT_MAX};
  try {
    static_cast<void>(ImportModelFile(model, path, extension, sceneMax, sceneMin, SharedDevice()));  // any outcome will do
  } catch (const std::bad_alloc&) {
    return 0;  // the import fails; the program drops the model
  }
  CheckModel(model);
  return 0;
}
