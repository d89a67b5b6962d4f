#include "scene/ZuTriangles.h"

#include <array>

#include "scene/FaceNormal.h"

ZuTriangles::ZuTriangles() : ZuGeometryObject(KindTriangles) {}
ZuTriangles::~ZuTriangles() = default;

VertexArrayResult<VertexPNCT> ZuTriangles::VerticesPNCT() const { return mVertices; }
bool ZuTriangles::IsSmoothed() const { return mSmoothed; }
void ZuTriangles::SetVerticesPNCT(const std::vector<VertexPNCT>& vertices) { mVertices = vertices; }

void ZuTriangles::AddTriangle(math::float3 first, math::float3 second, math::float3 third, math::float4 colour,
                              bool boundsFixed, math::float3& boundsMax, math::float3& boundsMin) {
  AddFlatTriangle(first, second, third, FaceNormal(first, second, third), colour, boundsFixed, boundsMax, boundsMin);
}

void ZuTriangles::AddFlatTriangle(math::float3 first, math::float3 second, math::float3 third, math::float3 normal,
                                  math::float4 colour, bool boundsFixed, math::float3& boundsMax,
                                  math::float3& boundsMin) {
  const std::array<VertexPNCT, 3> corners{{
      {first, normal, colour, {}},
      {second, normal, colour, {}},
      {third, normal, colour, {}},
  }};
  AppendElement<VertexPNCT>(mVertices, corners, boundsFixed, boundsMax, boundsMin);
}

void ZuTriangles::SetLastTriangleUVs(math::float2 first, math::float2 second, math::float2 third) {
  const std::size_t n = mVertices.size();
  if (n < 3) return;
  mVertices[n - 3].texCoord = first;
  mVertices[n - 2].texCoord = second;
  mVertices[n - 1].texCoord = third;
}

gpu::HResult ZuTriangles::CreateBuffers(gpu::Device& device) {
  return BuildBuffers(device, mVertices.data(), mVertices.size(), sizeof(VertexPNCT), TriangleChunkPlan);
}

void ZuTriangles::Draw(gpu::Context& context, bool transparentPass) {
  DrawChunks(context, transparentPass, gpu::Topology::TriangleList, sizeof(VertexPNCT), true);
}

void ZuTriangles::Clear() {
  mVertices.clear();
  mVertices.shrink_to_fit();
  mSmoothed = false;
  mNormalBackup.clear();
  mNormalBackup.shrink_to_fit();
  ZuGeometryObject::Clear();
}
