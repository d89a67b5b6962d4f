// ImportModelFile on files written here and on the sample models of the
// assimp-testmodels package.
#include <gtest/gtest.h>

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "ImportTestSupport.h"
#include "scene/ModelImport.h"
#include "tests/support/files/HangGuard.h"
#include "tests/support/files/NotRegularFiles.h"
#include "tests/support/gpu/HeadlessFixture.h"
#include "tests/support/import/GeneratedModels.h"

namespace import_test {
namespace {

using math::float3;

// This is the install folder of the sample models. Tests that use it assert that each file exists
// before importing it.
const std::filesystem::path TestModels = "/usr/share/assimp/models";

// Import feeds the shared model and the running bounds. Each test gets a fresh fixture, so both
// start empty.
class ImportFileTest : public gpu::test::HeadlessFixture {
 protected:
  // Returns ImportModelFile's success flag. The model and the running bounds are filled in place.
  bool Import(const std::filesystem::path& path, const std::string& extension) {
    return ImportModelFile(model, path.string(), extension, sceneMax, sceneMin, GetDevice());
  }
  // Returns the first object whose kind matches, or null when the model has none of that kind.
  const ZuGeometryObject* ObjectOfKind(std::uint32_t kind) const {
    for (const auto& object : model.objects) {
      if (object->mKind == kind) return object.get();
    }
    return nullptr;
  }
  Model model;
  // The running bounds start at EmptyMax and EmptyMin. A failed import leaves them there, as
  // MissingOrBrokenFilesGiveNoScene checks.
  float3 sceneMax = EmptyMax, sceneMin = EmptyMin;
  TempFolder folder;
};

TEST_F(ImportFileTest, ObjWithATexturedQuadALineAndPointsGivesThreeObjects) {
  const auto path = folder.Path() / "site.obj";
  WriteText(path,
            "o Quad\n"
            "v 0 0 0\nv 2 0 0\nv 2 0 3\nv 0 0 3\n"
            "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
            "vn 0 1 0\n"
            "f 1/1/1 2/2/1 3/3/1 4/4/1\n"
            "o Wire\n"
            "v 5 5 5\nv 6 5 5\nv 6 6 5\nv 6 6 6\n"
            "l 5 6 7 8\n"
            "o Cloud\n"
            "v 9 9 9\nv 8 8 8\n"
            "p 9 10\n");
  // The OBJ quad is split into two triangles, the polyline into three segments and the point line
  // into two points. Each becomes one object of its own kind.
  ASSERT_TRUE(Import(path, "obj"));
  ASSERT_EQ(model.objectCount, 3u);

  const ZuGeometryObject* triangles = ObjectOfKind(KindTriangles);
  ASSERT_NE(triangles, nullptr);
  ASSERT_EQ(triangles->mItemCount, 1u);
  EXPECT_EQ(triangles->mItems[0]->name, "Quad");
  // Four shared corners, two triangles of three indices each.
  ASSERT_EQ(triangles->VerticesPNCT().size(), 4u);
  EXPECT_EQ(triangles->mIndices.size(), 6u);
  EXPECT_EQ(triangles->mItems[0]->elementStarts, (std::vector<std::uint32_t>{0, 3}));
  for (const VertexPNCT& vertex : triangles->VerticesPNCT()) {
    // Left-handed (the file's z negated), then stored as (x, z, y): the floor
    // lies in stored y <= 0, z = 0, its normal points along stored z.
    EXPECT_EQ(vertex.position.z, 0.0f);
    EXPECT_LE(vertex.position.y, 0.0f);
    EXPECT_EQ(vertex.normal, (float3{0, 0, 1}));
    EXPECT_TRUE(vertex.texCoord.x == 0.0f || vertex.texCoord.x == 1.0f);
  }

  const ZuGeometryObject* lines = ObjectOfKind(KindLines);
  ASSERT_NE(lines, nullptr);
  EXPECT_EQ(lines->VerticesPC().size(), 4u);
  // Line indices are local to the lines object, so segments 5-6, 6-7 and 7-8 of the file become
  // 0-1, 1-2 and 2-3. elementStarts steps by two indices per segment.
  EXPECT_EQ(lines->mIndices, (std::vector<std::uint32_t>{0, 1, 1, 2, 2, 3}));
  EXPECT_EQ(lines->mItems[0]->elementStarts, (std::vector<std::uint32_t>{0, 2, 4}));

  const ZuGeometryObject* points = ObjectOfKind(KindPoints);
  ASSERT_NE(points, nullptr);
  EXPECT_EQ(points->VerticesPC().size(), 2u);
  EXPECT_EQ(points->mItems[0]->elementCount, 2u);

  // File (x, y, z) is stored as (x, -z, y). For example, Cloud's (9, 9, 9) becomes (9, -9, 9) and
  // the quad's (2, 0, 3) becomes (2, -3, 0). The minimum over all objects is therefore (0, -9, 0)
  // and the maximum (9, 0, 9).
  EXPECT_EQ(model.boundsMin, (float3{0, -9, 0}));
  EXPECT_EQ(model.boundsMax, (float3{9, 0, 9}));
  // The running bounds started empty, so after one import they equal the model's bounds.
  EXPECT_EQ(sceneMax, model.boundsMax);
  EXPECT_EQ(sceneMin, model.boundsMin);
}

TEST_F(ImportFileTest, MissingOrBrokenFilesGiveNoScene) {
  EXPECT_FALSE(Import(folder.Path() / "absent.obj", "obj"));
  WriteText(folder.Path() / "empty.3ds", "");
  EXPECT_FALSE(Import(folder.Path() / "empty.3ds", "3ds"));
  // The face names vertices 2 and 3 of a one-vertex file.
  WriteText(folder.Path() / "bad.obj", "v 0 0 0\nf 1 2 3\n");
  EXPECT_FALSE(Import(folder.Path() / "bad.obj", "obj"));
  // After three failed imports the model and the running bounds are still untouched.
  EXPECT_EQ(model.objectCount, 0u);
  EXPECT_EQ(sceneMax, EmptyMax);
}

// A model name that is no regular file gives no scene, and nothing waits; neither
// does a material library that the model names and the importer opens itself.
TEST_F(ImportFileTest, FilesThatAreNoRegularFileAreNotReadAndNothingWaits) {
  NotRegularFiles models(folder.Path(), ".obj");
  for (const std::filesystem::path& path : models.Paths()) {
    SCOPED_TRACE(path.filename().string());
    const HangGuard guard;
    // Each such path must be refused without adding an object.
    EXPECT_FALSE(Import(path, "obj"));
    EXPECT_EQ(model.objectCount, 0u);
  }
  NotRegularFiles libraries(folder.Path(), ".mtl");
  for (const std::filesystem::path& library : libraries.Paths()) {
    SCOPED_TRACE(library.filename().string());
    const auto path = folder.Path() / "site.obj";
    // The model names the special file as its material library, then gives a single triangle using
    // material rock.
    WriteText(path, "mtllib " + library.filename().string() + "\nusemtl rock\nv 0 0 0\nv 2 0 0\nv 2 0 3\nf 1 2 3\n");
    // A fresh Model per library means objectCount counts only this import. Import must still
    // succeed, so an unreadable library is not fatal.
    Model imported;
    {
      const HangGuard guard;
      ASSERT_TRUE(ImportModelFile(imported, path.string(), "obj", sceneMax, sceneMin, GetDevice()));
    }
    EXPECT_EQ(imported.objectCount, 1u);
  }
}

// Every vertex inside finite bounds that the model and the running bounds hold;
// every index a vertex of its object.
void ExpectSane(const Model& model, const float3& sceneMax, const float3& sceneMin, const std::string& file) {
  ASSERT_GT(model.objectCount, 0u) << file;
  for (const float v : {model.boundsMin.x, model.boundsMin.y, model.boundsMin.z, model.boundsMax.x,
                        model.boundsMax.y, model.boundsMax.z}) {
    EXPECT_TRUE(std::isfinite(v)) << file;
  }
  EXPECT_LE(model.boundsMin.x, model.boundsMax.x) << file;
  EXPECT_LE(model.boundsMin.y, model.boundsMax.y) << file;
  EXPECT_LE(model.boundsMin.z, model.boundsMax.z) << file;
  EXPECT_EQ(sceneMax, model.boundsMax) << file;
  EXPECT_EQ(sceneMin, model.boundsMin) << file;
  for (const auto& object : model.objects) {
    // Triangle objects hold PNCT vertices and the other kinds hold PC vertices, so the index bound
    // comes from the matching array.
    const std::size_t vertices =
        object->mKind == KindTriangles ? object->VerticesPNCT().size() : object->VerticesPC().size();
    EXPECT_GT(vertices, 0u) << file;
    EXPECT_GT(object->mItemCount, 0u) << file;
    for (const std::uint32_t index : object->mIndices) ASSERT_LT(index, vertices) << file;
    EXPECT_FALSE(object->mChunks.empty()) << file;
  }
}

TEST_F(ImportFileTest, SampleModelsOfTheImportLibraryImportWithSaneBounds) {
  const struct {
    const char* file;
    const char* extension;
    std::uint32_t kind;  // an object kind the file must give
  } cases[] = {
      {"OBJ/spider.obj", "obj", KindTriangles},
      {"OBJ/testmixed.obj", "obj", KindLines},
      {"OBJ/testpoints.obj", "obj", KindPoints},
      {"3DS/fels.3ds", "3ds", KindTriangles},
      {"3DS/cube_with_diffuse_texture.3DS", "3DS", KindTriangles},
      {"DXF/wuson.dxf", "dxf", KindTriangles},
      {"DXF/lineTest.dxf", "dxf", KindLines},
  };
  for (const auto& c : cases) {
    const std::filesystem::path path = TestModels / c.file;
    // A missing package stops here with a hint, instead of failing later as an import error.
    ASSERT_TRUE(std::filesystem::exists(path)) << path << " (package assimp-testmodels)";
    Model fresh;
    // Running bounds are reset per file so that ExpectSane can compare them with this model alone.
    sceneMax = EmptyMax;
    sceneMin = EmptyMin;
    ASSERT_TRUE(ImportModelFile(fresh, path.string(), c.extension, sceneMax, sceneMin, GetDevice())) << c.file;
    ExpectSane(fresh, sceneMax, sceneMin, c.file);
    bool found = false;
    // The file must yield at least one object of the listed kind, alongside any others.
    for (const auto& object : fresh.objects) found = found || object->mKind == c.kind;
    EXPECT_TRUE(found) << c.file;
  }
}

// Compares vertex arrays byte for byte. The empty check keeps memcmp away from data() pointers
// that may be null.
template <class Vertex>
bool SameVertices(const std::vector<Vertex>& expected, const std::vector<Vertex>& actual) {
  return expected.size() == actual.size() &&
         (expected.empty() || std::memcmp(expected.data(), actual.data(), expected.size() * sizeof(Vertex)) == 0);
}

// The same objects with the same items, vertices bit for bit, indices and bounds.
void ExpectSameModel(const Model& expected, const Model& actual) {
  // Object counts must match before objects are indexed pair by pair.
  ASSERT_EQ(expected.objectCount, actual.objectCount);
  EXPECT_EQ(expected.boundsMax, actual.boundsMax);
  EXPECT_EQ(expected.boundsMin, actual.boundsMin);
  for (std::size_t o = 0; o < expected.objects.size(); ++o) {
    const ZuGeometryObject& e = *expected.objects[o];
    const ZuGeometryObject& a = *actual.objects[o];
    SCOPED_TRACE("object " + std::to_string(o));
    // The kind must match first, because it decides which vertex accessor is valid for both
    // objects.
    ASSERT_EQ(e.mKind, a.mKind);
    if (e.mKind == KindTriangles) {
      EXPECT_TRUE(SameVertices(e.VerticesPNCT(), a.VerticesPNCT()));
    } else {
      EXPECT_TRUE(SameVertices(e.VerticesPC(), a.VerticesPC()));
    }
    EXPECT_EQ(e.mIndices, a.mIndices);
    EXPECT_EQ(e.mChunks.size(), a.mChunks.size());
    ASSERT_EQ(e.mItems.size(), a.mItems.size());
    for (std::size_t i = 0; i < e.mItems.size(); ++i) {
      const GeometryItem& ei = *e.mItems[i];
      const GeometryItem& ai = *a.mItems[i];
      EXPECT_EQ(ei.name, ai.name);
      EXPECT_EQ(ei.firstIndex, ai.firstIndex);
      EXPECT_EQ(ei.elementStarts, ai.elementStarts);
      EXPECT_EQ(ei.elementCount, ai.elementCount);
      EXPECT_EQ(ei.colourMode, ai.colourMode);
      EXPECT_EQ(ei.colour1, ai.colour1);
      EXPECT_EQ(ei.colour2, ai.colour2);
      EXPECT_EQ(ei.textured, ai.textured);
      // Textures are compared only by presence, since the two imports create separate views.
      EXPECT_EQ(ei.texture == nullptr, ai.texture == nullptr);
    }
  }
}

// ImportModelFile builds the model that Assimp's own steps give: the file read
// by Assimp with every step of ModelImportFlags, the join among them, and
// handed to Model::ImportScene.
TEST_F(ImportFileTest, ImportBuildsTheModelOfAssimpsOwnSteps) {
  // Generated files are mixed with sample models. The textured fan of 3000 triangles with normals
  // and texture coordinates exercises the larger vertex format.
  FanShape rough, textured;
  textured.triangles = 3000;
  textured.normals = textured.textureCoords = true;
  WriteFile(folder.Path() / "rough.obj", FanObj(rough));
  WriteFile(folder.Path() / "textured.obj", FanObj(textured));
  WriteSeveralMeshes(folder.Path() / "several.obj");
  WriteNearCorners(folder.Path() / "near.obj");
  const struct {
    std::filesystem::path file;
    const char* extension;
  } cases[] = {
      {folder.Path() / "rough.obj", "obj"},
      {folder.Path() / "textured.obj", "obj"},
      {folder.Path() / "several.obj", "obj"},
      {folder.Path() / "near.obj", "obj"},
      {TestModels / "OBJ/spider.obj", "obj"},
      {TestModels / "OBJ/testmixed.obj", "obj"},
      {TestModels / "3DS/fels.3ds", "3ds"},
      {TestModels / "3DS/cube_with_diffuse_texture.3DS", "3DS"},
      {TestModels / "DXF/wuson.dxf", "dxf"},
      {TestModels / "DXF/lineTest.dxf", "dxf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.string());
    Assimp::Importer reference;
    // The reference read applies the same ModelImportFlags steps. ImportScene then builds the
    // expected model, with its own bounds so that the fixture's running bounds stay with the
    // actual import.
    const aiScene* scene = reference.ReadFile(c.file.string(), ModelImportFlags);
    ASSERT_NE(scene, nullptr);
    Model expected, actual;
    float3 max = EmptyMax, min = EmptyMin;
    expected.ImportScene(*scene, c.extension, max, min, GetDevice());
    ASSERT_TRUE(ImportModelFile(actual, c.file.string(), c.extension, sceneMax, sceneMin, GetDevice()));
    ExpectSameModel(expected, actual);
  }
}

TEST_F(ImportFileTest, DxfFaceWithAWildVertexIndexImportsSanely) {
  // Found by fuzzing: the import library reserves about 9 GB for this file and
  // never touches it; the import must still end with consistent objects.
  const auto path = folder.Path() / "wild.dxf";
  WriteText(path,
      "  0\nSECTION\n  2\nENTITIES\n  0\nPOLYLINE\n  8\nMesh\n 66\n1\n 70\n64\n 71\n3\n 72\n2\n  0\nVERTEX\n"
      "  8\nMesh\n 10\n0\n 20\n0\n 30\n0\n 70\n192\n  0\nVERTEX\n  8\nMesh\n 10\n1\n 20\n0\n 30\n0\n 70\n192\n"
      "  0\nVERTEX\n  8\nMesh\n 10\n0\n 20\n1\n 30\n0\n 70\n192\n  0\nVERTEX\n  8\nMesh\n 10\n0\n 20\n0\n 30\n"
      "0\n 70\n128\n 71\n1\n 72\n2\n 73\n3\n  0\nVERTEX\n  8\nMesh\n 10\n0\n 20\n0\n 30\n0\n 70\n128\n 71\n1\n"
      " 72\n-2000000000\n 23\n1\n 33\n0\n  0\nINSERT\n  2\nNOBLOCK\n 10\n0\n 20\n0\n 30\n0\n  0\nENDSEC\n  0\n"
      "EOF\n");
  // The import must succeed, keep every index inside its object, and still yield at least one
  // triangle.
  ASSERT_TRUE(Import(path, "dxf"));
  ExpectSane(model, sceneMax, sceneMin, path.string());
  const ZuGeometryObject* triangles = ObjectOfKind(KindTriangles);
  ASSERT_NE(triangles, nullptr);
  EXPECT_GE(triangles->mIndices.size(), 3u);
}

TEST_F(ImportFileTest, TexturedSampleModelNamesItsTextureUnderModels3ds) {
  // The cube's material names TEST.PNG; with no such file the item is textured without a view.
  const CurrentDirectory current(folder.Path());
  ASSERT_TRUE(Import(TestModels / "3DS/cube_with_diffuse_texture.3DS", "3DS"));
  ASSERT_EQ(model.objectCount, 1u);
  const GeometryItem& item = *model.objects[0]->mItems[0];
  EXPECT_TRUE(item.textured);
  EXPECT_EQ(item.texture, nullptr);

  // TGA bytes are written under the PNG name, which still load because the image is recognised by
  // its content.
  WriteTga(folder.Path() / "Models" / "3ds" / "TEST.PNG", 2, 2);  // stb_image goes by content
  // A second Model is used so that the first import's textureless item does not mix with the new
  // one.
  Model again;
  ASSERT_TRUE(ImportModelFile(again, (TestModels / "3DS/cube_with_diffuse_texture.3DS").string(), "3DS", sceneMax,
                              sceneMin, GetDevice()));
  EXPECT_NE(again.objects[0]->mItems[0]->texture, nullptr);
}

TEST_F(ImportFileTest, UpperCaseTextureNameOfA3dsFileFindsTheLowerCaseFile) {
  // The cube's material names TEST.PNG; the file beside it is test.png.
  std::filesystem::create_directories(folder.Path() / "Models" / "3ds");
  // Only the lower-case test.png exists, so finding it shows the name lookup ignores letter case.
  std::filesystem::copy_file(TestModels / "3DS/test.png", folder.Path() / "Models" / "3ds" / "test.png");
  const CurrentDirectory current(folder.Path());
  ASSERT_TRUE(Import(TestModels / "3DS/cube_with_diffuse_texture.3DS", "3DS"));
  ASSERT_EQ(model.objectCount, 1u);
  const GeometryItem& item = *model.objects[0]->mItems[0];
  EXPECT_TRUE(item.textured);
  ASSERT_NE(item.texture, nullptr);
  EXPECT_GT(item.texture->Texture().Desc().width, 0u);
}

// The bounds of every mesh vertex placed by the transformations of the nodes above it.
void PlacedBounds(const aiScene& scene, const aiNode& node, const aiMatrix4x4& parent, float3& max, float3& min) {
  const aiMatrix4x4 placement = parent * node.mTransformation;
  for (unsigned i = 0; i < node.mNumMeshes; ++i) {
    const aiMesh& mesh = *scene.mMeshes[node.mMeshes[i]];
    for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
      const aiVector3D p = placement * mesh.mVertices[v];
      WidenBounds({p.x, p.z, p.y}, max, min);  // in stored axes
    }
  }
  for (unsigned c = 0; c < node.mNumChildren; ++c) PlacedBounds(scene, *node.mChildren[c], placement, max, min);
}

TEST_F(ImportFileTest, MeshesOfA3dsFileArePlacedByTheirNodes) {
  // test1.3ds keeps its meshes in their own coordinates and places them by nodes.
  const std::filesystem::path file = TestModels / "3DS/test1.3ds";
  Assimp::Importer unplaced;
  // Without PreTransformVertices the meshes keep their local coordinates. The bounds computed by
  // hand from the node tree are then compared with the full import within 1e-3.
  const aiScene* scene = unplaced.ReadFile(file.string(), ModelImportFlags & ~aiProcess_PreTransformVertices);
  ASSERT_NE(scene, nullptr);
  float3 max = EmptyMax, min = EmptyMin;
  PlacedBounds(*scene, *scene->mRootNode, aiMatrix4x4(), max, min);

  ASSERT_TRUE(Import(file, "3ds"));
  const auto near = [](const float3& a, const float3& b) {
    return std::abs(a.x - b.x) < 1e-3f && std::abs(a.y - b.y) < 1e-3f && std::abs(a.z - b.z) < 1e-3f;
  };
  EXPECT_TRUE(near(model.boundsMax, max)) << model.boundsMax.x << " " << model.boundsMax.y << " " << model.boundsMax.z;
  EXPECT_TRUE(near(model.boundsMin, min)) << model.boundsMin.x << " " << model.boundsMin.y << " " << model.boundsMin.z;
}

TEST_F(ImportFileTest, TextureCoordinatesOfA3dsFileAreFlippedVertically) {
  // The same reading without the flip gives v where the import must hold 1 - v.
  const std::filesystem::path file = TestModels / "3DS/test1.3ds";
  Assimp::Importer unflipped;
  // Without FlipUVs the reference holds the file's v. The import must hold 1 - v for the same
  // vertex.
  const aiScene* scene = unflipped.ReadFile(file.string(), ModelImportFlags & ~aiProcess_FlipUVs);
  ASSERT_NE(scene, nullptr);
  ASSERT_TRUE(Import(file, "3ds"));
  const ZuGeometryObject* triangles = ObjectOfKind(KindTriangles);
  ASSERT_NE(triangles, nullptr);
  // The check assumes the triangles object holds every mesh's vertices in scene order, one after
  // another.
  const std::vector<VertexPNCT> vertices(triangles->VerticesPNCT().begin(), triangles->VerticesPNCT().end());
  std::size_t at = 0, flipped = 0;
  for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
    const aiMesh& mesh = *scene->mMeshes[m];
    ASSERT_TRUE(mesh.HasTextureCoords(0));
    for (unsigned v = 0; v < mesh.mNumVertices; ++v, ++at) {
      ASSERT_LT(at, vertices.size());
      const aiVector3D& uv = mesh.mTextureCoords[0][v];
      EXPECT_EQ(vertices[at].texCoord, (math::float2{uv.x, 1.0f - uv.y})) << at;
      // This counts vertices whose v is not 0.5. For those, flipped and unflipped values differ,
      // so the equality check proves something.
      flipped += uv.y != 1.0f - uv.y;
    }
  }
  // Every imported vertex must be matched, not just a prefix.
  EXPECT_EQ(at, vertices.size());
  EXPECT_GT(flipped, 0u);
}

}  // namespace
}  // namespace import_test
