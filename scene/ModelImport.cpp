// Model::ImportScene: one item per mesh, in the first object of the mesh's kind.
#include "scene/ModelImport.h"

#include <assimp/Importer.hpp>
#include <assimp/mesh.h>
#include <assimp/scene.h>

#include <span>

#include "scene/ZuLines.h"
#include "scene/ZuPoints.h"
#include "scene/ZuTriangles.h"

namespace {

// The object a mesh of exactly one face type goes to; 0 for none. Flags beyond
// the face types (the n-gon encoding of triangulated quads) do not count.
std::uint32_t KindOfMesh(const aiMesh& mesh) {
  constexpr unsigned faceTypes =
      aiPrimitiveType_POINT | aiPrimitiveType_LINE | aiPrimitiveType_TRIANGLE | aiPrimitiveType_POLYGON;
  switch (mesh.mPrimitiveTypes & faceTypes) {
    case aiPrimitiveType_POINT: return KindPoints;
    case aiPrimitiveType_LINE: return KindLines;
    case aiPrimitiveType_TRIANGLE: return KindTriangles;
    default: return 0;
  }
}

std::unique_ptr<ZuGeometryObject> MakeObject(std::uint32_t kind) {
  switch (kind) {
    case KindPoints: return std::make_unique<ZuPoints>();
    case KindLines: return std::make_unique<ZuLines>();
    default: return std::make_unique<ZuTriangles>();
  }
}

ZuGeometryObject* FirstObjectOfKind(const Model& model, std::uint32_t kind) {
  for (const auto& object : model.objects) {
    if (object->mKind == kind) return object.get();
  }
  return nullptr;
}

}  // namespace

void Model::ImportScene(const aiScene& scene, const std::string& extension, math::float3& runningMax,
                        math::float3& runningMin, gpu::Device& device) {
  const std::span<aiMaterial* const> materials(scene.mMaterials, scene.mMaterials ? scene.mNumMaterials : 0);
  for (unsigned m = 0; scene.mMeshes != nullptr && m < scene.mNumMeshes; ++m) {
    const aiMesh* mesh = scene.mMeshes[m];
    if (mesh == nullptr || !mesh->HasFaces()) continue;
    const std::uint32_t kind = KindOfMesh(*mesh);
    if (kind == 0) continue;
    if (ZuGeometryObject* object = FirstObjectOfKind(*this, kind)) {
      object->ImportMesh(*mesh, materials, extension, boundsMax, boundsMin, device);
    } else {
      std::unique_ptr<ZuGeometryObject> created = MakeObject(kind);
      created->ImportMesh(*mesh, materials, extension, boundsMax, boundsMin, device);
      AddObject(std::move(created));
    }
  }
  UpdateCentreAndExtent(runningMax, runningMin);
  for (const auto& object : objects) object->CreateBuffers(device);
}

bool ImportModelFile(Model& model, const std::string& path, const std::string& extension, math::float3& sceneMax,
                     math::float3& sceneMin, gpu::Device& device) {
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(path, ModelImportFlags);
  if (scene == nullptr) return false;
#ifdef VIEWER_ONLY_BUILD
  // The viewer looks for textures beside the model file: the meshes get its path.
  static_cast<void>(extension);
  model.ImportScene(*scene, path, sceneMax, sceneMin, device);
#else
  model.ImportScene(*scene, extension, sceneMax, sceneMin, device);
#endif
  return true;
}
