// A project file read into the same objects, items and elements by both builds:
// record kinds, first indices, names, colours, flags, vertices and bounds.
// Compiled into a test of each build.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "scene/Model.h"
#include "scene/ProjectFileReader.h"
#include "scene/ZuBlocks.h"
#include "scene/ZuDHoles.h"
#include "scene/ZuLines.h"
#include "scene/ZuPoints.h"
#include "scene/ZuSurfaces.h"
#include "scene/ZuTriangles.h"
#include "tests/support/scene/ProjectRecords.h"
#include "tests/unit/reader/ReaderTestFiles.h"

namespace {

using math::float3;
using math::float4;

// The scene bounds start inverted, with the max at -FLT_MAX and the min at FLT_MAX, and the loader
// receives them by reference.
struct Loaded {
  Model model;
  float3 sceneMax{-FLT_MAX, -FLT_MAX, -FLT_MAX};
  float3 sceneMin{FLT_MAX, FLT_MAX, FLT_MAX};

  template <class Kind>
  const Kind& Object(std::size_t index) const {
    // An index out of range and an object of another kind both give null here. Either one becomes
    // a runtime_error naming the index, so a wrong object order fails with a message instead of
    // dereferencing null.
    const Kind* object = index < model.objects.size() ? dynamic_cast<const Kind*>(model.objects[index].get()) : nullptr;
    if (!object) throw std::runtime_error("no object of the kind at index " + std::to_string(index));
    return *object;
  }
};

void Load(Loaded& loaded, const std::string& text) {
  // The folder is local to Load and outlives the call that reads the written project.kvx. The file
  // is loaded without a device, and the last argument is null.
  const ReaderTestFolder folder;
  projectfile::LoadProjectFileWithoutDevice(loaded.model, folder.Write("project.kvx", text), loaded.sceneMax,
                                            loaded.sceneMin, nullptr);
}

struct ItemFields {
  std::int32_t firstIndex;
  std::string name;
  std::int32_t colourMode;
  std::int32_t colour1;
  std::int32_t colour2;
  bool textured;
  // The defaulted == compares every field, so two vectors of ItemFields compare equal only when
  // every item matches in order.
  bool operator==(const ItemFields&) const = default;
};

// Besides collecting the compared fields, this checks that each item keeps menuId 0, stays visible
// and opaque, and has a null texture. That includes the item read as textured.
std::vector<ItemFields> Fields(const ZuGeometryObject& object) {
  std::vector<ItemFields> fields;
  for (const auto& item : object.mItems) {
    EXPECT_EQ(item->menuId, 0u);
    EXPECT_TRUE(item->visible);
    EXPECT_FALSE(item->transparent);
    EXPECT_EQ(item->texture, nullptr);
    fields.push_back({item->firstIndex, item->name, item->colourMode, item->colour1, item->colour2, item->textured});
  }
  return fields;
}

template <class Vertex>
std::vector<float4> Colours(const std::vector<Vertex>& vertices) {
  std::vector<float4> colours;
  for (const Vertex& vertex : vertices) colours.push_back(vertex.colour);
  return colours;
}

// Expands runs of colours: {{6, red}, {3, green}} gives 9 colours, 6 red then 3 green.
std::vector<float4> Repeated(std::vector<std::pair<std::size_t, float4>> runs) {
  std::vector<float4> colours;
  for (const auto& [count, colour] : runs) colours.insert(colours.end(), count, colour);
  return colours;
}

TEST(ReadingAlike, EveryRecordKindGivesTheSameItemsAndElements) {
  // The project of every kind, a second lines record, a refused triangles
  // record and a textured one after it.
  const std::string text =
      scene_test::EveryKindProject() + scene_test::LinesRecord("Fence", {"0,0,0,10,10,0"}, 16711680) +
      "\"Torvek\",\"T3\",2,4,1,12\n0,255,0,\"texture_yes\"\n\"refused\",0\n500,500,500,600,600,600,700,700,700,255\n"
      "\"Torvek\",\"T3texture\",2,4,4,12\n0,255,0,\"missing.bmp\"\n\"photo\",0\n"
      "0,0,0,1,0,0,0,1,0,16711680\n0.25,0.5,0,0.75,1,0,1,1,0\n0,0,0,1,0,0,0,1,0,65280\n0,0,0,1,0,0,1,1,0\n";
  Loaded loaded;
  Load(loaded, text);

  std::vector<std::uint32_t> kinds;
  for (const auto& object : loaded.model.objects) kinds.push_back(object->mKind);
  // The order of the records in the text decides the order of the objects. The second lines record
  // joins the first lines object rather than adding a seventh object.
  ASSERT_EQ(kinds, (std::vector<std::uint32_t>{KindTriangles, KindLines, KindSurfaces, KindBlocks, KindPoints,
                                               KindDHoles}));
  EXPECT_EQ(loaded.model.objectCount, 6u);

  const float4 red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1};
  const auto& triangles = loaded.Object<ZuTriangles>(0);
  // The refused record adds no item. Ramp starts at index 6, after Pit's 6 vertices, and the
  // textured photo starts at 9, after Ramp's 3.
  EXPECT_EQ(Fields(triangles), (std::vector<ItemFields>{{0, "Pit", 0, 255, 255, false},
                                                        {6, "Ramp", 0, 65280, 65280, false},
                                                        {9, "photo", 0, 255, 0, true}}));
  const auto triangleVertices = triangles.VerticesPNCT();
  ASSERT_EQ(triangleVertices.size(), 15u);
  // The 15 triangle vertices: 6 from Pit, 3 from Ramp, and 6 from photo's two triangles, in red,
  // green, blue and green.
  EXPECT_EQ(Colours(triangleVertices), Repeated({{6, red}, {3, green}, {3, blue}, {3, green}}));
  EXPECT_EQ(triangleVertices[2].position, (float3{100, 0, 100}));
  // Vertex 9 is photo's first vertex, and it takes the first texture coordinates of its record,
  // 0.25 and 0.5.
  EXPECT_EQ(triangleVertices[9].texCoord, (math::float2{0.25f, 0.5f}));
  EXPECT_EQ(triangleVertices[11].texCoord, (math::float2{1, 1}));

  const auto& lines = loaded.Object<ZuLines>(1);
  // Colour 255 gives red vertices and 16711680 gives blue, so the low byte of a colour is red.
  // Fence starts at 4, after the 4 Roads vertices.
  EXPECT_EQ(Fields(lines), (std::vector<ItemFields>{{0, "Roads", 0, 255, 0, false}, {4, "Fence", 0, 16711680, 0, false}}));
  const auto lineVertices = lines.VerticesPC();
  EXPECT_EQ(Colours(lineVertices), Repeated({{4, red}, {2, blue}}));
  ASSERT_EQ(lineVertices.size(), 6u);
  EXPECT_EQ(lineVertices[5].position, (float3{10, 0, 10}));

  const auto& surfaces = loaded.Object<ZuSurfaces>(2);
  EXPECT_EQ(Fields(surfaces), (std::vector<ItemFields>{{0, "Contour 5", 0, 3973180, 0, false}}));
  // 3973180 splits into the bytes 60, 160 and 60, each divided by 255.
  EXPECT_EQ(Colours(surfaces.VerticesPC()), Repeated({{4, {60 / 255.0f, 160 / 255.0f, 60 / 255.0f, 1}}}));

  const auto& blocks = loaded.Object<ZuBlocks>(3);
  EXPECT_EQ(Fields(blocks), (std::vector<ItemFields>{{0, "Blocks", 0, 15534848, 0, false}}));
  EXPECT_EQ(blocks.mBlockSize, (float3{9.2f, 9.2f, 9.2f}));
  EXPECT_EQ(blocks.VerticesPNC().size(), 72u);

  const auto& points = loaded.Object<ZuPoints>(4);
  EXPECT_EQ(Fields(points), (std::vector<ItemFields>{{0, "Stations", 0, 16711935, 0, false}}));
  // 16711935 has red and blue bytes of 255 and green 0, which gives magenta.
  EXPECT_EQ(Colours(points.VerticesPC()), Repeated({{3, {1, 0, 1, 1}}}));

  const auto& holes = loaded.Object<ZuDHoles>(5);
  EXPECT_EQ(Fields(holes), (std::vector<ItemFields>{{0, "DH-001", 0, 16646144, 0, false}}));
  EXPECT_EQ(holes.VerticesPC().size(), 4u);
  ASSERT_EQ(holes.mCollarLabels.size(), 1u);
  EXPECT_EQ(holes.mCollarLabels[0].name, "DH-001");
  EXPECT_EQ(holes.mCollarLabels[0].position, (float3{50, 20, 50}));

  // Every object's index array is 0, 1, ..., n-1, so indices are never shared between vertices.
  for (const auto& object : loaded.model.objects) {
    std::vector<std::uint32_t> identity(object->mIndices.size());
    for (std::size_t k = 0; k < identity.size(); ++k) identity[k] = static_cast<std::uint32_t>(k);
    EXPECT_EQ(object->mIndices, identity) << "kind " << object->mKind;
  }
  EXPECT_FALSE(loaded.model.boundsFixed);
  // The centre is (max + min) / 2 = (80, 0, 50), and the half extent is (max - min) / 2 = (80, 20,
  // 50).
  EXPECT_EQ(loaded.model.boundsMax, (float3{160, 20, 100}));
  EXPECT_EQ(loaded.model.boundsMin, (float3{0, -20, 0}));
  EXPECT_EQ(loaded.model.centre, (float3{80, 0, 50}));
  EXPECT_EQ(loaded.model.halfExtent, (float3{80, 20, 50}));
  EXPECT_EQ(loaded.sceneMax, loaded.model.boundsMax);
  EXPECT_EQ(loaded.sceneMin, loaded.model.boundsMin);
}

// The MAX record's rows are max,min pairs, and they become x, z and y of the bounds: 100,-100
// gives x, 200,-200 gives z, and 30,-30 gives y.
TEST(ReadingAlike, AMaxRecordFixesTheBoundsForTheRestOfTheFile) {
  Loaded loaded;
  Load(loaded, "\"Torvek\",\"MAX\"\n100,-100\n200,-200\n30,-30\n" +
                   scene_test::LinesRecord("Road", {"1000,1000,1000,-5000,2,3"}, 255));
  // The line record reaches 1000 and -5000, yet the fixed bounds stay as the MAX record set them.
  EXPECT_TRUE(loaded.model.boundsFixed);
  EXPECT_EQ(loaded.model.boundsMax, (float3{100, 30, 200}));
  EXPECT_EQ(loaded.model.boundsMin, (float3{-100, -30, -200}));
  EXPECT_EQ(loaded.sceneMax, (float3{100, 30, 200}));
  // The line outside the fixed bounds is still read, with both of its vertices.
  EXPECT_EQ(loaded.Object<ZuLines>(0).VerticesPC().size(), 2u);
}

}  // namespace
