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
// What Assimp runs of them as it reads the file: all but the last three in its
// order, face normals, tangents and the join of identical vertices, which run
// after the reading (import::ReadModelScene).
inline constexpr unsigned ModelReadFlags =
    ModelImportFlags &
    ~unsigned{aiProcess_GenNormals | aiProcess_CalcTangentSpace | aiProcess_JoinIdenticalVertices};

// Reads the file with the steps of ModelImportFlags and hands the scene to
// Model::ImportScene with the extension (the text after the first dot of the
// file name). False, with the model untouched, when Assimp gave no scene;
// std::bad_alloc when that was for want of memory.
[[nodiscard]] bool ImportModelFile(Model& model, const std::string& path, const std::string& extension,
                                   math::float3& sceneMax, math::float3& sceneMin, gpu::Device& device);
