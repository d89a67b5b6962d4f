#include "scene/ImportSteps.h"

#include <assimp/Importer.hpp>
#include <assimp/mesh.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <assimp/version.h>

#include <exception>
#include <limits>
#include <memory>
#include <new>
#include <span>
#include <utility>

#include "scene/ImportFiles.h"
#include "scene/ModelImport.h"
#include "scene/VertexJoin.h"

namespace import {
namespace {

void GenerateFaceNormals(aiMesh& mesh) {
  if (mesh.mNormals != nullptr || mesh.mVertices == nullptr || mesh.mFaces == nullptr) return;
  if ((mesh.mPrimitiveTypes & (aiPrimitiveType_TRIANGLE | aiPrimitiveType_POLYGON)) == 0) return;
  mesh.mNormals = new aiVector3D[mesh.mNumVertices];  // the mesh owns it; vertices of no face keep (0, 0, 0)
  const aiVector3D none(std::numeric_limits<float>::quiet_NaN());
  const auto valid = [&](const aiFace& face) {
    if (face.mIndices == nullptr) return face.mNumIndices == 0;
    for (const unsigned index : std::span(face.mIndices, face.mNumIndices)) {
      if (index >= mesh.mNumVertices) return false;
    }
    return true;
  };
  for (const aiFace& face : std::span(mesh.mFaces, mesh.mNumFaces)) {
    if (!valid(face)) continue;  // Assimp would write beyond the array; nothing is written here
    const std::span<const unsigned> corners(face.mIndices, face.mNumIndices);
    aiVector3D normal = none;
    if (corners.size() >= 3) {
      const aiVector3D& first = mesh.mVertices[corners[0]];
      const aiVector3D& second = mesh.mVertices[corners[1]];
      const aiVector3D& last = mesh.mVertices[corners.back()];
      normal = ((second - first) ^ (last - first)).NormalizeSafe();
    }
    for (const unsigned index : corners) mesh.mNormals[index] = normal;
  }
}

// Whether Assimp's tangents would change the mesh: triangles or polygons with
// normals and texture coordinates of set 0, and no tangents yet.
bool TakesTangents(const aiMesh& mesh) {
  return mesh.mTangents == nullptr && mesh.mNormals != nullptr && mesh.mTextureCoords[0] != nullptr &&
         (mesh.mPrimitiveTypes & (aiPrimitiveType_TRIANGLE | aiPrimitiveType_POLYGON)) != 0;
}

}  // namespace

bool StepsMatchAssimp() { return aiGetVersionMajor() == 5 && aiGetVersionMinor() == 2; }

void GenerateFaceNormals(aiScene& scene) {
  for (unsigned m = 0; scene.mMeshes != nullptr && m < scene.mNumMeshes; ++m) {
    if (scene.mMeshes[m] != nullptr) GenerateFaceNormals(*scene.mMeshes[m]);
  }
}

namespace {

// Null for a file Assimp could not read; Assimp keeps what stopped it, and
// running out of memory is no unreadable file.
std::unique_ptr<aiScene> NoScene(const Assimp::Importer& importer) {
  if (const std::exception_ptr& stopped = importer.GetException()) {
    try {
      std::rethrow_exception(stopped);
    } catch (const std::bad_alloc&) {
      throw;
    } catch (...) {
    }
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<aiScene> ReadModelScene(const std::string& path) {
  Assimp::Importer importer;
  importer.SetIOHandler(new RegularFilesOnly);  // the importer owns it
  if (!StepsMatchAssimp()) {
    if (importer.ReadFile(path, ModelImportFlags) == nullptr) return NoScene(importer);
    return std::unique_ptr<aiScene>(importer.GetOrphanedScene());
  }
  const aiScene* read = importer.ReadFile(path, ModelReadFlags);
  if (read == nullptr) return NoScene(importer);
  if ((read->mFlags & AI_SCENE_FLAGS_NON_VERBOSE_FORMAT) != 0) {
    // Assimp's normals refuse such a scene: the reading fails as Assimp's would.
    if (importer.ApplyPostProcessing(aiProcess_GenNormals) == nullptr) return NoScene(importer);
  } else {
    GenerateFaceNormals(*const_cast<aiScene*>(read));  // the importer's own scene, as its steps change it
  }
  bool tangents = false;
  for (unsigned m = 0; read->mMeshes != nullptr && m < read->mNumMeshes; ++m) {
    tangents = tangents || (read->mMeshes[m] != nullptr && TakesTangents(*read->mMeshes[m]));
  }
  if (tangents && importer.ApplyPostProcessing(aiProcess_CalcTangentSpace) == nullptr) return NoScene(importer);
  std::unique_ptr<aiScene> scene(importer.GetOrphanedScene());
  JoinIdenticalVertices(*scene);
  return scene;
}

}  // namespace import
