/*
 * Implements the point kind on one vector, mVertices, of position-colour vertices. AddPoint
 * appends one vertex per point, and ImportMesh hands the mesh to ImportPrimitiveMesh with one
 * index per face. CreateBuffers copies the vector into GPU buffers chunked by PointChunkPlan, and
 * Draw issues those chunks as a point list. Clear empties the vector before the base class clears
 * its own state.
 */
#include "scene/ZuPoints.h"

#include <array>

#include "scene/MeshImport.h"

ZuPoints::ZuPoints() : ZuGeometryObject(KindPoints) {}
ZuPoints::~ZuPoints() = default;

VertexArrayResult<VertexPC> ZuPoints::VerticesPC() const { return mVertices; }
// Replaces the whole vector and uploads nothing, so the GPU copy changes only when CreateBuffers
// runs again.
void ZuPoints::SetVerticesPC(const std::vector<VertexPC>& vertices) { mVertices = vertices; }

gpu::HResult ZuPoints::CreateBuffers(gpu::Device& device) {
  return BuildBuffers(device, mVertices.data(), mVertices.size(), sizeof(VertexPC), PointChunkPlan);
}

void ZuPoints::Draw(gpu::Context& context, bool transparentPass) {
  DrawChunks(context, transparentPass, gpu::Topology::PointList, sizeof(VertexPC), false);
}

void ZuPoints::Clear() {
  mVertices.clear();
  // clear keeps the capacity; shrink_to_fit asks to give it back, so a large object that was
  // cleared does not keep its memory.
  mVertices.shrink_to_fit();
  ZuGeometryObject::Clear();
}

void ZuPoints::AddPoint(math::float3 position, math::float4 colour, bool boundsFixed, math::float3& boundsMax,
                        math::float3& boundsMin) {
  // A one-element array lets points use the same AppendElement as two-vertex segments and
  // three-vertex triangles.
  const std::array<VertexPC, 1> point{{{position, colour}}};
  AppendElement<VertexPC>(mVertices, point, boundsFixed, boundsMax, boundsMin);
}

// Point meshes of an imported scene: one index per point.
void ZuPoints::ImportMesh(const aiMesh& mesh, std::span<aiMaterial* const> materials,
                          const std::string& /*extension*/, math::float3& boundsMax, math::float3& boundsMin,
                          gpu::Device& /*device*/) {
  ImportPrimitiveMesh(*this, mVertices, mesh, materials, 1, boundsMax, boundsMin);
}
