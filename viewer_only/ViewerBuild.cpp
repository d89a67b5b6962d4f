// The viewer's side of the build differences: no record of the elements an
// item holds, textures of imported models beside the model file.
#include <algorithm>

#include "scene/BuildDifferences.h"
#include "scene/MeshImport.h"

void ReserveElementStarts(GeometryItem& /*item*/, std::size_t /*more*/) {}

void RegisterImportedElement(ZuGeometryObject& /*object*/, std::uint32_t /*itemIndex*/, std::uint32_t /*position*/,
                             std::uint32_t /*count*/) {}

const std::string& TextureKeyOfImport(const std::string& path, const std::string& /*extension*/) { return path; }

// The model file's folder (up to its last '\\' or '/'; the current one without
// one) and in it the texture name as the material gives it.
std::filesystem::path ImportedTextureFile(const std::string& key, const char* textureName) {
  std::string folder = key.substr(0, key.find_last_of("\\/") + 1);
  std::replace(folder.begin(), folder.end(), '\\', '/');
  return FindIgnoringCase(folder, textureName);
}
