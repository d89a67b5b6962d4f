// The normal backup of a triangles object: taken once when smoothing begins,
// exchanged with the shown normals by every later swap.
#include <algorithm>
#include <utility>

#include "scene/ZuTriangles.h"

void ZuTriangles::BeginSmoothing() {
  if (mSmoothed) return;
  // The backup is complete before the object counts as smoothed.
  std::vector<math::float3> backup;
  backup.reserve(mVertices.size());
  for (const VertexPNCT& vertex : mVertices) backup.push_back(vertex.normal);
  mNormalBackup = std::move(backup);
  mSmoothed = true;
}

void ZuTriangles::DiscardSmoothing() {
  if (!mSmoothed) return;
  const std::size_t count = std::min(mVertices.size(), mNormalBackup.size());
  for (std::size_t v = 0; v < count; ++v) mVertices[v].normal = mNormalBackup[v];
  mNormalBackup = {};
  mSmoothed = false;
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
