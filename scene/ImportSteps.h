#pragma once
// The post-processing of an import, ModelImportFlags, with Assimp 5.2's result:
// Assimp reads the file and runs its steps but three, which run after it in
// Assimp's order: the face normals (aiProcess_GenNormals) and the join of
// identical vertices (aiProcess_JoinIdenticalVertices) here, and the tangents
// (aiProcess_CalcTangentSpace) through Assimp where a mesh has the texture
// coordinates it needs. Assimp's own normals and tangents share a spatial sort
// of every mesh's vertices, which only the tangents use; its join costs the
// square of the corners at one position.
#include <memory>
#include <string>

struct aiScene;

namespace import {

// Whether the Assimp release in use runs the steps as this reproduces them
// (5.2); with another, Assimp runs them all.
bool StepsMatchAssimp();

// Assimp's face normals on every mesh of triangles or polygons that has none:
// each face's normal, of its first, second and last corner, on every vertex of
// the face (the last face a vertex is in wins); faces of fewer corners give
// theirs no number. The scene must hold its vertices one per corner (not
// joined), as Assimp asks.
void GenerateFaceNormals(aiScene& scene);

// Reads the file with Assimp and runs the steps of ModelImportFlags: the scene
// the import turns into a model. Null when Assimp gave none or a step failed;
// std::bad_alloc when that was for want of memory.
// Files are opened as import::RegularFilesOnly opens them.
std::unique_ptr<aiScene> ReadModelScene(const std::string& path);

}  // namespace import
