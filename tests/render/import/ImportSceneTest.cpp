// Model::ImportScene on scenes built in memory, as Assimp hands them over.
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>

#include "ImportTestSupport.h"
#include "scene/Model.h"
#include "scene/ZuLines.h"
#include "scene/ZuPoints.h"
#include "scene/ZuTriangles.h"
#include "tests/support/gpu/HeadlessFixture.h"

namespace import_test {
namespace {

using math::float3;
using math::float4;
using Faces = std::vector<std::vector<unsigned>>;

// The extension defaults to "obj". It decides the texture folder in the texture tests below.
class ImportSceneTest : public gpu::test::HeadlessFixture {
 protected:
  void Import(const aiScene& scene, const std::string& extension = "obj") {
    model.ImportScene(scene, extension, sceneMax, sceneMin, GetDevice());
  }
  Model model;
  float3 sceneMax = EmptyMax, sceneMin = EmptyMin;
};

TEST_F(ImportSceneTest, LineMeshBecomesOneItemOfSegmentsWithBaseOffsetIndices) {
  const auto scene = MakeScene({MakeMesh("polyline", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}},
                                         Faces{{0, 1}, {1, 2}, {2, 3}})});
  Import(*scene);
  ASSERT_EQ(model.objectCount, 1u);
  const ZuGeometryObject& lines = *model.objects[0];
  EXPECT_EQ(lines.mKind, KindLines);
  ASSERT_EQ(lines.mItemCount, 1u);
  EXPECT_EQ(lines.mItems[0]->name, "polyline");
  // firstIndex is 0 because this is the only mesh. Its segment indices need no offset.
  EXPECT_EQ(lines.mItems[0]->firstIndex, 0);
  EXPECT_EQ(lines.VerticesPC().size(), 4u);
  EXPECT_EQ(lines.mIndices, (std::vector<std::uint32_t>{0, 1, 1, 2, 2, 3}));
  EXPECT_EQ(lines.mItems[0]->elementStarts, (std::vector<std::uint32_t>{0, 2, 4}));
  EXPECT_EQ(lines.mItems[0]->elementCount, 3u);
  EXPECT_EQ(lines.VerticesPC()[3].position, (float3{1, 1, 1}));
  // There are no vertex colours and no material, so the colour mode and the first colour stay
  // zero.
  EXPECT_EQ(lines.mItems[0]->colourMode, 0);
  EXPECT_EQ(lines.mItems[0]->colour1, 0);
}

TEST_F(ImportSceneTest, MeshesGoToTheFirstObjectOfTheirKindInTheOrderOfTheScene) {
  const auto scene = MakeScene({
      MakeMesh("first", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, Faces{{0, 1, 2}, {1, 3, 2}}),
      MakeMesh("cloud", {{5, 5, 5}, {6, 6, 6}}, Faces{{0}, {1}}),
      MakeMesh("second", {{0, 0, 2}, {1, 0, 2}, {0, 1, 2}}, Faces{{2, 1, 0}}),
  });
  Import(*scene);
  ASSERT_EQ(model.objectCount, 2u);
  ASSERT_EQ(model.objects[0]->mKind, KindTriangles);
  ASSERT_EQ(model.objects[1]->mKind, KindPoints);

  const ZuGeometryObject& triangles = *model.objects[0];
  ASSERT_EQ(triangles.mItemCount, 2u);
  EXPECT_EQ(triangles.mItems[0]->name, "first");
  EXPECT_EQ(triangles.mItems[1]->name, "second");
  // "first" takes 4 vertices and 6 indices. So "second" starts at index 6, and its faces 2, 1, 0
  // are offset by 4 to 6, 5, 4.
  EXPECT_EQ(triangles.mItems[1]->firstIndex, 6);
  EXPECT_EQ(triangles.mIndices, (std::vector<std::uint32_t>{0, 1, 2, 1, 3, 2, 6, 5, 4}));
  EXPECT_EQ(triangles.mItems[0]->elementStarts, (std::vector<std::uint32_t>{0, 3}));
  // elementStarts are positions in the object's whole index array, not in the mesh.
  EXPECT_EQ(triangles.mItems[1]->elementStarts, (std::vector<std::uint32_t>{6}));
  EXPECT_EQ(triangles.VerticesPNCT().size(), 7u);

  const ZuGeometryObject& points = *model.objects[1];
  EXPECT_EQ(points.mIndices, (std::vector<std::uint32_t>{0, 1}));
  EXPECT_EQ(points.mItems[0]->elementStarts, (std::vector<std::uint32_t>{0, 1}));

  // Bounds over all meshes in stored axes, carried into the running bounds; buffers made.
  EXPECT_EQ(model.boundsMin, (float3{0, 0, 0}));
  EXPECT_EQ(model.boundsMax, (float3{6, 6, 6}));
  EXPECT_EQ(model.centre, (float3{3, 3, 3}));
  EXPECT_EQ(model.halfExtent, (float3{3, 3, 3}));
  EXPECT_EQ(sceneMax, (float3{6, 6, 6}));
  EXPECT_EQ(sceneMin, (float3{0, 0, 0}));
  for (const auto& object : model.objects) {
    EXPECT_FALSE(object->mChunks.empty());
    EXPECT_NE(object->mIndexBuffer, nullptr);
  }
}

TEST_F(ImportSceneTest, ArraysAreAllocatedOnceForAllMeshesOfAKind) {
  // Five triangle meshes of five vertices and three lines meshes of three: grown
  // one append at a time the arrays would hold room for 32 and 16 vertices.
  std::vector<aiMesh*> meshes;
  for (int m = 0; m < 5; ++m) {
    meshes.push_back(MakeMesh("t", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 2, 0}},
                              Faces{{0, 1, 2}, {1, 3, 2}, {2, 3, 4}}));
    if (m < 3) meshes.push_back(MakeMesh("l", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, Faces{{0, 1}, {1, 2}}));
  }
  meshes.push_back(MakeMesh("mixed", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, Faces{{0, 1}, {0, 1, 2}},
                            aiPrimitiveType_LINE | aiPrimitiveType_TRIANGLE));  // skipped: not counted
  const auto scene = MakeScene(meshes);
  Import(*scene);
  ASSERT_EQ(model.objectCount, 2u);
  // dynamic_cast throws std::bad_cast if the object is of another class, which fails the test.
  const auto& triangles = dynamic_cast<const ZuTriangles&>(*model.objects[0]);
  const auto& lines = dynamic_cast<const ZuLines&>(*model.objects[1]);
  // There are 5 meshes × 5 vertices = 25 vertices and 5 × 3 faces × 3 = 45 indices. The lines have
  // 3 × 3 = 9 vertices.
  ASSERT_EQ(triangles.mVertices.size(), 25u);
  EXPECT_EQ(triangles.mVertices.capacity(), 25u);
  ASSERT_EQ(triangles.mIndices.size(), 45u);
  EXPECT_EQ(triangles.mIndices.capacity(), 45u);
  ASSERT_EQ(lines.mVertices.size(), 9u);
  EXPECT_EQ(lines.mVertices.capacity(), 9u);
  EXPECT_EQ(lines.mIndices.capacity(), lines.mIndices.size());
  // Each triangle item has three faces, so exactly three starts are reserved.
  for (const auto& item : triangles.mItems) EXPECT_EQ(item->elementStarts.capacity(), 3u);
}

TEST_F(ImportSceneTest, MixedFaceTypesEmptyMeshesAndPolygonsAreSkipped) {
  const auto scene = MakeScene({
      MakeMesh("mixed", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, Faces{{0, 1}, {0, 1, 2}},
               aiPrimitiveType_LINE | aiPrimitiveType_TRIANGLE),
      MakeMesh("no faces", {{0, 0, 0}}, Faces{}),
      MakeMesh("quad", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, Faces{{0, 1, 2, 3}}),
  });
  Import(*scene);
  // Nothing fits a kind: mixed types, no faces, and a four-index face. No object is made and the
  // running bounds stay empty.
  EXPECT_EQ(model.objectCount, 0u);
  EXPECT_EQ(sceneMax, EmptyMax);
  EXPECT_EQ(sceneMin, EmptyMin);
}

TEST_F(ImportSceneTest, TriangulatedQuadsFlaggedAsNgonsStayTriangles) {
  const auto scene = MakeScene({MakeMesh("quad", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                                         Faces{{0, 1, 2}, {0, 2, 3}},
                                         aiPrimitiveType_TRIANGLE | aiPrimitiveType_NGONEncodingFlag)});
  Import(*scene);
  ASSERT_EQ(model.objectCount, 1u);
  EXPECT_EQ(model.objects[0]->mKind, KindTriangles);
  EXPECT_EQ(model.objects[0]->mIndices.size(), 6u);
}

TEST_F(ImportSceneTest, FacesThatDoNotFitTheirMeshAreLeftOut) {
  // Index past the vertices, and a face of another index count than the kind's.
  const auto scene = MakeScene({MakeMesh("broken", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                                         Faces{{0, 1, 2}, {0, 1, 7}, {0, 1}}, aiPrimitiveType_TRIANGLE)});
  Import(*scene);
  ASSERT_EQ(model.objectCount, 1u);
  // {0, 1, 7} indexes past the three vertices and {0, 1} has two indices. Only the first face is
  // kept, starting at 0.
  EXPECT_EQ(model.objects[0]->mIndices, (std::vector<std::uint32_t>{0, 1, 2}));
  EXPECT_EQ(model.objects[0]->mItems[0]->elementStarts, (std::vector<std::uint32_t>{0}));
}

TEST_F(ImportSceneTest, PositionsAndNormalsSwapTheirSecondAndThirdAxes) {
  aiMesh* mesh = MakeMesh("swap", {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, Faces{{0, 1, 2}});
  mesh->mNormals = new aiVector3D[3]{{0, 0, 1}, {1, 0, 0}, {0.25f, 0.5f, 0.75f}};
  const auto scene = MakeScene({mesh});
  Import(*scene);
  const auto& v = model.objects[0]->VerticesPNCT();
  ASSERT_EQ(v.size(), 3u);
  // (1, 2, 3) becomes (1, 3, 2). Normals swap the same way, so (0, 0, 1) becomes (0, 1, 0).
  EXPECT_EQ(v[0].position, (float3{1, 3, 2}));
  EXPECT_EQ(v[0].normal, (float3{0, 1, 0}));
  EXPECT_EQ(v[1].normal, (float3{1, 0, 0}));
  EXPECT_EQ(v[2].position, (float3{7, 9, 8}));
  EXPECT_EQ(v[2].normal, (float3{0.25f, 0.75f, 0.5f}));
  // Bounds are taken after the swap: (1, 3, 2) to (7, 9, 8).
  EXPECT_EQ(model.boundsMin, (float3{1, 3, 2}));
  EXPECT_EQ(model.boundsMax, (float3{7, 9, 8}));
}

TEST_F(ImportSceneTest, MissingNormalsAndTextureCoordinatesGiveZerosAndNoTexture) {
  const auto scene = MakeScene({MakeMesh("plain", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, Faces{{0, 1, 2}})},
                               {MaterialWithDiffuseTexture("wall.jpg")});
  Import(*scene);
  const ZuGeometryObject& triangles = *model.objects[0];
  for (const VertexPNCT& vertex : triangles.VerticesPNCT()) {
    EXPECT_EQ(vertex.normal, (float3{}));
    EXPECT_EQ(vertex.texCoord, (math::float2{}));
  }
  // The material names wall.jpg, yet without texture coordinates the item is not textured.
  EXPECT_FALSE(triangles.mItems[0]->textured);
  EXPECT_EQ(triangles.mItems[0]->texture, nullptr);
}

TEST_F(ImportSceneTest, TextureCoordinatesTakeTheFirstTwoComponents) {
  aiMesh* mesh = MakeMesh("uv", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, Faces{{0, 1, 2}});
  // The third component, 9, must be ignored.
  mesh->mTextureCoords[0] = new aiVector3D[3]{{0, 0, 9}, {1, 0.5f, 9}, {0.25f, 1, 9}};
  mesh->mNumUVComponents[0] = 3;
  const auto scene = MakeScene({mesh});
  Import(*scene);
  const auto& v = model.objects[0]->VerticesPNCT();
  EXPECT_EQ(v[1].texCoord, (math::float2{1, 0.5f}));
  EXPECT_EQ(v[2].texCoord, (math::float2{0.25f, 1}));
  EXPECT_FALSE(model.objects[0]->mItems[0]->textured);  // the material names no texture
}

TEST_F(ImportSceneTest, ColoursComeFromTheVerticesElseTheMaterialsAmbientElseZero) {
  aiMesh* coloured = MakeMesh("coloured", {{0, 0, 0}, {1, 0, 0}}, Faces{{0, 1}}, 0, 0);
  coloured->mColors[0] = new aiColor4D[2]{{0.1f, 0.2f, 0.3f, 0.4f}, {1, 1, 1, 1}};
  const auto scene = MakeScene(
      {
          coloured,
          MakeMesh("ambient", {{0, 0, 0}, {1, 0, 0}}, Faces{{0, 1}}, 0, 0),
          MakeMesh("bare", {{0, 0, 0}, {1, 0, 0}}, Faces{{0, 1}}, 0, 1),
          MakeMesh("no material", {{0, 0, 0}, {1, 0, 0}}, Faces{{0, 1}}, 0, 7),
          MakeMesh("triangle", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, Faces{{0, 1, 2}}, 0, 1),
      },
      {MaterialWithAmbient(0.5f, 0.25f, 0.125f), new aiMaterial});
  Import(*scene);
  ASSERT_EQ(model.objectCount, 2u);
  // Each line mesh adds two vertices in scene order. Slots 0–1 are coloured, 2–3 ambient, 4–5 bare
  // and 6–7 have no material. The triangle goes to a second object.
  const auto& v = model.objects[0]->VerticesPC();
  ASSERT_EQ(v.size(), 8u);
  EXPECT_EQ(v[0].colour, (float4{0.1f, 0.2f, 0.3f, 0.4f}));
  EXPECT_EQ(v[1].colour, (float4{1, 1, 1, 1}));
  EXPECT_EQ(v[2].colour, (float4{0.5f, 0.25f, 0.125f, 1.0f}));  // three channels: alpha 1
  // The empty material and the material index 7, past the two materials, both give zero colours.
  EXPECT_EQ(v[4].colour, (float4{}));
  EXPECT_EQ(v[6].colour, (float4{}));
  EXPECT_EQ(model.objects[1]->VerticesPNCT()[0].colour, (float4{}));
}

class ImportSceneTextureTest : public ImportSceneTest {
 protected:
  // Builds one triangle with two-component texture coordinates and a material whose diffuse
  // texture is textureName.
  std::unique_ptr<aiScene> TexturedScene(const std::string& textureName) {
    aiMesh* mesh = MakeMesh("wall", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, Faces{{0, 1, 2}});
    mesh->mTextureCoords[0] = new aiVector3D[3]{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh->mNumUVComponents[0] = 2;
    return MakeScene({mesh}, {MaterialWithDiffuseTexture(textureName)});
  }
  // Valid only after an import has produced at least one object with an item.
  const GeometryItem& Item() const { return *model.objects[0]->mItems[0]; }
  TempFolder folder;
};

TEST_F(ImportSceneTextureTest, TextureIsLookedForInTheModelsFolderOfTheExtension) {
  WriteTga(folder.Path() / "Models" / "3ds" / "wall.tga", 4, 2);
  const CurrentDirectory current(folder.Path());
  const auto scene = TexturedScene("wall.tga");
  // The upper-case "3DS" still looks in Models/3ds, so the extension's letter case is folded.
  Import(*scene, "3DS");
  EXPECT_TRUE(Item().textured);
  ASSERT_NE(Item().texture, nullptr);
  EXPECT_EQ(Item().texture->Texture().Desc().width, 4u);
  EXPECT_EQ(Item().texture->Texture().Desc().height, 2u);
}

TEST_F(ImportSceneTextureTest, OtherExtensionsLookDirectlyInTheModelsFolder) {
  WriteTga(folder.Path() / "Models" / "textures" / "wall.tga", 2, 2);
  const CurrentDirectory current(folder.Path());
  // For other extensions the name is taken under Models directly, with the backslash read as a
  // folder separator.
  const auto scene = TexturedScene("textures\\wall.tga");
  Import(*scene, "fbx");
  ASSERT_NE(Item().texture, nullptr);
}

TEST_F(ImportSceneTextureTest, NameInOtherLetterCaseFindsTheFileAndTheExactNameWins) {
  WriteTga(folder.Path() / "Models" / "3ds" / "maps" / "wall.tga", 4, 2);
  WriteTga(folder.Path() / "Models" / "3ds" / "maps" / "WALL2.TGA", 2, 2);
  WriteTga(folder.Path() / "Models" / "3ds" / "maps" / "wall2.tga", 8, 1);
  const CurrentDirectory current(folder.Path());
  const struct {
    const char* name;
    unsigned width;
  } cases[] = {{"MAPS\\WALL.TGA", 4}, {"Maps/Wall.tga", 4}, {"maps\\wall2.tga", 8}, {"maps\\WALL2.TGA", 2}};
  // Each import appends one item to the same triangles object, because the model is not reset
  // between imports.
  for (const auto& c : cases) Import(*TexturedScene(c.name), "3ds");  // one item each
  ASSERT_EQ(model.objects[0]->mItems.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const GeometryItem& item = *model.objects[0]->mItems[i];
    ASSERT_NE(item.texture, nullptr) << cases[i].name;
    EXPECT_EQ(item.texture->Texture().Desc().width, cases[i].width) << cases[i].name;
  }
}

TEST_F(ImportSceneTextureTest, TextureThatCannotBeLoadedLeavesTheItemTexturedWithoutAView) {
  // An "obj" import looks in Models/obj, so this file is never found.
  WriteTga(folder.Path() / "Models" / "wall.tga", 2, 2);  // not in the "obj" folder
  const CurrentDirectory current(folder.Path());
  const auto scene = TexturedScene("wall.tga");
  Import(*scene, "obj");
  EXPECT_TRUE(Item().textured);
  EXPECT_EQ(Item().texture, nullptr);
}

}  // namespace
}  // namespace import_test
