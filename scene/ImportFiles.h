#pragma once
// The files the model importer opens itself (the model, an OBJ's material
// library and the like): regular files only, each opened without waiting, so that
// a pipe or a device named by the user or by a model file fails at once.
#include <assimp/DefaultIOSystem.h>

namespace import {

class RegularFilesOnly final : public Assimp::DefaultIOSystem {
 public:
  bool Exists(const char* path) const override;
  // Reading only; any other mode, or a path that is not a regular file, gives null.
  Assimp::IOStream* Open(const char* path, const char* mode = "rb") override;
};

}  // namespace import
