/*
 * Holds line segments as position-and-colour vertices, two per segment, each segment with its own
 * fresh vertices and identity indices. Buffer building and drawing go through the base's shared
 * bodies, with the segment chunk plan and a line-list topology without textures. Clear empties the
 * vertex array before the base clears items, indices and buffers.
 */
#include "scene/ZuLines.h"

#include <array>

#include "scene/MeshImport.h"

ZuLines::ZuLines() : ZuGeometryObject(KindLines) {}
ZuLines::~ZuLines() = default;

VertexArrayResult<VertexPC> ZuLines::VerticesPC() const { return mVertices; }
void ZuLines::SetVerticesPC(const std::vector<VertexPC>& vertices) { mVertices = vertices; }

gpu::HResult ZuLines::CreateBuffers(gpu::Device& device) {
  return BuildBuffers(device, mVertices.data(), mVertices.size(), sizeof(VertexPC), SegmentChunkPlan);
}

void ZuLines::Draw(gpu::Context& context, bool transparentPass) {
  DrawChunks(context, transparentPass, gpu::Topology::LineList, sizeof(VertexPC), false);
}

void ZuLines::AddSegment(math::float3 first, math::float3 second, math::float4 colour, bool boundsFixed,
                       math::float3& boundsMax, math::float3& boundsMin) {
  const std::array<VertexPC, 2> ends{{{first, colour}, {second, colour}}};
  // AppendElement registers the segment in its item, appends both ends with identity indices and
  // widens the bounds unless they are fixed.
  AppendElement<VertexPC>(mVertices, ends, boundsFixed, boundsMax, boundsMin);
}

void ZuLines::Clear() {
  // The vertices are cleared before the base's Clear so the array and the index list end up empty
  // together.
  mVertices.clear();
  mVertices.shrink_to_fit();
  ZuGeometryObject::Clear();
}

// Line meshes of an imported scene: two indices per segment.
void ZuLines::ImportMesh(const aiMesh& mesh, std::span<aiMaterial* const> materials,
                         const std::string& /*extension*/, math::float3& boundsMax, math::float3& boundsMin,
                         gpu::Device& /*device*/) {
  // The 2 gives two indices per segment.
  ImportPrimitiveMesh(*this, mVertices, mesh, materials, 2, boundsMax, boundsMin);
}
