#pragma once
// Helpers the kinds share when they turn an Assimp mesh into one item.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "platform/math/Vector.h"
#include "scene/Vertex.h"
#include "scene/ZuGeometryObject.h"

struct aiFace;
struct aiMesh;
struct aiMaterial;

// The colours of a mesh's vertices: its colour set 0 when it has one, else the
// ambient colour of its material, else (0, 0, 0, 0).
class MeshColours {
 public:
  MeshColours(const aiMesh& mesh, std::span<aiMaterial* const> materials);
  math::float4 Of(unsigned vertex) const;

 private:
  const aiMesh& mMesh;
  bool mPerVertex;
  math::float4 mMaterialColour;
};

// Position or normal of the file (x, y, z) in stored axes (x, z, y).
math::float3 StoredAxes(float x, float y, float z);

// The mesh's material, or null when its index lies outside the list.
const aiMaterial* MeshMaterial(const aiMesh& mesh, std::span<aiMaterial* const> materials);

// A face is imported when it has the kind's index count and refers only to
// vertices of its mesh.
bool FaceFits(const aiFace& face, unsigned indexCount, unsigned vertexCount);

// The mesh's vertex count; 0 when it has no position array.
unsigned MeshVertexCount(const aiMesh& mesh);

// True when the object's vertex numbers still fit 32 bits after the mesh.
bool MeshFits(std::size_t vertexCount, const aiMesh& mesh);

// The folder followed by the relative name (backslashes read as separators, a
// leading separator ignored). Model files name their textures as Windows would
// find them: each folder and the file name of the relative name that does not
// exist as written takes the name of an entry that matches it ignoring letter
// case (the first in byte order when several do); one that matches nothing
// stays as written.
std::filesystem::path FindIgnoringCase(const std::filesystem::path& folder, std::string_view relativeName);

// Where the texture of a mesh read from a file of this extension is looked for:
// <current directory>/Models/, then "3ds/", "dxf/" or "obj/" for those extensions
// (any letter case), then the name as the material gives it, found as
// FindIgnoringCase does.
std::filesystem::path ImportedTexturePath(const std::filesystem::path& currentDirectory, std::string_view extension,
                                          std::string_view textureName);

// Lines and points: a new item named after the mesh, its vertices appended in
// stored axes with their colours, the bounds widened by them, and one element of
// indicesPerFace indices (base + face index) per face that fits.
void ImportPrimitiveMesh(ZuGeometryObject& object, std::vector<VertexPC>& vertices, const aiMesh& mesh,
                         std::span<aiMaterial* const> materials, unsigned indicesPerFace, math::float3& boundsMax,
                         math::float3& boundsMin);

// Appends the indices of every fitting face, each face one element of the
// object's last item (registered there in the editor build).
void ImportFaces(ZuGeometryObject& object, const aiMesh& mesh, unsigned indicesPerFace, std::uint32_t base);
