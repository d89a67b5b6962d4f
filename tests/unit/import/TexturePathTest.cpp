#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "scene/MeshImport.h"
#include "tests/support/files/TemporaryFolder.h"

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

// A fresh folder holding files at the given relative paths (each its own path as text).
class NamedFiles : public TemporaryFolder {
 public:
  explicit NamedFiles(std::initializer_list<const char*> files) : TemporaryFolder("texture-case") {
    for (const char* file : files) {
      std::filesystem::create_directories((Path() / file).parent_path());
      std::ofstream(Path() / file) << file;
    }
  }
};

TEST(TexturePathFindIgnoringCaseTest, EachPartThatDoesNotExistAsWrittenTakesTheNameOnDisk) {
  const NamedFiles files{"test.png", "Tex/Wall.jpg", "both/WALL.TGA", "both/wall.tga", "both/Wall.Tga"};
  const struct {
    const char* name;
    const char* found;  // relative to the folder
  } cases[] = {
      {"TEST.PNG", "test.png"},
      {"test.png", "test.png"},
      {"TEX\\WALL.JPG", "Tex/Wall.jpg"},
      {".\\tex/wall.JPG", "./Tex/Wall.jpg"},
      {"/tex/wall.jpg", "Tex/Wall.jpg"},          // a leading separator stays below the folder
      {"both/wall.tga", "both/wall.tga"},         // the exact name wins
      {"both/WALL.TGA", "both/WALL.TGA"},
      {"both/wALL.tga", "both/WALL.TGA"},         // else the first match in byte order
      {"none/TEST.PNG", "none/TEST.PNG"},         // nothing matches: kept as written
      {"TEST.PNG.bak", "TEST.PNG.bak"},
      {"TEX/absent.jpg", "Tex/absent.jpg"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindIgnoringCase(files.Path(), c.name), files.Path() / c.found) << c.name;
  }
}

TEST(TexturePathFindIgnoringCaseTest, ModelsFolderOfTheExtensionIsSearchedThatWay) {
  const NamedFiles files{"Models/3ds/test.png"};
  EXPECT_EQ(ImportedTexturePath(files.Path(), "3DS", "TEST.PNG"), files.Path() / "Models/3ds/test.png");
}

}  // namespace
