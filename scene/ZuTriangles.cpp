/*
 * Implements the triangle kind on mVertices, three position-normal-colour-texture vertices per
 * added triangle, plus a second normal per vertex in mNormalBackup once mSmoothed is set.
 * Triangles come from AddTriangle or AddFlatTriangle, optionally followed by SetLastTriangleUVs,
 * or from ImportMesh, which appends each mesh vertex once and leaves the faces to ImportFaces.
 * BeginSmoothing must come first; SetSmoothedNormal and KeepNormal then edit both normal sets,
 * SwapNormals exchanges them, and DiscardSmoothing or Clear ends smoothing. CreateBuffers uploads
 * the vertices and Draw issues a triangle list.
 */
#include "scene/ZuTriangles.h"

#include <assimp/material.h>
#include <assimp/mesh.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <utility>

#include "scene/BuildDifferences.h"
#include "scene/FaceNormal.h"
#include "scene/MeshImport.h"

ZuTriangles::ZuTriangles() : ZuGeometryObject(KindTriangles) {}
ZuTriangles::~ZuTriangles() = default;

VertexArrayResult<VertexPNCT> ZuTriangles::VerticesPNCT() const { return mVertices; }
bool ZuTriangles::IsSmoothed() const { return mSmoothed; }
void ZuTriangles::SetVerticesPNCT(const std::vector<VertexPNCT>& vertices) { mVertices = vertices; }

void ZuTriangles::AddTriangle(math::float3 first, math::float3 second, math::float3 third, math::float4 colour,
                              bool boundsFixed, math::float3& boundsMax, math::float3& boundsMin) {
  // All three corners get the same face normal, so a new triangle shades flat until smoothing
  // changes its normals.
  AddFlatTriangle(first, second, third, FaceNormal(first, second, third), colour, boundsFixed, boundsMax, boundsMin);
}

void ZuTriangles::AddFlatTriangle(math::float3 first, math::float3 second, math::float3 third, math::float3 normal,
                                  math::float4 colour, bool boundsFixed, math::float3& boundsMax,
                                  math::float3& boundsMin) {
  // The texture coordinate is left empty-braced; SetLastTriangleUVs can set it afterwards.
  const std::array<VertexPNCT, 3> corners{{
      {first, normal, colour, {}},
      {second, normal, colour, {}},
      {third, normal, colour, {}},
  }};
  AppendElement<VertexPNCT>(mVertices, corners, boundsFixed, boundsMax, boundsMin);
}

void ZuTriangles::SetLastTriangleUVs(math::float2 first, math::float2 second, math::float2 third) {
  const std::size_t n = mVertices.size();
  // Only the three most recent vertices are written, so this must follow the triangle it belongs
  // to. With six vertices it writes 3, 4 and 5; with fewer than three it does nothing.
  if (n < 3) return;
  mVertices[n - 3].texCoord = first;
  mVertices[n - 2].texCoord = second;
  mVertices[n - 1].texCoord = third;
}

gpu::HResult ZuTriangles::CreateBuffers(gpu::Device& device) {
  return BuildBuffers(device, mVertices.data(), mVertices.size(), sizeof(VertexPNCT), TriangleChunkPlan);
}

void ZuTriangles::Draw(gpu::Context& context, bool transparentPass) {
  // Unlike the point and surface kinds, which pass false here, triangles pass true.
  DrawChunks(context, transparentPass, gpu::Topology::TriangleList, sizeof(VertexPNCT), true);
}

void ZuTriangles::Clear() {
  mVertices.clear();
  mVertices.shrink_to_fit();
  // Smoothing state is reset with the vertices, so a refilled object starts unsmoothed with no
  // stale backup.
  mSmoothed = false;
  mNormalBackup.clear();
  mNormalBackup.shrink_to_fit();
  ZuGeometryObject::Clear();
}

// The normal backup of a triangles object: taken once when smoothing begins,
// exchanged with the shown normals by every later swap.
void ZuTriangles::BeginSmoothing() {
  // A second call keeps the first backup, which still holds the normals from before smoothing.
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
  // If the vertices changed count after BeginSmoothing, only the first min of the two sizes are
  // restored; any extra vertices keep their current normals.
  const std::size_t count = std::min(mVertices.size(), mNormalBackup.size());
  for (std::size_t v = 0; v < count; ++v) mVertices[v].normal = mNormalBackup[v];
  // Assigning an empty vector also releases the backup's storage.
  mNormalBackup = {};
  mSmoothed = false;
}

void ZuTriangles::KeepNormal(std::uint32_t vertex) {
  // With both sets equal for this vertex, every later SwapNormals leaves its shown normal
  // unchanged.
  if (vertex < mVertices.size() && vertex < mNormalBackup.size()) mNormalBackup[vertex] = mVertices[vertex].normal;
}

void ZuTriangles::SetSmoothedNormal(std::uint32_t vertex, math::float3 normal) {
  // Ignores out-of-range vertices, and any vertex at all before BeginSmoothing, since the backup
  // is empty then.
  if (vertex >= mVertices.size() || vertex >= mNormalBackup.size()) return;
  // The old normal goes to the backup. If vertex 4 showed flat normal f and gets smoothed normal
  // s, it shows s with f backed up, and one SwapNormals shows f again.
  mNormalBackup[vertex] = mVertices[vertex].normal;
  mVertices[vertex].normal = normal;
}

void ZuTriangles::SwapNormals() {
  // Does not check mSmoothed; with an empty backup the loop runs zero times.
  const std::size_t count = std::min(mVertices.size(), mNormalBackup.size());
  for (std::size_t v = 0; v < count; ++v) std::swap(mVertices[v].normal, mNormalBackup[v]);
}

// Triangle meshes of an imported scene: vertices with normals and texture
// coordinates, the material's diffuse texture, three indices per triangle.
namespace {

// The first diffuse texture the material names, when the mesh has texture
// coordinates to show it with.
bool FindDiffuseTexture(const aiMesh& mesh, std::span<aiMaterial* const> materials, aiString& name) {
  // Without a first texture-coordinate set the texture could not be mapped, so none is looked up.
  if (!mesh.HasTextureCoords(0)) return false;
  const aiMaterial* material = MeshMaterial(mesh, materials);
  if (material == nullptr || aiGetMaterialTextureCount(material, aiTextureType_DIFFUSE) == 0) return false;
  return aiGetMaterialTexture(material, aiTextureType_DIFFUSE, 0, &name) == aiReturn_SUCCESS;
}

}  // namespace

void ZuTriangles::ImportMesh(const aiMesh& mesh, std::span<aiMaterial* const> materials,
                             const std::string& extension, math::float3& boundsMax, math::float3& boundsMin,
                             gpu::Device& device) {
  const unsigned vertexCount = MeshVertexCount(mesh);
  // A mesh that does not fit returns before anything is appended, so no item and no vertices are
  // added.
  if (!MeshFits(mVertices.size(), mesh)) return;
  auto item = std::make_unique<GeometryItem>();
  // The item starts at the current index count, before ImportFaces appends this mesh's indices.
  item->firstIndex = static_cast<std::int32_t>(mIndices.size());
  item->name.assign(mesh.mName.data, mesh.mName.length);

  // The vertex count before appending, passed to ImportFaces. If the object already held 30
  // vertices, mesh vertex 0 lands at 30.
  const auto base = static_cast<std::uint32_t>(mVertices.size());
  const MeshColours colours(mesh, materials);
  const bool hasNormals = mesh.HasNormals();
  const bool hasTexCoords = mesh.HasTextureCoords(0);
  for (unsigned v = 0; v < vertexCount; ++v) {
    VertexPNCT vertex;
    const aiVector3D& p = mesh.mVertices[v];
    // Positions and normals both go through StoredAxes, so they keep the same axis convention.
    vertex.position = StoredAxes(p.x, p.y, p.z);
    if (hasNormals) {
      const aiVector3D& n = mesh.mNormals[v];
      vertex.normal = StoredAxes(n.x, n.y, n.z);
    }
    vertex.colour = colours.Of(v);
    if (hasTexCoords) vertex.texCoord = {mesh.mTextureCoords[0][v].x, mesh.mTextureCoords[0][v].y};
    mVertices.push_back(vertex);
    // The bounds widen for every imported vertex; there is no boundsFixed here.
    WidenBounds(vertex.position, boundsMax, boundsMin);
  }

  aiString textureName;
  // An empty mesh never gets a texture.
  if (vertexCount > 0 && FindDiffuseTexture(mesh, materials, textureName)) {
    // "extension" is the key TextureKeyOfImport gave.
    const std::filesystem::path path = ImportedTextureFile(extension, textureName.C_Str());
    // A texture that does not load leaves the item textured without a view.
    gpu::IgnoreResult(device.CreateShaderResourceViewFromFile(path.string(), item->texture));
    item->textured = true;
  }

  AddItem(std::move(item));
  ImportFaces(*this, mesh, 3, base);
}
