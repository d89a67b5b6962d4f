#pragma once
// Reading a model file (DXF, 3DS, OBJ and whatever else Assimp reads) into a model.
#include <assimp/postprocess.h>

#include <string>

#include "platform/gpu/Device.h"
#include "platform/math/Vector.h"
#include "scene/Model.h"

// The post-processing of every import: tangent space, joined identical vertices,
// left-handed, triangulated, generated normals, pre-transformed vertices, meshes
// sorted by primitive type, degenerates found, instances found, meshes optimised,
// UVs flipped.
inline constexpr unsigned ModelImportFlags = 0xB1812F;
// What Assimp runs of them when it reads the file: all but the join of identical
// vertices, the last of them in Assimp's order, which runs after the reading
// (import::JoinIdenticalVertices) with Assimp's result, where the release of
// Assimp is one whose join it reproduces.
inline constexpr unsigned ModelReadFlags = ModelImportFlags & ~unsigned{aiProcess_JoinIdenticalVertices};

// Reads the file with Assimp's steps of ModelImportFlags and hands the scene to
// Model::ImportScene with the extension (the text after the first dot of the
// file name). False, with the model untouched, when Assimp gave no scene.
bool ImportModelFile(Model& model, const std::string& path, const std::string& extension, math::float3& sceneMax,
                     math::float3& sceneMin, gpu::Device& device);
