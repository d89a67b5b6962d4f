// The pick ray, the three hover picks and the highlight meshes of the hovered
// and the selected elements.
#include <cstdint>
#include <vector>

#include "scene/ImmutableBuffer.h"
#include "viewer/HighlightMeshes.h"
#include "viewer/PickMath.h"
#include "viewer/ScenePickWorkers.h"
#include "viewer/ScenePicks.h"
#include "viewer/Velmora.h"

namespace {

// Both buffers are replaced with immutable ones holding the whole given lists. Callers pass the
// full lists each time, so after a successful call the buffers match the vectors.
void MakeHighlightBuffers(gpu::Device* device, const std::vector<VertexPNC>& vertices,
                          const std::vector<std::uint32_t>& indices, std::unique_ptr<gpu::Buffer>& vb,
                          std::unique_ptr<gpu::Buffer>& ib) {
  RemakeImmutableBuffer<VertexPNC>(device, gpu::BindVertexBuffer, vertices, vb);
  RemakeImmutableBuffer<std::uint32_t>(device, gpu::BindIndexBuffer, indices, ib);
}

// Appends the mesh to the selection lists, its indices offset by the vertices already there.
void AppendToSelection(const GenMesh& mesh, std::vector<VertexPNC>& vertices, std::vector<std::uint32_t>& indices) {
  // base is the vertex count before the append. With two spheres of 50 vertices already stored,
  // the third sphere's index 0 becomes 100.
  const auto base = static_cast<std::uint32_t>(vertices.size());
  AppendHighlightVertices(mesh, SelectedHighlightColour, vertices);
  indices.reserve(indices.size() + mesh.indices.size());
  for (const std::uint32_t index : mesh.indices) indices.push_back(index + base);
}

}  // namespace

PickCamera Velmora::CurrentPickCamera() const {
  PickCamera camera;
  camera.clientWidth = mClientWidth;
  camera.clientHeight = mClientHeight;
  camera.projection = mProj;
  camera.view = mView;
  camera.world = mWorld;
  camera.perspective = Perspective();
  return camera;
}

ScenePickWorkers& Velmora::PickWorkers() {
  // Made on first use and kept afterwards. All three hover picks share it.
  if (!mPickWorkers) mPickWorkers = std::make_unique<ScenePickWorkers>();
  return *mPickWorkers;
}

void Velmora::PickRay(int x, int y, math::float4& origin, math::float4& direction) const {
  ComputePickRay(CurrentPickCamera(), x, y, origin, direction);
}

void Velmora::HoverPickTriangles(int x, int y) {
  // The record is cleared before the pick, so if the pick throws, nothing stays hovered.
  mHoverPick = PickRecord{};
  math::float4 origin, direction;
  PickRay(x, y, origin, direction);
  mHoverPick = PickTriangleAlong(mModels, math::XYZ(origin), math::XYZ(direction), &PickWorkers());
}

void Velmora::HoverPickVertices(int x, int y) {
  mHoverPick = PickRecord{};
  math::float4 origin, direction;
  PickRay(x, y, origin, direction);
  mHoverPick = PickVertexAlong(mModels, math::XYZ(origin), math::XYZ(direction), mPickTolerance, &PickWorkers());
}

void Velmora::HoverPickSegments(int x, int y) {
  mHoverPick = PickRecord{};
  math::float4 origin, direction;
  PickRay(x, y, origin, direction);
  mHoverPick = PickSegmentAlong(mModels, math::XYZ(origin), math::XYZ(direction), mPickTolerance,
                                 &PickWorkers());
}

void Velmora::BuildHoverVertexSphere(const PickRecord& pick, float radius) {
  // The old hover buffers are released first. A pick that no longer resolves then leaves none, and
  // DrawHighlight skips the draw.
  mHoverSphereVB.reset();
  mHoverSphereIB.reset();
  const std::optional<math::float3> centre = PickedVertexPosition(mModels, pick);
  if (!centre) return;
  GenMesh mesh;
  MakeSphere(*centre, radius, mesh);
  // Stored for DrawHighlight, which uses it both for the hover draw and as the stride between
  // selected spheres.
  mSphereIndexCount = static_cast<std::uint32_t>(mesh.indices.size());
  std::vector<VertexPNC> vertices;
  AppendHighlightVertices(mesh, HoverHighlightColour, vertices);
  MakeHighlightBuffers(md3dDevice.get(), vertices, mesh.indices, mHoverSphereVB, mHoverSphereIB);
}

void Velmora::BuildHoverSegmentTube(const PickRecord& pick, float halfWidth) {
  mHoverTubeVB.reset();
  mHoverTubeIB.reset();
  // Positions 0 and 1 of the picked segment are its two ends. If either fails to resolve, no tube
  // is built.
  const std::optional<math::float3> first = PickedVertexPosition(mModels, pick, 0);
  const std::optional<math::float3> second = PickedVertexPosition(mModels, pick, 1);
  if (!first || !second) return;
  GenMesh mesh;
  MakeSegmentTube(*first, *second, halfWidth, mesh);
  // Like the sphere count, this is both the hover tube's draw count and the stride between
  // selected tubes.
  mTubeIndexCount = static_cast<std::uint32_t>(mesh.indices.size());
  std::vector<VertexPNC> vertices;
  AppendHighlightVertices(mesh, HoverHighlightColour, vertices);
  MakeHighlightBuffers(md3dDevice.get(), vertices, mesh.indices, mHoverTubeVB, mHoverTubeIB);
}

// A record naming nothing still gets its sphere (at the origin, of no size), so
// that sphere k stays the k-th vertex record of the selection.
void Velmora::AddSelectedVertexSphere(const PickRecord& pick, float radius) {
  const std::optional<math::float3> centre = PickedVertexPosition(mModels, pick);
  GenMesh mesh;
  MakeSphere(centre.value_or(math::float3{}), centre ? radius : 0.0f, mesh);
  mSphereIndexCount = static_cast<std::uint32_t>(mesh.indices.size());
  // The whole selection list is uploaded again, so adding the k-th sphere uploads all k spheres.
  AppendToSelection(mesh, mSelectedSphereVertices, mSelectedSphereIndices);
  MakeHighlightBuffers(md3dDevice.get(), mSelectedSphereVertices, mSelectedSphereIndices, mSelectedSphereVB,
                       mSelectedSphereIB);
}

void Velmora::AddSelectedSegmentTube(const PickRecord& pick, float halfWidth) {
  const std::optional<math::float3> first = PickedVertexPosition(mModels, pick, 0);
  const std::optional<math::float3> second = PickedVertexPosition(mModels, pick, 1);
  // As with spheres, a record that names nothing still adds a zero-width tube at the origin, so
  // tube k stays the k-th segment record.
  const bool found = first && second;
  GenMesh mesh;
  MakeSegmentTube(first.value_or(math::float3{}), second.value_or(math::float3{}), found ? halfWidth : 0.0f, mesh);
  mTubeIndexCount = static_cast<std::uint32_t>(mesh.indices.size());
  AppendToSelection(mesh, mSelectedTubeVertices, mSelectedTubeIndices);
  MakeHighlightBuffers(md3dDevice.get(), mSelectedTubeVertices, mSelectedTubeIndices, mSelectedTubeVB,
                       mSelectedTubeIB);
}
