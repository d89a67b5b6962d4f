// Records written by the objects and read back by the project-file reader:
// the same items, elements and positions up to the six decimals written.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "WriterTestSupport.h"
#include "scene/Model.h"
#include "scene/ProjectFileReader.h"
#include "scene/ZuLines.h"
#include "scene/ZuSurfaces.h"
#include "scene/ZuTriangles.h"
#include "tests/unit/reader/ReaderTestFiles.h"

namespace writer_test {
namespace {

using math::float3;
using math::float4;

// The value the reader gets from the text the writer makes of it.
float AsWrittenAndRead(float value) {
  // "%f" keeps six decimals, so for example 1e-7f becomes "0.000000" and reads back as 0. The text
  // is parsed as a double and then narrowed to float, as the reader is expected to do.
  char text[64];
  std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
  return static_cast<float>(std::strtod(text, nullptr));
}

float3 AsWrittenAndRead(float3 p) { return {AsWrittenAndRead(p.x), AsWrittenAndRead(p.y), AsWrittenAndRead(p.z)}; }

// With asWritten, each position is passed through the text round trip, so the written vertices can
// be compared exactly with those read back.
template <class Vertex>
std::vector<float3> Positions(const std::vector<Vertex>& vertices, bool asWritten) {
  std::vector<float3> positions;
  for (const Vertex& v : vertices) positions.push_back(asWritten ? AsWrittenAndRead(v.position) : v.position);
  return positions;
}

TEST(ReadBack, WrittenRecordsComeBackWithTheirItemsElementsAndPositions) {
  // Colour -5, colour2 -1 and colourMode 2 check that signed and unusual item fields pass through
  // the file unchanged.
  auto lines = WithItem<ZuLines>("haul road north", -5);
  AddSegment(*lines, {0.1f, -1234.5678f, 1e-7f}, {3.14159274f, 2.5e6f, -0.0000004f});
  AddSegment(*lines, {-7, 8, 9}, {0.3333333f, 1e9f, -2.0000005f});
  auto surfaces = WithItem<ZuSurfaces>("Contour 5", 0xabcdef);
  AddSegment(*surfaces, {1, 2, 3}, {4, 5, 6});
  auto triangles = WithItem<ZuTriangles>("Pit wall", 7);
  triangles->mItems[0]->colour2 = -1;
  triangles->mItems[0]->colourMode = 2;
  AddTriangle(*triangles, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 0, 1});
  AddTriangle(*triangles, {5, 5, 5}, {6.125f, 5, 5}, {5, 6, 5.75f}, {0.5f, 0.25f, 1, 1});
  const std::vector<ZuGeometryObject*> written{lines.get(), surfaces.get(), triangles.get()};
  std::string text;
  // The three records are concatenated into one file, to be read back as three objects in write
  // order.
  for (ZuGeometryObject* object : written) text += Written(*object);

  const ReaderTestFolder folder;
  Model model;
  float3 sceneMax{-FLT_MAX, -FLT_MAX, -FLT_MAX}, sceneMin{FLT_MAX, FLT_MAX, FLT_MAX};
  projectfile::LoadProjectFileWithoutDevice(model, folder.Write("drawn.LIN", text), sceneMax, sceneMin, nullptr);
  // One object per record, in the order written, with the kind, item fields, element starts and
  // indices of each matched.
  ASSERT_EQ(model.objects.size(), written.size());
  for (std::size_t o = 0; o < written.size(); ++o) {
    const ZuGeometryObject& read = *model.objects[o];
    const GeometryItem& item = *written[o]->mItems[0];
    SCOPED_TRACE(item.name);
    ASSERT_EQ(read.mKind, written[o]->mKind);
    ASSERT_EQ(read.mItems.size(), 1u);
    EXPECT_EQ(read.mItems[0]->name, item.name);
    EXPECT_EQ(read.mItems[0]->colourMode, item.colourMode);
    EXPECT_EQ(read.mItems[0]->colour1, item.colour1);
    EXPECT_EQ(read.mItems[0]->colour2, item.colour2);
    EXPECT_EQ(read.mItems[0]->elementStarts, item.elementStarts);
    EXPECT_EQ(read.mIndices, written[o]->mIndices);
  }
  // The read positions are compared as they are, and the written ones after rounding: 1e-7f and
  // -0.0000004f must both come back as 0.
  EXPECT_EQ(Positions(model.objects[0]->VerticesPC(), false), Positions(lines->mVertices, true));
  EXPECT_EQ(Positions(model.objects[1]->VerticesPC(), false), Positions(surfaces->mVertices, true));
  EXPECT_EQ(Positions(model.objects[2]->VerticesPNCT(), false), Positions(triangles->mVertices, true));
  // Segments come back in the item's colour (-5 keeps its low byte 251),
  // triangles in their first vertex's colour in steps of 1/255.
  for (const VertexPC& v : model.objects[0]->VerticesPC()) EXPECT_EQ(v.colour, (float4{251 / 255.0f, 0, 0, 1}));
  for (const VertexPC& v : model.objects[1]->VerticesPC()) {
    // 0xabcdef is read with its low byte as red: red 0xef, green 0xcd, blue 0xab.
    EXPECT_EQ(v.colour, (float4{0xef / 255.0f, 0xcd / 255.0f, 0xab / 255.0f, 1}));
  }
  const auto& readTriangles = model.objects[2]->VerticesPNCT();
  ASSERT_EQ(readTriangles.size(), 6u);
  for (std::size_t v = 0; v < 3; ++v) EXPECT_EQ(readTriangles[v].colour, (float4{1, 0, 0, 1}));
  for (std::size_t v = 3; v < 6; ++v) {
    // The second triangle's colour {0.5, 0.25, 1, 1} is truncated channel by channel: 0.5*255 =
    // 127.5 gives 127, and 0.25*255 = 63.75 gives 63.
    EXPECT_EQ(readTriangles[v].colour, (float4{127 / 255.0f, 63 / 255.0f, 1, 1}));
  }
}

}  // namespace
}  // namespace writer_test
