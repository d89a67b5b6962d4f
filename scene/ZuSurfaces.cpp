/*
 * Implements the surface kind with line-segment vertices. AddSegment appends both ends, sharing
 * one colour, to mVertices. CreateBuffers uploads the vector chunked by SegmentChunkPlan, and Draw
 * issues it as a line list, so consecutive vertex pairs form segments. Clear empties and releases
 * the vector, then clears the base state.
 */
#include "scene/ZuSurfaces.h"

#include <array>

ZuSurfaces::ZuSurfaces() : ZuGeometryObject(KindSurfaces) {}
ZuSurfaces::~ZuSurfaces() = default;

VertexArrayResult<VertexPC> ZuSurfaces::VerticesPC() const { return mVertices; }
void ZuSurfaces::SetVerticesPC(const std::vector<VertexPC>& vertices) { mVertices = vertices; }

gpu::HResult ZuSurfaces::CreateBuffers(gpu::Device& device) {
  return BuildBuffers(device, mVertices.data(), mVertices.size(), sizeof(VertexPC), SegmentChunkPlan);
}

void ZuSurfaces::Draw(gpu::Context& context, bool transparentPass) {
  DrawChunks(context, transparentPass, gpu::Topology::LineList, sizeof(VertexPC), false);
}

void ZuSurfaces::AddSegment(math::float3 first, math::float3 second, math::float4 colour, bool boundsFixed,
                            math::float3& boundsMax, math::float3& boundsMin) {
  // Both ends go in together so the pair stays adjacent: in a line list, vertices 2k and 2k+1 form
  // segment k, so the third segment uses vertices 4 and 5.
  const std::array<VertexPC, 2> ends{{{first, colour}, {second, colour}}};
  AppendElement<VertexPC>(mVertices, ends, boundsFixed, boundsMax, boundsMin);
}

void ZuSurfaces::Clear() {
  mVertices.clear();
  mVertices.shrink_to_fit();
  ZuGeometryObject::Clear();
}
