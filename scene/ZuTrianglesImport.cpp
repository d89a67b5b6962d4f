// Triangle meshes of an imported scene: vertices with normals and texture
// coordinates, the material's diffuse texture, three indices per triangle.
#include <assimp/material.h>
#include <assimp/mesh.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "scene/MeshImport.h"
#include "scene/ZuTriangles.h"

namespace {

// The first diffuse texture the material names, when the mesh has texture
// coordinates to show it with.
bool FindDiffuseTexture(const aiMesh& mesh, std::span<aiMaterial* const> materials, aiString& name) {
  if (!mesh.HasTextureCoords(0)) return false;
  const aiMaterial* material = MeshMaterial(mesh, materials);
  if (material == nullptr || aiGetMaterialTextureCount(material, aiTextureType_DIFFUSE) == 0) return false;
  return aiGetMaterialTexture(material, aiTextureType_DIFFUSE, 0, &name) == aiReturn_SUCCESS;
}

#ifdef VIEWER_ONLY_BUILD
// The model file's folder (up to its last '\\' or '/'; the current one without
// one) and in it the texture name as the material gives it.
std::filesystem::path TexturePathBesideModel(const std::string& modelPath, const char* textureName) {
  std::string folder = modelPath.substr(0, modelPath.find_last_of("\\/") + 1);
  std::replace(folder.begin(), folder.end(), '\\', '/');
  return FindIgnoringCase(folder, textureName);
}
#endif

}  // namespace

void ZuTriangles::ImportMesh(const aiMesh& mesh, std::span<aiMaterial* const> materials,
                             const std::string& extension, math::float3& boundsMax, math::float3& boundsMin,
                             gpu::Device& device) {
  const unsigned vertexCount = MeshVertexCount(mesh);
  if (!MeshFits(mVertices.size(), mesh)) return;
  auto item = std::make_unique<GeometryItem>();
  item->firstIndex = static_cast<std::int32_t>(mIndices.size());
  item->name.assign(mesh.mName.data, mesh.mName.length);

  const auto base = static_cast<std::uint32_t>(mVertices.size());
  const MeshColours colours(mesh, materials);
  const bool hasNormals = mesh.HasNormals();
  const bool hasTexCoords = mesh.HasTextureCoords(0);
  for (unsigned v = 0; v < vertexCount; ++v) {
    VertexPNCT vertex;
    const aiVector3D& p = mesh.mVertices[v];
    vertex.position = StoredAxes(p.x, p.y, p.z);
    if (hasNormals) {
      const aiVector3D& n = mesh.mNormals[v];
      vertex.normal = StoredAxes(n.x, n.y, n.z);
    }
    vertex.colour = colours.Of(v);
    if (hasTexCoords) vertex.texCoord = {mesh.mTextureCoords[0][v].x, mesh.mTextureCoords[0][v].y};
    mVertices.push_back(vertex);
    WidenBounds(vertex.position, boundsMax, boundsMin);
  }

  aiString textureName;
  if (vertexCount > 0 && FindDiffuseTexture(mesh, materials, textureName)) {
#ifdef VIEWER_ONLY_BUILD
    // Here "extension" carries the model file's path.
    const std::filesystem::path path = TexturePathBesideModel(extension, textureName.C_Str());
    // A texture that does not load leaves the item textured without a view.
    gpu::IgnoreResult(device.CreateShaderResourceViewFromFile(path.string(), item->texture));
#else
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    const std::filesystem::path path = ImportedTexturePath(current, extension, textureName.C_Str());
    // A texture that does not load leaves the item textured without a view.
    gpu::IgnoreResult(device.CreateShaderResourceViewFromFile(path.string(), item->texture));
#endif
    item->textured = true;
  }

  AddItem(std::move(item));
  ImportFaces(*this, mesh, 3, base);
}
