/*
 * Checks that project files load into a Model with the expected objects, items, collar labels and
 * bounds, whether the file is the bundled sample or one written by the sample generator. Summary
 * and Summarise reduce a model to counts so a generated project can be checked against what
 * WriteProject reports it wrote. Contents turns everything a load leaves behind into one byte
 * string, so loads through different token sources can be compared exactly. Each test builds a
 * fresh Model and starts the scene bounds inverted at plus and minus FLT_MAX before loading.
 */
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
#include "scene/ProjectFileStream.h"
#include "scene/ZuDHoles.h"
#include "scene/ZuTriangles.h"

namespace {

// Counts taken from one loaded model: items per object kind, triangles and collar labels, and
// whether any triangle item is textured.
struct Summary {
  std::map<std::uint32_t, std::size_t> itemsOfKind;
  std::size_t triangles = 0;
  std::size_t labels = 0;
  bool textured = false;
};

Summary Summarise(const Model& model) {
  Summary summary;
  for (const auto& object : model.objects) {
    // Plain assignment, so if two objects share a kind the last one's item count is kept.
    summary.itemsOfKind[object->mKind] = object->mItems.size();
    if (const auto* triangles = dynamic_cast<const ZuTriangles*>(object.get())) {
      // Vertex count over three: 60000 vertices gives 20000 triangles, which matches only while
      // each triangle keeps its own three vertices.
      summary.triangles = triangles->mVertices.size() / 3;
      // Ends true once any triangle item is textured and stays true.
      for (const auto& item : triangles->mItems) summary.textured = summary.textured || item->textured;
    }
    if (const auto* holes = dynamic_cast<const ZuDHoles*>(object.get())) summary.labels = holes->mCollarLabels.size();
  }
  return summary;
}

TEST(SampleFileBundled, LoadsWithEveryKindNamesAndBounds) {
  Model model;
  math::float3 sceneMax{-FLT_MAX, -FLT_MAX, -FLT_MAX};
  math::float3 sceneMin{FLT_MAX, FLT_MAX, FLT_MAX};
  ASSERT_TRUE(std::filesystem::exists(SAMPLE_PROJECT));
  // 2u << 20 is 2 MiB, the size the bundled sample must stay under.
  EXPECT_LT(std::filesystem::file_size(SAMPLE_PROJECT), 2u << 20);
  projectfile::LoadProjectFileWithoutDevice(model, SAMPLE_PROJECT, sceneMax, sceneMin, nullptr);
  std::vector<std::uint32_t> kinds;
  for (const auto& object : model.objects) kinds.push_back(object->mKind);
  // The objects come in this kind order, and the fixed indexes used below depend on it.
  EXPECT_EQ(kinds, (std::vector<std::uint32_t>{KindTriangles, KindLines, KindSurfaces, KindBlocks, KindPoints,
                                               KindDHoles}));
  // Stops the test before objects[5] is indexed if fewer than six objects were read.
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
  // The load copies the fixed bounds into the scene bounds, so exact equality is expected here.
  EXPECT_EQ(sceneMax, model.boundsMax);
  EXPECT_EQ(sceneMin, model.boundsMin);
}

TEST(SampleFileGeneratedProject, ReadsBackWhatTheGeneratorWrote) {
  ReaderTestFolder folder;
  const std::string path = (folder.Path() / "Gen.KVX").string();
  samples::ProjectOptions options;
  options.seed = 3;
  options.triangles = 20000;
  samples::GeneratedProject written;
  ASSERT_TRUE(samples::WriteProject(path, options, &written));
  // WriteProject also writes an image beside the project, named from its stem with _photo.bmp
  // added.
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
  // The fourth object, blocks by the order checked in the bundled test, holds 36 PNC vertices for
  // each block written.
  EXPECT_EQ(model.objects[3]->VerticesPNC().size(), 36 * written.blocks);
  // The same seed gives the same bytes.
  ReaderTestFolder other;
  const std::string again = (other.Path() / "Gen.KVX").string();
  // Same path name and options in another folder, without asking for the written record; only the
  // bytes are compared.
  ASSERT_TRUE(samples::WriteProject(again, options));
  const auto contents = [](const std::string& file) {
    // The whole file is read into a string sized from file_size.
    std::string bytes(std::filesystem::file_size(file), '\0');
    std::ifstream(file, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
  };
  EXPECT_EQ(contents(path), contents(again));
}

// Everything a load leaves in a model, as bytes.
std::string Contents(const Model& model, math::float3 sceneMax, math::float3 sceneMin) {
  // Bounds, vertices, indices, item fields and labels are appended as raw memory, so equal strings
  // mean the loads agree exactly.
  std::string bytes;
  const auto add = [&bytes](const void* data, std::size_t size) {
    bytes.append(static_cast<const char*>(data), size);
  };
  add(&sceneMax, sizeof sceneMax);
  add(&sceneMin, sizeof sceneMin);
  add(&model.boundsMax, sizeof model.boundsMax);
  add(&model.boundsMin, sizeof model.boundsMin);
  for (const auto& object : model.objects) {
    add(&object->mKind, sizeof object->mKind);
    const auto& pc = object->VerticesPC();
    const auto& pnc = object->VerticesPNC();
    const auto& pnct = object->VerticesPNCT();
    add(pc.data(), pc.size() * sizeof(VertexPC));
    add(pnc.data(), pnc.size() * sizeof(VertexPNC));
    add(pnct.data(), pnct.size() * sizeof(VertexPNCT));
    add(object->mIndices.data(), object->mIndices.size() * sizeof(std::uint32_t));
    for (const auto& item : object->mItems) {
      // The newline ends each name, so one name running into the next cannot make two different
      // lists match.
      bytes += item->name + '\n';
      add(&item->firstIndex, sizeof item->firstIndex);
      add(&item->colourMode, sizeof item->colourMode);
      add(&item->colour1, sizeof item->colour1);
      add(&item->colour2, sizeof item->colour2);
    }
    if (const auto* holes = dynamic_cast<const ZuDHoles*>(object.get())) {
      for (const auto& label : holes->mCollarLabels) {
        add(&label.position, sizeof label.position);
        bytes += label.name + '\n';
      }
    }
  }
  return bytes;
}

// The model is the same whether blocks are prepared ahead by workers or not,
// and the same as reading the file with operator>> token by token.
TEST(SampleFileGeneratedProject, SameModelWhoeverReadsTheFile) {
  ReaderTestFolder folder;
  const std::string path = (folder.Path() / "Gen.KVX").string();
  samples::ProjectOptions options;
  options.seed = 5;
  options.triangles = 20000;
  ASSERT_TRUE(samples::WriteProject(path, options));
  const std::string directory = folder.Path().string() + "/";
  // Each call starts from a new model and inverted bounds, so no load sees state left by another.
  const auto load = [&](ProjectTokenSource& tokens) {
    Model model;
    math::float3 sceneMax{-FLT_MAX, -FLT_MAX, -FLT_MAX};
    math::float3 sceneMin{FLT_MAX, FLT_MAX, FLT_MAX};
    projectfile::ReadProjectRecords(model, tokens, directory, sceneMax, sceneMin, nullptr, nullptr);
    EXPECT_EQ(model.objects.size(), 6u);
    return Contents(model, sceneMax, sceneMin);
  };
  std::ifstream in(path, std::ios::binary);
  // The reference reading, given the file size as its length.
  IstreamTokenSource extracted(in, static_cast<std::int64_t>(std::filesystem::file_size(path)));
  const std::string expected = load(extracted);
  // Two block sizes times zero or three workers: four stream readings, each compared with the
  // reference; == inside EXPECT_TRUE keeps a mismatch from printing the binary strings.
  for (const std::size_t block : {std::size_t{4096}, ProjectFileStream::kBlockBytes}) {
    for (const unsigned workers : {0u, 3u}) {
      ProjectFileStream tokens(path, block, workers);
      EXPECT_TRUE(load(tokens) == expected) << "block " << block << ", workers " << workers;
    }
  }
}

}  // namespace
