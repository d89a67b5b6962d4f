// Point meshes of an imported scene: one index per point.
#include "scene/MeshImport.h"
#include "scene/ZuPoints.h"

void ZuPoints::ImportMesh(const aiMesh& mesh, std::span<aiMaterial* const> materials,
                          const std::string& /*extension*/, math::float3& boundsMax, math::float3& boundsMin,
                          gpu::Device& /*device*/) {
  ImportPrimitiveMesh(*this, mVertices, mesh, materials, 1, boundsMax, boundsMin);
}
