#pragma once
// The join of identical vertices of the import (Assimp's aiProcess_JoinIdenticalVertices
// step), done here in time linear in the corners with the step's result: the
// same vertices in the same order and the same face indices.
//
// Assimp 5.2's step keeps, for each mesh, a std::unordered_map of the vertices
// kept so far, hashed by position alone and compared with a tolerance (1e-5 on
// the squared difference of position, normal, tangent, bitangent and texture
// coordinate set 0; colours and further sets do not count). A vertex joins the
// first kept vertex of its bucket, newest first, that compares equal; otherwise
// it is kept. All corners at one position fall into one bucket, so a fan of k
// triangles around a vertex costs k squared comparisons there. Here the same
// buckets are looked up through a grid of the compared values, so that only
// vertices that can compare equal are compared.
#include <cstddef>

struct aiMesh;
struct aiScene;

namespace import {


// The step on every mesh of the scene; the meshes keep their vertex arrays,
// compacted, and their faces index the kept vertices. Bones and animation
// meshes are left as they are (the import reads neither).
void JoinIdenticalVertices(aiScene& scene);

// The step on one mesh; returns its vertex count after it.
unsigned JoinIdenticalVertices(aiMesh& mesh);

// The bucket count of Assimp's map of a mesh's vertices: a std::unordered_map
// made with one bucket per vertex, then reserved for as many.
std::size_t BucketCount(unsigned vertices);

}  // namespace import
