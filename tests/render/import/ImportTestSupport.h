#pragma once
// Scenes built in memory the way Assimp hands them over, files written for a
// test, and a guard that changes the current directory for one test.
#include <assimp/material.h>
#include <assimp/mesh.h>
#include <assimp/scene.h>

#include <cfloat>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Vector.h"
#include "tests/support/files/TemporaryFolder.h"

namespace import_test {

// A mesh of the given positions and faces; its primitive types are derived from
// the faces unless given.
aiMesh* MakeMesh(const std::string& name, const std::vector<aiVector3D>& positions,
                 const std::vector<std::vector<unsigned>>& faces, unsigned primitiveTypes = 0,
                 unsigned materialIndex = 0);

// A scene that owns the meshes and materials (at least one empty material).
std::unique_ptr<aiScene> MakeScene(std::vector<aiMesh*> meshes, std::vector<aiMaterial*> materials = {});

aiMaterial* MaterialWithAmbient(float r, float g, float b);
aiMaterial* MaterialWithDiffuseTexture(const std::string& name);

void WriteText(const std::filesystem::path& path, const std::string& text);
// A small uncompressed TGA of one colour.
void WriteTga(const std::filesystem::path& path, unsigned width, unsigned height);

// A fresh folder under the system's temporary folder, removed at the end, and one
// made current for a while.
using TempFolder = ::TemporaryFolder;
using CurrentDirectory = ::CurrentFolder;

inline constexpr math::float3 EmptyMax{-FLT_MAX, -FLT_MAX, -FLT_MAX};
inline constexpr math::float3 EmptyMin{FLT_MAX, FLT_MAX, FLT_MAX};

}  // namespace import_test
