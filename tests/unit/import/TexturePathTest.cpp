#include <gtest/gtest.h>

#include "scene/MeshImport.h"

namespace {

TEST(TexturePathTest, FolderFollowsTheExtensionInAnyLetterCase) {
  const struct {
    const char* extension;
    const char* expected;
  } cases[] = {
      {"3DS", "/work/Models/3ds/wall.jpg"}, {"3ds", "/work/Models/3ds/wall.jpg"},
      {"Dxf", "/work/Models/dxf/wall.jpg"}, {"OBJ", "/work/Models/obj/wall.jpg"},
      {"fbx", "/work/Models/wall.jpg"},     {"", "/work/Models/wall.jpg"},
      {"3ds.gz", "/work/Models/wall.jpg"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ImportedTexturePath("/work", c.extension, "wall.jpg"), std::filesystem::path(c.expected))
        << c.extension;
  }
}

TEST(TexturePathTest, NameIsAppendedAsTheMaterialGivesItWithBackslashesAsSeparators) {
  EXPECT_EQ(ImportedTexturePath("/work", "obj", ".\\tex\\Wall 1.JPG"),
            std::filesystem::path("/work/Models/obj/./tex/Wall 1.JPG"));
  // A name that looks absolute stays below the Models folder.
  EXPECT_EQ(ImportedTexturePath("/work", "fbx", "/etc/wall.jpg").lexically_normal(),
            std::filesystem::path("/work/Models/etc/wall.jpg"));
  EXPECT_EQ(ImportedTexturePath("", "fbx", "wall.jpg"), std::filesystem::path("Models/wall.jpg"));
}

}  // namespace
