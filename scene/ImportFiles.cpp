/*
 * Lets the model importer open only regular files, through the files layer. Each opened handle is
 * released into Assimp's default stream, which then owns it.
 */
#include "scene/ImportFiles.h"

#include <assimp/DefaultIOStream.h>

#include <cstring>
#include <string>

#include "platform/files/RegularFile.h"

namespace import {
namespace {

// The importer's stream over a file opened here.
class OpenedStream final : public Assimp::DefaultIOStream {
 public:
  OpenedStream(std::FILE* file, const std::string& name) : DefaultIOStream(file, name) {}
};

}  // namespace

bool RegularFilesOnly::Exists(const char* path) const { return path != nullptr && files::IsRegularFile(path); }

Assimp::IOStream* RegularFilesOnly::Open(const char* path, const char* mode) {
  // Modes containing w, a or + would write, so these are refused before the file is touched.
  if (path == nullptr || mode == nullptr || std::strpbrk(mode, "wa+") != nullptr) return nullptr;
  files::FileHandle file = files::OpenRegularFile(path);
  if (!file) return nullptr;
  return new OpenedStream(file.release(), path);
}

}  // namespace import
