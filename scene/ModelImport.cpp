// Model::ImportScene: one item per mesh, in the first object of the mesh's kind.
#include "scene/ModelImport.h"

#include <assimp/mesh.h>
#include <assimp/scene.h>

#include <array>
#include <memory>
#include <span>

#include "platform/util/LargeArrays.h"
#include "platform/util/PageWarmer.h"
#include "scene/BuildDifferences.h"
#include "scene/ImportSteps.h"
#include "scene/MeshImport.h"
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

// What the meshes of one kind add to its object, counted before any is imported
// so that the arrays are allocated once.
struct MeshTotals {
  std::size_t vertices = 0;
  std::size_t indices = 0;
  bool reserved = false;
};

unsigned IndicesPerFace(std::uint32_t kind) {
  switch (kind) {
    case KindPoints: return 1;
    case KindLines: return 2;
    default: return 3;
  }
}

// Reserves room for more entries; the warmer, if any, makes the fresh room
// resident before it is filled.
template <class Vertex>
void ReserveMore(std::vector<Vertex>& entries, std::size_t more, PageWarmer* warmer) {
  const std::size_t size = entries.size();
  entries.reserve(size + more);
  AdviseHugePages(entries.data() + size, (entries.capacity() - size) * sizeof(Vertex));
  if (warmer) warmer->Now(entries.data() + size, (entries.capacity() - size) * sizeof(Vertex));
}

void ReserveForMeshes(ZuGeometryObject& object, const MeshTotals& totals, PageWarmer* warmer) {
  switch (object.mKind) {
    case KindPoints: ReserveMore(static_cast<ZuPoints&>(object).mVertices, totals.vertices, warmer); break;
    case KindLines: ReserveMore(static_cast<ZuLines&>(object).mVertices, totals.vertices, warmer); break;
    default: ReserveMore(static_cast<ZuTriangles&>(object).mVertices, totals.vertices, warmer); break;
  }
  ReserveMore(object.mIndices, totals.indices, warmer);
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
  ImportSceneMeshes(scene, extension, runningMax, runningMin, device);
  CreateObjectBuffers(device);
}

void Model::CreateObjectBuffers(gpu::Device& device) {
  // The result of each rebuild is not looked at: an object without buffers draws nothing.
  for (const auto& object : objects) gpu::IgnoreResult(object->CreateBuffers(device));
}

void Model::ImportSceneMeshes(const aiScene& scene, const std::string& extension, math::float3& runningMax,
                              math::float3& runningMin, gpu::Device& device) {
  const std::span<aiMaterial* const> materials(scene.mMaterials, scene.mMaterials ? scene.mNumMaterials : 0);
  const std::span<aiMesh* const> meshes(scene.mMeshes, scene.mMeshes ? scene.mNumMeshes : 0);
  const auto kindOf = [](const aiMesh* mesh) { return mesh != nullptr && mesh->HasFaces() ? KindOfMesh(*mesh) : 0; };

  std::array<MeshTotals, KindPoints + 1> totals;
  for (const aiMesh* mesh : meshes) {
    const std::uint32_t kind = kindOf(mesh);
    if (kind == 0) continue;
    const unsigned perFace = IndicesPerFace(kind);
    const unsigned vertexCount = MeshVertexCount(*mesh);
    totals[kind].vertices += vertexCount;
    for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
      if (FaceFits(mesh->mFaces[f], perFace, vertexCount)) totals[kind].indices += perFace;
    }
  }

  std::size_t bytes = 0;
  for (std::uint32_t kind = 0; kind < totals.size(); ++kind) {
    bytes += totals[kind].vertices * (kind == KindTriangles ? sizeof(VertexPNCT) : sizeof(VertexPC)) +
             totals[kind].indices * sizeof(std::uint32_t);
  }
  const std::unique_ptr<PageWarmer> warmer = PageWarmer::ForFile(static_cast<std::int64_t>(bytes));
  for (const aiMesh* mesh : meshes) {
    const std::uint32_t kind = kindOf(mesh);
    if (kind == 0) continue;
    ZuGeometryObject* object = FirstObjectOfKind(*this, kind);
    std::unique_ptr<ZuGeometryObject> created;
    if (object == nullptr) {
      created = MakeObject(kind);
      object = created.get();
    }
    if (!totals[kind].reserved) {
      ReserveForMeshes(*object, totals[kind], warmer.get());
      totals[kind].reserved = true;
    }
    object->ImportMesh(*mesh, materials, extension, boundsMax, boundsMin, device);
    if (created) AddObject(std::move(created));
  }
  UpdateCentreAndExtent(runningMax, runningMin);
}

bool ImportModelFile(Model& model, const std::string& path, const std::string& extension, math::float3& sceneMax,
                     math::float3& sceneMin, gpu::Device& device) {
  std::unique_ptr<aiScene> scene = import::ReadModelScene(path);
  if (!scene) return false;
  model.ImportSceneMeshes(*scene, TextureKeyOfImport(path, extension), sceneMax, sceneMin, device);
  // The scene's memory goes before the buffers take theirs.
  scene.reset();
  model.CreateObjectBuffers(device);
  return true;
}
