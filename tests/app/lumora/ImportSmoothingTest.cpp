// Textures found beside the imported model file, and smoothing over whole
// triangles objects.
#include <cmath>
#include <filesystem>
#include <fstream>

#include "LumoraFixture.h"
#include "Others/MenuCommands.h"
#include "scene/GeometryKind.h"

namespace lumora_test {
namespace {

// A 2 x 2 binary PPM.
std::string TinyTexture() { return std::string("P6\n2 2\n255\n") + std::string(12, '\x7f'); }

// Builds an OBJ with a single triangle that has texture coordinates and uses material "mat" from
// the given mtllib.
std::string TexturedObj(const std::string& material) {
  return "mtllib " + material + "\nv 0 0 0\nv 10 0 0\nv 10 10 0\nvt 0 0\nvt 1 0\nvt 1 1\nusemtl mat\n"
         "f 1/1 2/2 3/3\n";
}

// A white diffuse material whose map_Kd names the texture exactly as given, including any folder
// or backslashes.
std::string Material(const std::string& texture) { return "newmtl mat\nKd 1 1 1\nmap_Kd " + texture + "\n"; }

// Returns the model's first object of the given kind, or null if there is none.
const ZuGeometryObject* ObjectOfKind(const Model& model, std::uint32_t kind) {
  for (const ZuGeometryObject* object : model.Objects()) {
    if (object->Kind() == kind) return object;
  }
  return nullptr;
}

struct TextureCase {
  const char* what;
  const char* textureName;   // as the material names it
  // The path uses forward slashes even where textureName uses backslashes.
  const char* texturePlace;  // where the test puts the file, from the model folder; empty: nowhere
  bool loads;
};

class LumoraImportSmoothingTextures : public LumoraApp, public ::testing::WithParamInterface<TextureCase> {};

TEST_P(LumoraImportSmoothingTextures, AreLookedForInTheModelFilesFolder) {
  const TextureCase& c = GetParam();
  StartUpWith("");
  WriteFile("model/m.mtl", Material(c.textureName));
  // An empty texturePlace writes no file, which gives the missing-texture case.
  if (*c.texturePlace != '\0') WriteFile(std::string("model/") + c.texturePlace, TinyTexture());
  // Under the run folder's own "Models" folder the texture would not count.
  const std::string path = WriteFile("model/pit.obj", TexturedObj("m.mtl"));
  ASSERT_TRUE(app->Open(path)) << c.what;
  const ZuGeometryObject* triangles = ObjectOfKind(*app->Models().back(), KindTriangles);
  ASSERT_NE(triangles, nullptr);
  ASSERT_EQ(triangles->Items().size(), 1u);
  const GeometryItem& item = *triangles->Items().front();
  // textured is set whenever the material names a texture. texture is non-null only when the file
  // was found and loaded.
  EXPECT_TRUE(item.textured) << c.what;
  EXPECT_EQ(item.texture != nullptr, c.loads) << c.what;
}

// Backslash names, including ".\\t.ppm", must resolve to the same files that the test writes with
// forward slashes under the model folder.
INSTANTIATE_TEST_SUITE_P(Cases, LumoraImportSmoothingTextures,
                         ::testing::Values(TextureCase{"a bare name beside the model", "t.ppm", "t.ppm", true},
                                           TextureCase{"a name with its own folder", "tex/t.ppm", "tex/t.ppm", true},
                                           TextureCase{"a missing file", "none.ppm", "", false},
                                           TextureCase{"a Windows name in the model's folder", ".\\t.ppm", "t.ppm", true},
                                           TextureCase{"a Windows name in a folder", "tex\\t.ppm", "tex/t.ppm", true}),
                         [](const ::testing::TestParamInfo<TextureCase>& param) {
                           // The cases are named by index, because their descriptions contain
                           // spaces.
                           return "Case" + std::to_string(param.index);
                         });

using LumoraImportSmoothing = LumoraApp;

TEST_F(LumoraImportSmoothing, ModelOpenedByABareNameFindsItsTextureInTheCurrentDirectory) {
  StartUpWith("");
  WriteFile("model/m.mtl", Material("t.ppm"));
  WriteFile("model/t.ppm", TinyTexture());
  const std::filesystem::path modelFolder = std::filesystem::path(WriteFile("model/pit.obj", TexturedObj("m.mtl")))
                                                .parent_path();
  const std::filesystem::path previous = std::filesystem::current_path();
  // The model folder becomes the current directory, so "pit.obj" and its texture are found through
  // a relative path. The old directory is restored before any assert can end the test.
  std::filesystem::current_path(modelFolder);
  const bool opened = app->Open("pit.obj");
  std::filesystem::current_path(previous);
  ASSERT_TRUE(opened);
  const ZuGeometryObject* triangles = ObjectOfKind(*app->Models().back(), KindTriangles);
  ASSERT_NE(triangles, nullptr);
  ASSERT_EQ(triangles->Items().size(), 1u);
  EXPECT_TRUE(triangles->Items().front()->textured);
  EXPECT_NE(triangles->Items().front()->texture, nullptr);
}

// Two items whose triangles meet along the edge (0,0,0)-(0,10,0) of the file, at a right angle.
std::string TwoItems(const std::string& first, const std::string& second) {
  // The first triangle lies in the file's z = 0 plane and the second in its x = 0 plane, so their
  // unit normals are perpendicular.
  return TrianglesRecord(first, {"0,0,0,10,0,0,0,10,0"}, 255) + TrianglesRecord(second, {"0,0,0,0,10,0,0,0,10"}, 255);
}

class LumoraImportSmoothingNormals : public LumoraApp {
 protected:
  ZuGeometryObject* Open(const std::string& content) {
    StartUpWith(WriteFile("pit.KVX", content));
    // const_cast lets the tests change item visibility. The result is null if the file made no
    // triangles object.
    return const_cast<ZuGeometryObject*>(ObjectOfKind(*app->Models().back(), KindTriangles));
  }
  // The normals of the vertices at the stored position.
  static std::vector<math::float3> NormalsAt(const ZuGeometryObject& object, math::float3 position) {
    std::vector<math::float3> normals;
    for (const VertexPNCT& v : object.VerticesPNCT()) {
      if (v.position.x == position.x && v.position.y == position.y && v.position.z == position.z) {
        normals.push_back(v.normal);
      }
    }
    return normals;
  }
  static void ExpectOneMean(const std::vector<math::float3>& normals) {
    ASSERT_EQ(normals.size(), 2u);
    for (const math::float3& n : normals) {
      EXPECT_NEAR(n.x, normals[0].x, 1e-6f);
      EXPECT_NEAR(n.y, normals[0].y, 1e-6f);
      EXPECT_NEAR(n.z, normals[0].z, 1e-6f);
    }
    // The mean is not normalised: (1,0,0) and (0,1,0) average to (0.5,0.5,0).
    EXPECT_NEAR(std::fabs(normals[0].x), 0.5f, 1e-5f);  // the mean of two perpendicular unit normals
  }
};

TEST_F(LumoraImportSmoothingNormals, SharedPositionsOfTwoItemsGetOneMeanAndSwitchingOffRestoresThem) {
  ZuGeometryObject* object = Open(TwoItems("North", "South"));
  ASSERT_NE(object, nullptr);
  // The flat normals are kept so that switching smoothing off can be checked to restore them
  // exactly, bit for bit.
  const std::vector<math::float3> flat = NormalsAt(*object, {0.0f, 0.0f, 0.0f});
  SendCommand(*app, cmd::Smoothing);
  ASSERT_TRUE(object->IsSmoothed());
  ExpectOneMean(NormalsAt(*object, {0.0f, 0.0f, 0.0f}));
  ExpectOneMean(NormalsAt(*object, {0.0f, 0.0f, 10.0f}));  // file (0, 10, 0)
  SendCommand(*app, cmd::Smoothing);
  const std::vector<math::float3> back = NormalsAt(*object, {0.0f, 0.0f, 0.0f});
  ASSERT_EQ(back.size(), flat.size());
  for (std::size_t i = 0; i < flat.size(); ++i) {
    EXPECT_EQ(back[i].x, flat[i].x);
    EXPECT_EQ(back[i].y, flat[i].y);
    EXPECT_EQ(back[i].z, flat[i].z);
  }
}

TEST_F(LumoraImportSmoothingNormals, HiddenAndBarrasItemsAreSmoothedWithTheObject) {
  ZuGeometryObject* object = Open(TwoItems("Barras", "Hidden"));
  ASSERT_NE(object, nullptr);
  // Only "Barras" is visible: nothing qualifies.
  object->Items()[1]->visible = false;
  SendCommand(*app, cmd::Smoothing);
  EXPECT_FALSE(object->IsSmoothed());
  // Once the other item is shown, the next command smooths the whole object, "Barras" included.
  object->Items()[1]->visible = true;
  // Now "Barras" is hidden and the other item is visible, yet smoothing covers every item, the
  // hidden "Barras" included.
  object->Items()[0]->visible = false;
  SendCommand(*app, cmd::Smoothing);
  ASSERT_TRUE(object->IsSmoothed());
  ExpectOneMean(NormalsAt(*object, {0.0f, 0.0f, 0.0f}));
}

TEST_F(LumoraImportSmoothingNormals, PitsSmoothingLeavesUpFacingVerticesOutOfTheMean) {
  // A floor facing up and a wall meeting it along an edge.
  ZuGeometryObject* object = Open(TrianglesRecord("Floor", {"0,0,0,0,10,0,10,0,0"}, 255) +
                                  TrianglesRecord("Wall", {"0,0,0,0,0,10,0,10,0"}, 255) +
                                  TrianglesRecord("Slope", {"0,0,0,-10,0,10,0,10,0"}, 255));
  ASSERT_NE(object, nullptr);
  const std::vector<math::float3> flat = NormalsAt(*object, {0.0f, 0.0f, 0.0f});
  ASSERT_EQ(flat.size(), 3u);
  // The floor's triangle comes first and its file z-up normal is stored as +y.
  ASSERT_EQ(flat[0], (math::float3{0.0f, 1.0f, 0.0f}));

  SendCommand(*app, cmd::PitsSmoothing);
  ASSERT_TRUE(object->IsSmoothed());
  EXPECT_EQ(app->mSmoothingMode, SmoothingMode::PitsSmoothing);
  const std::vector<math::float3> pits = NormalsAt(*object, {0.0f, 0.0f, 0.0f});
  ASSERT_EQ(pits.size(), 3u);
  // The floor keeps its own normal; the wall and the slope share their mean.
  EXPECT_EQ(pits[0], flat[0]);
  EXPECT_EQ(pits[1], pits[2]);
  EXPECT_NE(pits[1], flat[1]);
}

TEST_F(LumoraImportSmoothingNormals, NewTurnsSmoothingOffForTheFilesItOpens) {
  ZuGeometryObject* object = Open(TwoItems("North", "South"));
  ASSERT_NE(object, nullptr);
  SendCommand(*app, cmd::Smoothing);
  ASSERT_EQ(app->mSmoothingMode, SmoothingMode::Smoothing);
  ASSERT_TRUE(object->IsSmoothed());

  // New opens a second file and resets the smoothing mode to None, so the object it loads is not
  // smoothed.
  ASSERT_TRUE(app->New(WriteFile("again.KVX", TwoItems("North", "South"))));
  EXPECT_EQ(app->mSmoothingMode, SmoothingMode::None);
  ZuGeometryObject* reopened = const_cast<ZuGeometryObject*>(ObjectOfKind(*app->Models().back(), KindTriangles));
  ASSERT_NE(reopened, nullptr);
  EXPECT_FALSE(reopened->IsSmoothed());
}

}  // namespace
}  // namespace lumora_test
