// The editor's side of the build differences.
#include "scene/BuildDifferences.h"

#include <system_error>

#include "platform/util/LargeArrays.h"
#include "scene/MeshImport.h"

void ReserveElementStarts(GeometryItem& item, std::size_t more) {
  std::vector<std::uint32_t>& starts = item.elementStarts;
  // Makes room to append more element starts, and all three GrowFor arguments are the same new
  // total.
  GrowFor(starts, starts.size() + more, starts.size() + more, starts.size() + more);
}

void RegisterImportedElement(ZuGeometryObject& object, std::uint32_t itemIndex, std::uint32_t position,
                             std::uint32_t count) {
  object.RegisterElementIn(itemIndex, position, count);
}

// The path is not used here: the editor keys textures by extension alone, so every import with one
// extension shares a key.
const std::string& TextureKeyOfImport(const std::string& /*path*/, const std::string& extension) { return extension; }

std::filesystem::path ImportedTextureFile(const std::string& key, const char* textureName) {
  std::error_code error;
  // If the current folder cannot be read, error is set and current is empty, and the texture path
  // is then built from that empty path.
  const std::filesystem::path current = std::filesystem::current_path(error);
  return ImportedTexturePath(current, key, textureName);
}
