/*
 * Compares two imported scenes and names the first place where they differ. SceneDifference checks
 * counts and flags, then each mesh in order through MeshDifference. MeshDifference checks the
 * name, face types and material, then each vertex array by bytes through SameArray, then the
 * faces. The result names what differs, prefixed with the mesh number, and is empty only when
 * nothing differed.
 */
#pragma once
// The first difference between two imported scenes in what the join of
// identical vertices writes and the import reads: the meshes with their names,
// face types and materials, every vertex array bit for bit, every face's indices.
#include <assimp/mesh.h>
#include <assimp/scene.h>

#include <cstring>
#include <string>

namespace import_test {

namespace detail {

// Arrays match when both are absent, or when both are present with identical bytes. Comparing
// bytes treats NaNs with equal bits as equal and tells +0 from -0, unlike ==.
template <class T>
bool SameArray(const T* expected, const T* actual, unsigned count) {
  if ((expected == nullptr) != (actual == nullptr)) return false;
  return expected == nullptr || std::memcmp(expected, actual, sizeof(T) * count) == 0;
}

inline std::string MeshDifference(const aiMesh& expected, const aiMesh& actual) {
  if (std::string(expected.mName.C_Str()) != actual.mName.C_Str()) return "name";
  if (expected.mPrimitiveTypes != actual.mPrimitiveTypes) return "face types";
  if (expected.mMaterialIndex != actual.mMaterialIndex) return "material";
  // Counts are compared before any array, so that n elements can be read from both meshes.
  if (expected.mNumVertices != actual.mNumVertices) {
    return "vertex count " + std::to_string(expected.mNumVertices) + " against " + std::to_string(actual.mNumVertices);
  }
  const unsigned n = expected.mNumVertices;
  if (!SameArray(expected.mVertices, actual.mVertices, n)) return "positions";
  if (!SameArray(expected.mNormals, actual.mNormals, n)) return "normals";
  if (!SameArray(expected.mTangents, actual.mTangents, n)) return "tangents";
  if (!SameArray(expected.mBitangents, actual.mBitangents, n)) return "bitangents";
  // Every slot is checked, so a set present in one mesh and absent in the other is reported.
  for (unsigned set = 0; set < AI_MAX_NUMBER_OF_TEXTURECOORDS; ++set) {
    if (!SameArray(expected.mTextureCoords[set], actual.mTextureCoords[set], n)) {
      return "texture coordinates " + std::to_string(set);
    }
  }
  for (unsigned set = 0; set < AI_MAX_NUMBER_OF_COLOR_SETS; ++set) {
    if (!SameArray(expected.mColors[set], actual.mColors[set], n)) return "colours " + std::to_string(set);
  }
  if (expected.mNumFaces != actual.mNumFaces) return "face count";
  // Faces are paired by position. A differing index count is caught before memcmp reads
  // e.mNumIndices indices from a.
  for (unsigned f = 0; f < expected.mNumFaces; ++f) {
    const aiFace& e = expected.mFaces[f];
    const aiFace& a = actual.mFaces[f];
    if (e.mNumIndices != a.mNumIndices || !SameArray(e.mIndices, a.mIndices, e.mNumIndices)) {
      return "indices of face " + std::to_string(f);
    }
  }
  return {};
}

}  // namespace detail

// Empty when the scenes agree.
inline std::string SceneDifference(const aiScene& expected, const aiScene& actual) {
  // Mesh counts must agree before the loop indexes actual.mMeshes up to expected's count.
  if (expected.mNumMeshes != actual.mNumMeshes) return "mesh count";
  if (expected.mNumMaterials != actual.mNumMaterials) return "material count";
  if (expected.mFlags != actual.mFlags) return "scene flags";
  for (unsigned m = 0; m < expected.mNumMeshes; ++m) {
    // The first differing mesh ends the search, giving for example "mesh 2: normals".
    const std::string difference = detail::MeshDifference(*expected.mMeshes[m], *actual.mMeshes[m]);
    if (!difference.empty()) return "mesh " + std::to_string(m) + ": " + difference;
  }
  return {};
}

}  // namespace import_test
