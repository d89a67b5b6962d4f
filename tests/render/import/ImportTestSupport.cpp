/*
 * Builds Assimp scenes in memory and writes small text and image files for import tests. MakeMesh
 * and the two material makers return heap objects, which MakeScene gathers into a scene whose
 * unique_ptr frees them through aiScene's own destructor. WriteTga builds its bytes in memory and
 * writes them through WriteText, which creates any missing parent folders first.
 */
#include "ImportTestSupport.h"


#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace import_test {

aiMesh* MakeMesh(const std::string& name, const std::vector<aiVector3D>& positions,
                 const std::vector<std::vector<unsigned>>& faces, unsigned primitiveTypes, unsigned materialIndex) {
  auto* mesh = new aiMesh;
  mesh->mName = aiString(name);
  mesh->mNumVertices = static_cast<unsigned>(positions.size());
  // Positions and index lists are allocated with new[] because the aiMesh destructor frees its
  // arrays that way.
  mesh->mVertices = new aiVector3D[positions.size()];
  std::copy(positions.begin(), positions.end(), mesh->mVertices);
  mesh->mNumFaces = static_cast<unsigned>(faces.size());
  // With no faces, mFaces stays null and the loop below does nothing, so the derived primitive
  // type is 0.
  mesh->mFaces = faces.empty() ? nullptr : new aiFace[faces.size()];
  unsigned types = 0;
  for (std::size_t f = 0; f < faces.size(); ++f) {
    aiFace& face = mesh->mFaces[f];
    face.mNumIndices = static_cast<unsigned>(faces[f].size());
    face.mIndices = new unsigned[faces[f].size()];
    std::copy(faces[f].begin(), faces[f].end(), face.mIndices);
    // Each face adds the bit for its size. For example, faces of 3 and 4 indices give TRIANGLE |
    // POLYGON.
    types |= faces[f].size() == 1 ? aiPrimitiveType_POINT
             : faces[f].size() == 2 ? aiPrimitiveType_LINE
             : faces[f].size() == 3 ? aiPrimitiveType_TRIANGLE
                                    : aiPrimitiveType_POLYGON;
  }
  // A nonzero argument replaces the derived types entirely, so tests can give a mesh types that do
  // not match its faces.
  mesh->mPrimitiveTypes = primitiveTypes != 0 ? primitiveTypes : types;
  mesh->mMaterialIndex = materialIndex;
  return mesh;
}

std::unique_ptr<aiScene> MakeScene(std::vector<aiMesh*> meshes, std::vector<aiMaterial*> materials) {
  // The scene always has at least one material, so a mesh with the default material index 0 always
  // refers to a material that exists.
  if (materials.empty()) materials.push_back(new aiMaterial);
  auto scene = std::make_unique<aiScene>();
  scene->mNumMeshes = static_cast<unsigned>(meshes.size());
  scene->mMeshes = new aiMesh*[meshes.size()];
  std::copy(meshes.begin(), meshes.end(), scene->mMeshes);
  scene->mNumMaterials = static_cast<unsigned>(materials.size());
  scene->mMaterials = new aiMaterial*[materials.size()];
  std::copy(materials.begin(), materials.end(), scene->mMaterials);
  return scene;
}

aiMaterial* MaterialWithAmbient(float r, float g, float b) {
  auto* material = new aiMaterial;
  const aiColor3D colour(r, g, b);
  // One aiColor3D is stored under the ambient colour key.
  material->AddProperty(&colour, 1, AI_MATKEY_COLOR_AMBIENT);
  return material;
}

aiMaterial* MaterialWithDiffuseTexture(const std::string& name) {
  auto* material = new aiMaterial;
  const aiString path(name);
  material->AddProperty(&path, AI_MATKEY_TEXTURE_DIFFUSE(0));
  return material;
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  // Binary mode writes the text byte for byte, without newline translation, so binary content such
  // as TGA data survives.
  std::ofstream out(path, std::ios::binary);
  out << text;
  // The stream state is checked only after the write, so a failure to open or to write both throw.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void WriteTga(const std::filesystem::path& path, unsigned width, unsigned height) {
  std::string bytes(18, '\0');
  bytes[2] = 2;  // uncompressed true colour
  // Width and height are stored as 16-bit little-endian values. For example, width 300 gives the
  // bytes 0x2C and 0x01, and any higher bits are dropped.
  bytes[12] = static_cast<char>(width & 0xff);
  bytes[13] = static_cast<char>(width >> 8);
  bytes[14] = static_cast<char>(height & 0xff);
  bytes[15] = static_cast<char>(height >> 8);
  // 32 bits per pixel, matching the four bytes appended for each pixel below.
  bytes[16] = 32;
  bytes[17] = 0x28;  // top-left origin, 8 alpha bits
  // Every one of the width × height pixels gets the same four bytes.
  for (unsigned i = 0; i < width * height; ++i) bytes += std::string("\x20\x40\x80\xff", 4);
  WriteText(path, bytes);
}

}  // namespace import_test
