// Model::LoadProjectFile with a headless device: textures of T3texture records
// and the buffers of every object.
#include <gtest/gtest.h>

#include <cfloat>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "scene/Model.h"
#include "scene/ZuTriangles.h"
#include "tests/support/gpu/HeadlessFixture.h"

namespace {

// A 24-bit BMP of width x height pixels in one colour.
void WriteBmp(const std::filesystem::path& path, unsigned width, unsigned height) {
  // BMP rows are padded to a multiple of four bytes. For example, width 8 gives 24 bytes and width
  // 3 gives 9 bytes rounded up to 12.
  const unsigned rowBytes = (width * 3 + 3) / 4 * 4;
  std::vector<unsigned char> file(54 + rowBytes * height, 0);
  // Writes v as four little-endian bytes starting at offset at.
  const auto put32 = [&](std::size_t at, unsigned v) {
    for (int k = 0; k < 4; ++k) file[at + static_cast<std::size_t>(k)] = static_cast<unsigned char>(v >> (8 * k));
  };
  file[0] = 'B';
  file[1] = 'M';
  // The header holds the total file size, then pixel data offset 54, then info header size 40.
  put32(2, static_cast<unsigned>(file.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, width);
  put32(22, height);
  file[26] = 1;
  file[28] = 24;
  for (unsigned y = 0; y < height; ++y) {
    // In BMP's blue-green-red order, byte 2 of each pixel is red, so every pixel gets red 200 and
    // zero green and blue. The row padding stays zero.
    for (unsigned x = 0; x < width; ++x) file[54 + y * rowBytes + x * 3 + 2] = 200;
  }
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                               static_cast<std::streamsize>(file.size()));
}

// The texture name is spliced in unchanged, so relative, backslash and absolute paths reach the
// reader as written.
std::string TexturedRecord(const std::string& textureName, const std::string& name) {
  return "\"Torvek\",\"T3texture\",2,4,2,12\n0,255,0,\"" + textureName + "\"\n\"" + name +
         "\",0\n0,0,0,1,0,0,0,1,0,255\n0,0,0,1,0,0,1,1,0\n";
}

class TexturedLoad : public gpu::test::HeadlessFixture {
 protected:
  void SetUp() override {
    HeadlessFixture::SetUp();
    // A random number in the folder name keeps separate runs from sharing files.
    mFolder = std::filesystem::temp_directory_path() / ("reader-render-" + std::to_string(std::random_device{}()));
    // The tex subfolder is where the relative name tex\sub.bmp must resolve, relative to the
    // project file's folder.
    std::filesystem::create_directories(mFolder / "tex");
  }
  void TearDown() override { std::filesystem::remove_all(mFolder); }

  Model& Load(const std::string& text) {
    const auto path = mFolder / "project.kvx";
    std::ofstream(path, std::ios::binary) << text;
    // Each call replaces the previous model, so only the last loaded one stays alive.
    mModel = std::make_unique<Model>();
    // The bounds start as an empty box, with max at -FLT_MAX and min at FLT_MAX, so the first
    // vertex read sets both.
    math::float3 sceneMax{-FLT_MAX, -FLT_MAX, -FLT_MAX};
    math::float3 sceneMin{FLT_MAX, FLT_MAX, FLT_MAX};
    mModel->LoadProjectFile(path.string(), sceneMax, sceneMin, GetDevice(), nullptr);
    return *mModel;
  }

  std::filesystem::path mFolder;
  std::unique_ptr<Model> mModel;
};

TEST_F(TexturedLoad, TexturesRelativeAbsoluteAndMissing) {
  WriteBmp(mFolder / "near.bmp", 8, 4);
  WriteBmp(mFolder / "tex" / "sub.bmp", 16, 2);
  WriteBmp(mFolder / "absolute.bmp", 4, 4);
  // A file that exists but is not an image, so loading should fail to produce a texture.
  std::ofstream(mFolder / "broken.bmp") << "not an image";
  const Model& model = Load(TexturedRecord("near.bmp", "near") + TexturedRecord("tex\\sub.bmp", "sub") +
                            TexturedRecord((mFolder / "absolute.bmp").string(), "absolute") +
                            TexturedRecord("missing.bmp", "missing") + TexturedRecord("broken.bmp", "broken"));
  // All five records are expected to join into one triangle object, each as its own item.
  ASSERT_EQ(model.objects.size(), 1u);
  const auto& triangles = dynamic_cast<const ZuTriangles&>(*model.objects[0]);
  ASSERT_EQ(triangles.mItems.size(), 5u);
  const auto width = [&](std::size_t item) {
    const auto& view = triangles.mItems[item]->texture;
    // Returns -1 for an item without a texture view, which is what the missing and the unreadable
    // files should give.
    return view ? static_cast<int>(view->Texture().Desc().width) : -1;
  };
  EXPECT_EQ(width(0), 8);
  EXPECT_EQ(width(1), 16);
  EXPECT_EQ(width(2), 4);
  EXPECT_EQ(width(3), -1);
  EXPECT_EQ(width(4), -1);
  // The textured flag stays set even where the texture could not be loaded.
  for (const auto& item : triangles.mItems) EXPECT_TRUE(item->textured) << item->name;
  EXPECT_EQ(triangles.mVertices[1].texCoord, (math::float2{1, 0}));
}

TEST_F(TexturedLoad, BundledSampleGetsItsTextureAndBuffers) {
  Model model;
  math::float3 sceneMax{-FLT_MAX, -FLT_MAX, -FLT_MAX};
  math::float3 sceneMin{FLT_MAX, FLT_MAX, FLT_MAX};
  // SAMPLE_PROJECT is a path supplied to the build, not a file written by this test.
  model.LoadProjectFile(SAMPLE_PROJECT, sceneMax, sceneMin, GetDevice(), nullptr);
  ASSERT_EQ(model.objects.size(), 6u);
  for (const auto& object : model.objects) {
    EXPECT_NE(object->mIndexBuffer, nullptr) << "kind " << object->mKind;
    EXPECT_FALSE(object->mChunks.empty()) << "kind " << object->mKind;
  }
  const GeometryItem* photo = model.objects[0]->FindItemByName("Aerial photo");
  ASSERT_NE(photo, nullptr);
  ASSERT_NE(photo->texture, nullptr);
  EXPECT_EQ(photo->texture->Texture().Desc().width, 128u);
}

}  // namespace
