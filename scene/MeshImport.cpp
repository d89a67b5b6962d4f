/*
 * Turns Assimp meshes into items of a geometry object. ImportPrimitiveMesh adds an item and
 * appends the mesh's vertices, with y and z swapped and coloured from colour set 0 or the
 * material's ambient colour, and it widens the bounds. ImportFaces then appends the faces that
 * fit, offset by the vertex base. Texture names are looked up under Models, one path part at a
 * time, ignoring letter case.
 */
#include "scene/MeshImport.h"

#include <assimp/material.h>
#include <assimp/mesh.h>

#include <algorithm>
#include <limits>
#include <string>

#include "scene/BuildDifferences.h"
#include "scene/FieldSplitter.h"

MeshColours::MeshColours(const aiMesh& mesh, std::span<aiMaterial* const> materials)
    : mMesh(mesh), mPerVertex(mesh.HasVertexColors(0)) {
  if (mPerVertex) return;
  aiColor4D ambient(0.0f, 0.0f, 0.0f, 0.0f);
  // Without a material, the colour stays (0, 0, 0, 0).
  if (const aiMaterial* material = MeshMaterial(mesh, materials)) {
    aiGetMaterialColor(material, AI_MATKEY_COLOR_AMBIENT, &ambient);
  }
  mMaterialColour = {ambient.r, ambient.g, ambient.b, ambient.a};
}

math::float4 MeshColours::Of(unsigned vertex) const {
  if (!mPerVertex) return mMaterialColour;
  const aiColor4D& c = mMesh.mColors[0][vertex];
  return {c.r, c.g, c.b, c.a};
}

// Swaps y and z: (1, 2, 3) is stored as (1, 3, 2).
math::float3 StoredAxes(float x, float y, float z) { return {x, z, y}; }

const aiMaterial* MeshMaterial(const aiMesh& mesh, std::span<aiMaterial* const> materials) {
  // An out-of-range material index gives null instead of reading past the list.
  return mesh.mMaterialIndex < materials.size() ? materials[mesh.mMaterialIndex] : nullptr;
}

bool FaceFits(const aiFace& face, unsigned indexCount, unsigned vertexCount) {
  // A face needs exactly indexCount corners, so a quad passed with 3 is skipped, not split.
  if (face.mNumIndices != indexCount || face.mIndices == nullptr) return false;
  return std::all_of(face.mIndices, face.mIndices + indexCount, [&](unsigned i) { return i < vertexCount; });
}

unsigned MeshVertexCount(const aiMesh& mesh) { return mesh.mVertices != nullptr ? mesh.mNumVertices : 0; }

bool MeshFits(std::size_t vertexCount, const aiMesh& mesh) {
  // Vertex numbers are stored as 32-bit base-plus-index, so the combined count must fit.
  return vertexCount + MeshVertexCount(mesh) <= std::numeric_limits<std::uint32_t>::max();
}

namespace {

// The entry of the folder named like the name ignoring letter case; empty when none is.
std::string EntryIgnoringCase(const std::filesystem::path& folder, std::string_view name) {
  std::error_code error;
  // An empty folder means the current directory. A listing error ends the search with whatever was
  // found so far.
  std::filesystem::directory_iterator entries(folder.empty() ? std::filesystem::path(".") : folder, error);
  std::string found;
  for (const std::filesystem::directory_iterator end; !error && entries != end; entries.increment(error)) {
    std::string entry = entries->path().filename().string();
    // When several entries match, the smallest by byte comparison wins, so "A.png" is chosen over
    // "a.png" whatever the directory order.
    if (EqualsIgnoreCase(entry, name) && (found.empty() || entry < found)) found = std::move(entry);
  }
  return found;
}

}  // namespace

std::filesystem::path FindIgnoringCase(const std::filesystem::path& folder, std::string_view relativeName) {
  std::filesystem::path path = folder;
  std::size_t begin = 0;
  // Using <= also handles the part after the last separator. Empty parts from doubled or trailing
  // separators are skipped.
  while (begin <= relativeName.size()) {
    std::size_t end = relativeName.find_first_of("\\/", begin);
    if (end == std::string_view::npos) end = relativeName.size();
    const std::string_view part = relativeName.substr(begin, end - begin);
    begin = end + 1;
    if (part.empty()) continue;
    std::error_code error;
    // Parts that exist as written, including dangling links (symlink_status), and . and .. are
    // kept. Other parts take a case-insensitive match, or stay as written when none exists.
    if (part == "." || part == ".." || std::filesystem::exists(std::filesystem::symlink_status(path / part, error))) {
      path /= part;
      continue;
    }
    const std::string match = EntryIgnoringCase(path, part);
    path /= match.empty() ? std::string(part) : match;
  }
  return path;
}

std::filesystem::path ImportedTexturePath(const std::filesystem::path& currentDirectory, std::string_view extension,
                                          std::string_view textureName) {
  // For example, extension "OBJ" searches currentDirectory/Models/obj. Other extensions search
  // Models itself.
  std::filesystem::path folder = currentDirectory / "Models";
  for (const char* known : {"3ds", "dxf", "obj"}) {
    if (EqualsIgnoreCase(extension, known)) folder /= known;
  }
  return FindIgnoringCase(folder, textureName);
}

void ImportFaces(ZuGeometryObject& object, const aiMesh& mesh, unsigned indicesPerFace, std::uint32_t base) {
  if (object.mItems.empty() || mesh.mFaces == nullptr) return;
  // The item was just added, so it is the one that contains the end of the index list.
  const auto item = static_cast<std::uint32_t>(object.mItems.size() - 1);
  ReserveElementStarts(*object.mItems.back(), mesh.mNumFaces);
  for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
    const aiFace& face = mesh.mFaces[f];
    // Faces that do not fit are skipped, so the item can hold fewer elements than mNumFaces.
    if (!FaceFits(face, indicesPerFace, MeshVertexCount(mesh))) continue;
    // The element starts at the index position where its first index is about to go.
    RegisterImportedElement(object, item, static_cast<std::uint32_t>(object.mIndices.size()), indicesPerFace);
    for (unsigned k = 0; k < indicesPerFace; ++k) object.mIndices.push_back(base + face.mIndices[k]);
  }
}

void ImportPrimitiveMesh(ZuGeometryObject& object, std::vector<VertexPC>& vertices, const aiMesh& mesh,
                         std::span<aiMaterial* const> materials, unsigned indicesPerFace, math::float3& boundsMax,
                         math::float3& boundsMin) {
  // A mesh that would overflow adds nothing, not even an empty item.
  if (!MeshFits(vertices.size(), mesh)) return;
  auto item = std::make_unique<GeometryItem>();
  item->firstIndex = static_cast<std::int32_t>(object.mIndices.size());
  item->name.assign(mesh.mName.data, mesh.mName.length);
  object.AddItem(std::move(item));

  const auto base = static_cast<std::uint32_t>(vertices.size());
  const MeshColours colours(mesh, materials);
  const unsigned vertexCount = MeshVertexCount(mesh);
  for (unsigned v = 0; v < vertexCount; ++v) {
    const aiVector3D& p = mesh.mVertices[v];
    const VertexPC vertex{StoredAxes(p.x, p.y, p.z), colours.Of(v)};
    vertices.push_back(vertex);
    WidenBounds(vertex.position, boundsMax, boundsMin);
  }
  ImportFaces(object, mesh, indicesPerFace, base);
}
