#include <gtest/gtest.h>

#include <cfloat>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "ReaderTestFiles.h"
#include "samples/ProjectGenerator.h"
#include "scene/Model.h"
#include "scene/ProjectFileReader.h"
#include "scene/ZuDHoles.h"
#include "scene/ZuTriangles.h"

namespace {

struct Summary {
  std::map<std::uint32_t, std::size_t> itemsOfKind;
  std::size_t triangles = 0;
  std::size_t labels = 0;
  bool textured = false;
};

Summary Summarise(const Model& model) {
  Summary summary;
  for (const auto& object : model.objects) {
    summary.itemsOfKind[object->mKind] = object->mItems.size();
    if (const auto* triangles = dynamic_cast<const ZuTriangles*>(object.get())) {
      summary.triangles = triangles->mVertices.size() / 3;
      for (const auto& item : triangles->mItems) summary.textured = summary.textured || item->textured;
    }
    if (const auto* holes = dynamic_cast<const ZuDHoles*>(object.get())) summary.labels = holes->mCollarLabels.size();
  }
  return summary;
}

TEST(BundledSample, LoadsWithEveryKindNamesAndBounds) {
  Model model;
  math::float3 sceneMax{-FLT_MAX, -FLT_MAX, -FLT_MAX};
  math::float3 sceneMin{FLT_MAX, FLT_MAX, FLT_MAX};
  ASSERT_TRUE(std::filesystem::exists(SAMPLE_PROJECT));
  EXPECT_LT(std::filesystem::file_size(SAMPLE_PROJECT), 2u << 20);
  projectfile::LoadProjectFileWithoutDevice(model, SAMPLE_PROJECT, sceneMax, sceneMin, nullptr);
  std::vector<std::uint32_t> kinds;
  for (const auto& object : model.objects) kinds.push_back(object->mKind);
  EXPECT_EQ(kinds, (std::vector<std::uint32_t>{KindTriangles, KindLines, KindSurfaces, KindBlocks, KindPoints,
                                               KindDHoles}));
  ASSERT_EQ(kinds.size(), 6u);
  EXPECT_EQ(model.objects[0]->mItems.front()->name, "Bench 500");
  EXPECT_EQ(model.objects[0]->FindItemByName("Aerial photo")->textured, true);
  EXPECT_NE(model.objects[1]->FindItemByName("Crest 500"), nullptr);
  EXPECT_NE(model.objects[2]->FindItemByName("Contour 505"), nullptr);
  EXPECT_NE(model.objects[4]->FindItemByName("Survey stations"), nullptr);
  EXPECT_NE(model.objects[5]->FindItemByName("Fan 1 DH-003"), nullptr);
  const auto& labels = dynamic_cast<const ZuDHoles&>(*model.objects[5]).mCollarLabels;
  ASSERT_EQ(labels.size(), 30u);
  EXPECT_EQ(labels[2].name, "Fan 1 DH-003");
  // The MAX record fixes the bounds (stored axes: x, up, north).
  EXPECT_TRUE(model.boundsFixed);
  EXPECT_NEAR(model.boundsMax.x, 10967.0f, 0.01f);
  EXPECT_NEAR(model.boundsMin.x, 9033.0f, 0.01f);
  EXPECT_NEAR(model.boundsMax.y, 580.0f, 0.01f);
  EXPECT_NEAR(model.boundsMin.y, 154.0f, 0.01f);
  EXPECT_NEAR(model.boundsMax.z, 20820.0f, 0.01f);
  EXPECT_NEAR(model.boundsMin.z, 19180.0f, 0.01f);
  EXPECT_EQ(sceneMax, model.boundsMax);
  EXPECT_EQ(sceneMin, model.boundsMin);
}

TEST(GeneratedProject, ReadsBackWhatTheGeneratorWrote) {
  ReaderTestFolder folder;
  const std::string path = (folder.Path() / "Gen.KVX").string();
  samples::ProjectOptions options;
  options.seed = 3;
  options.triangles = 20000;
  samples::GeneratedProject written;
  ASSERT_TRUE(samples::WriteProject(path, options, &written));
  EXPECT_TRUE(std::filesystem::exists(folder.Path() / "Gen_photo.bmp"));
  Model model;
  math::float3 sceneMax{-FLT_MAX, -FLT_MAX, -FLT_MAX};
  math::float3 sceneMin{FLT_MAX, FLT_MAX, FLT_MAX};
  projectfile::LoadProjectFileWithoutDevice(model, path, sceneMax, sceneMin, nullptr);
  const Summary summary = Summarise(model);
  EXPECT_EQ(summary.triangles, written.triangles);
  EXPECT_EQ(summary.labels, written.holes);
  EXPECT_TRUE(summary.textured);
  EXPECT_EQ(summary.itemsOfKind.at(KindTriangles), 8u + 1 + 1);
  EXPECT_EQ(summary.itemsOfKind.at(KindLines), 16u);
  EXPECT_EQ(summary.itemsOfKind.at(KindSurfaces), 8u);
  EXPECT_EQ(summary.itemsOfKind.at(KindBlocks), 8u);
  EXPECT_EQ(summary.itemsOfKind.at(KindDHoles), 30u);
  EXPECT_EQ(model.objects[3]->VerticesPNC().size(), 36 * written.blocks);
  // The same seed gives the same bytes.
  ReaderTestFolder other;
  const std::string again = (other.Path() / "Gen.KVX").string();
  ASSERT_TRUE(samples::WriteProject(again, options));
  const auto contents = [](const std::string& file) {
    std::string bytes(std::filesystem::file_size(file), '\0');
    std::ifstream(file, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
  };
  EXPECT_EQ(contents(path), contents(again));
}

}  // namespace
