/*
 * Stores drill holes as line segments, each AddSegment appending its two ends with one colour.
 * CreateBuffers uploads them with the segment chunk plan, and Draw renders them as a line list.
 */
#include "scene/ZuDHoles.h"

#include <array>

ZuDHoles::ZuDHoles() : ZuGeometryObject(KindDHoles) {}
ZuDHoles::~ZuDHoles() = default;

VertexArrayResult<VertexPC> ZuDHoles::VerticesPC() const { return mVertices; }
void ZuDHoles::SetVerticesPC(const std::vector<VertexPC>& vertices) { mVertices = vertices; }

gpu::HResult ZuDHoles::CreateBuffers(gpu::Device& device) {
  return BuildBuffers(device, mVertices.data(), mVertices.size(), sizeof(VertexPC), SegmentChunkPlan);
}

void ZuDHoles::Draw(gpu::Context& context, bool transparentPass) {
  DrawChunks(context, transparentPass, gpu::Topology::LineList, sizeof(VertexPC), false);
}

void ZuDHoles::AddSegment(math::float3 first, math::float3 second, math::float4 colour, bool boundsFixed,
                          math::float3& boundsMax, math::float3& boundsMin) {
  const std::array<VertexPC, 2> ends{{{first, colour}, {second, colour}}};
  AppendElement<VertexPC>(mVertices, ends, boundsFixed, boundsMax, boundsMin);
}

void ZuDHoles::Clear() {
  mVertices.clear();
  mVertices.shrink_to_fit();
  // Collar labels go too, so no names outlive their holes.
  mCollarLabels.clear();
  ZuGeometryObject::Clear();
}
