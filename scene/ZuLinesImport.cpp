// Line meshes of an imported scene: two indices per segment.
#include "scene/MeshImport.h"
#include "scene/ZuLines.h"

void ZuLines::ImportMesh(const aiMesh& mesh, std::span<aiMaterial* const> materials,
                         const std::string& /*extension*/, math::float3& boundsMax, math::float3& boundsMin,
                         gpu::Device& /*device*/) {
  ImportPrimitiveMesh(*this, mVertices, mesh, materials, 2, boundsMax, boundsMin);
}
