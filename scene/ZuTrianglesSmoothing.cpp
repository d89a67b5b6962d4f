// The normal backup of a triangles object: taken once when smoothing begins,
// exchanged with the shown normals by every later swap.
#include <algorithm>
#include <utility>

#include "scene/ZuTriangles.h"

void ZuTriangles::BeginSmoothing() {
  if (mSmoothed) return;
  mSmoothed = true;
  mNormalBackup.clear();
  mNormalBackup.reserve(mVertices.size());
  for (const VertexPNCT& vertex : mVertices) mNormalBackup.push_back(vertex.normal);
}

void ZuTriangles::KeepNormal(std::uint32_t vertex) {
  if (vertex < mVertices.size() && vertex < mNormalBackup.size()) mNormalBackup[vertex] = mVertices[vertex].normal;
}

void ZuTriangles::SetSmoothedNormal(std::uint32_t vertex, math::float3 normal) {
  if (vertex >= mVertices.size() || vertex >= mNormalBackup.size()) return;
  mNormalBackup[vertex] = mVertices[vertex].normal;
  mVertices[vertex].normal = normal;
}

void ZuTriangles::SwapNormals() {
  const std::size_t count = std::min(mVertices.size(), mNormalBackup.size());
  for (std::size_t v = 0; v < count; ++v) std::swap(mVertices[v].normal, mNormalBackup[v]);
}
