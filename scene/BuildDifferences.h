#pragma once
// What the editor and the viewer build do differently inside the scene code
// they share. Each build compiles the shared sources with its own bodies of
// these: the editor's in scene/EditorBuild.cpp, the viewer's in
// viewer_only/ViewerBuild.cpp.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "scene/ZuGeometryObject.h"

// Room for more element starts in the item: the editor records the elements
// each item holds, the viewer does not.
void ReserveElementStarts(GeometryItem& item, std::size_t more);

// Records an imported element of count indices at the index position in the
// object's item (RegisterElementIn in the editor; nothing in the viewer).
void RegisterImportedElement(ZuGeometryObject& object, std::uint32_t itemIndex, std::uint32_t position,
                             std::uint32_t count);

// What the meshes of a model file read from path (of that extension) are given
// to find their textures by: its extension in the editor, which looks under the
// current folder, its path in the viewer, which looks beside the file.
const std::string& TextureKeyOfImport(const std::string& path, const std::string& extension);

// The file of a texture an imported mesh names, by that key.
std::filesystem::path ImportedTextureFile(const std::string& key, const char* textureName);
