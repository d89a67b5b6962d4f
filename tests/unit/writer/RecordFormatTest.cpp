// The LIN, SUP and T3 records that the geometry objects write, line by line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>

#include "WriterTestSupport.h"
#include "scene/RecordLineWriter.h"
#include "scene/ZuBlocks.h"
#include "scene/ZuDHoles.h"
#include "scene/ZuLines.h"
#include "scene/ZuPoints.h"
#include "scene/ZuSurfaces.h"
#include "scene/ZuTriangles.h"

namespace writer_test {
namespace {

using Strings = std::vector<std::string>;

// A record is a header, three item lines, then one data line per segment. Coordinates are written
// in x, z, y order: {1, 2, 3} gives 1, 3, 2. The header's fifth field is the segment count (2),
// and colour 0xffff appears as 65535.
TEST(RecordFormatTest, DrawnLinesGiveALinRecord) {
  auto lines = WithItem<ZuLines>("DrawnLines", 0xffff);
  AddSegment(*lines, {1, 2, 3}, {4, 5, 6});
  AddSegment(*lines, {-0.5f, 0, 0.25f}, {7, 8, 9});
  EXPECT_EQ(Lines(Written(*lines)), (Strings{
                                        R"("Torvek","LIN",3,4,2,6)",
                                        R"(65535,2,0,#FALSE#)",
                                        R"("DrawnLines",0,0,"")",
                                        R"(#TRUE#,"NOTRANS","D3","D4")",
                                        R"(1.000000,3.000000,2.000000,4.000000,6.000000,5.000000)",
                                        R"(-0.500000,0.250000,0.000000,7.000000,9.000000,8.000000)",
                                    }));
}

// The same swap holds for SUP: {10, -20, 30.5} is written as 10, 30.5, -20, under a header
// counting one segment.
TEST(RecordFormatTest, DrawnSurfacesGiveASupRecord) {
  auto surfaces = WithItem<ZuSurfaces>("DrawnSurfaces", 0xff00);
  AddSegment(*surfaces, {10, -20, 30.5f}, {0, 0, 0});
  EXPECT_EQ(Lines(Written(*surfaces)), (Strings{
                                           R"("Torvek","SUP",2,4,1,6)",
                                           R"(65280,1,0,"D1")",
                                           R"("DrawnSurfaces","D2","D3",#TRUE#)",
                                           R"(10.000000,30.500000,-20.000000,0.000000,0.000000,0.000000)",
                                       }));
}

// Each T3 data line has nine swapped coordinates, then the packed colour of the triangle's first
// vertex. {1, 0, 0, 1} gives 255, and {0.5, 0.5, 0, 1} gives 127 + 127*256 = 32639. The blue given
// to vertex 4 changes nothing.
TEST(RecordFormatTest, DrawnTrianglesGiveAT3RecordWithTheFirstVertexColour) {
  auto triangles = WithItem<ZuTriangles>("DrawnTriangles", 0xff);
  AddTriangle(*triangles, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {1, 0, 0, 1});
  AddTriangle(*triangles, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0.5f, 0.5f, 0, 1});
  triangles->mVertices[4].colour = {0, 0, 1, 1};  // only the first vertex counts
  EXPECT_EQ(Lines(Written(*triangles)),
            (Strings{
                R"("Torvek","T3",2,4,2,12)",
                R"(0,255,0,"D1")",
                R"("DrawnTriangles","TRANS","D4",#TRUE#)",
                R"(1.000000,3.000000,2.000000,4.000000,6.000000,5.000000,7.000000,9.000000,8.000000,255,0,"D1")",
                R"(0.000000,0.000000,0.000000,1.000000,0.000000,0.000000,0.000000,1.000000,0.000000,32639,0,"D1")",
            }));
}

// With no triangles, the header count is 0 and only the header and two item lines are written. The
// item line carries colourMode, colour1 and colour2 in decimal: 1, -5 and 0xabcdef = 11259375.
TEST(RecordFormatTest, ItemFieldsAreWrittenAsTheyAre) {
  auto triangles = WithItem<ZuTriangles>("Pit wall", -5);
  triangles->mItems[0]->colourMode = 1;
  triangles->mItems[0]->colour2 = 0xabcdef;
  const Strings lines = Lines(Written(*triangles));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], R"("Torvek","T3",2,4,0,12)");
  EXPECT_EQ(lines[1], R"(1,-5,11259375,"D1")");
  EXPECT_EQ(lines[2], R"("Pit wall","TRANS","D4",#TRUE#)");
}

// The second item starts at index 2, after the first segment; its segment is not written, so the
// header counts 1 and only the first segment's data line follows.
TEST(RecordFormatTest, OnlyTheFirstItemIsWritten) {
  auto lines = WithItem<ZuLines>("first", 1);
  AddSegment(*lines, {1, 1, 1}, {2, 2, 2});
  auto second = std::make_unique<GeometryItem>();
  second->firstIndex = 2;
  second->name = "second";
  lines->AddItem(std::move(second));
  AddSegment(*lines, {3, 3, 3}, {4, 4, 4});
  const Strings written = Lines(Written(*lines));
  ASSERT_EQ(written.size(), 5u);
  EXPECT_EQ(written[0], R"("Torvek","LIN",3,4,1,6)");
  EXPECT_EQ(written[4], "1.000000,1.000000,1.000000,2.000000,2.000000,2.000000");
}

// Objects with no item write nothing, and points, blocks and drill holes write nothing even with
// an item and data.
TEST(RecordFormatTest, ObjectsWithoutItemsAndKindsWithoutRecordsWriteNothing) {
  std::vector<std::unique_ptr<ZuGeometryObject>> objects;
  objects.push_back(std::make_unique<ZuLines>());
  objects.push_back(std::make_unique<ZuSurfaces>());
  objects.push_back(std::make_unique<ZuTriangles>());
  auto points = WithItem<ZuPoints>("points", 1);
  math::float3 max{}, min{};
  points->AddPoint({1, 2, 3}, kRed, false, max, min);
  objects.push_back(std::move(points));
  auto blocks = WithItem<ZuBlocks>("blocks", 1);
  blocks->AddBlock({1, 2, 3}, kRed, false, max, min);
  objects.push_back(std::move(blocks));
  auto holes = WithItem<ZuDHoles>("holes", 1);
  AddSegment(*holes, {1, 2, 3}, {4, 5, 6});
  objects.push_back(std::move(holes));
  for (const auto& object : objects) EXPECT_EQ(Written(*object), "") << "kind " << object->mKind;
}

TEST(RecordFormatTest, AnElementOutsideTheArraysIsLeftOut) {
  auto lines = WithItem<ZuLines>("broken", 1);
  AddSegment(*lines, {1, 1, 1}, {2, 2, 2});
  // Start 8 lies past the two vertices present, so that element is dropped and the header still
  // counts 1.
  lines->mItems[0]->AddElementStart(8);  // no vertices behind it
  const Strings written = Lines(Written(*lines));
  ASSERT_EQ(written.size(), 5u);
  EXPECT_EQ(written[0], R"("Torvek","LIN",3,4,1,6)");
}

// Records every position given to it, in order.
class RecordingProgress : public ProgressWindow {
 public:
  void SetPosition(int position) override { positions.push_back(position); }
  std::vector<int> positions;
};

TEST(RecordFormatTest, TheProgressBarFollowsTheDataLines) {
  auto lines = WithItem<ZuLines>("DrawnLines", 0xffff);
  for (int i = 0; i < 4; ++i) AddSegment(*lines, {0, 0, 0}, {1, 1, 1});
  RecordingProgress progress;
  Written(*lines, &progress);
  // For four data lines, the position before line i is i*10000/4: 0, 2500, 5000, 7500. Nothing is
  // reported after the last line.
  EXPECT_EQ(progress.positions, (std::vector<int>{0, 2500, 5000, 7500}));
}

std::string FormattedByWriter(float value) {
  std::ostringstream out;
  {
    // The inner scope ends the writer's lifetime before out.str() is read, so output the writer
    // completes when destroyed is included.
    RecordLineWriter line(out);
    line.Fixed(value);
  }
  return out.str();
}

std::string FormattedByPrintf(float value) {
  char text[128];
  std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
  return text;
}

TEST(RecordFormatTest, CoordinatesAreFormattedAsPrintfFixed) {
  const float inf = std::numeric_limits<float>::infinity();
  // Cases include signed zero, values near the 5e-7 rounding edge, exact binary halfway cases such
  // as 0.0078125 (1/128, seven decimals), infinities, the largest negative float, and 16777217.0f
  // (stored as 16777216).
  const std::vector<float> table{0.0f,       -0.0f,      -0.5f,    0.1f,          1e-7f,        5e-7f,
                                 -4.9999e-7f, 123456.789f, 1e10f,  -3.4028235e38f, 2.0000005f,  0.0000015f,
                                 inf,        -inf,       16777217.0f,   0.0078125f,   0.0234375f,  -0.0078125f,
                                 8.9e12f,    9.1e12f,    -2.5e13f,      1e-6f,        4.999999e-7f};
  for (const float value : table) EXPECT_EQ(FormattedByWriter(value), FormattedByPrintf(value)) << value;

  // The fixed seed 7 repeats the same values on every run. Random bit patterns reach every
  // exponent, subnormals and infinities included; NaN patterns are skipped, and the printed word
  // reproduces a failure.
  std::mt19937 random(7);
  std::uniform_int_distribution<std::uint32_t> bits;
  for (int i = 0; i < 20000; ++i) {
    std::uint32_t word = bits(random);
    float value;
    std::memcpy(&value, &word, sizeof value);
    if (std::isnan(value)) continue;
    ASSERT_EQ(FormattedByWriter(value), FormattedByPrintf(value)) << word;
  }
  // A second pass over ordinary magnitudes, where most real coordinates fall.
  std::uniform_real_distribution<float> plain(-100000.0f, 100000.0f);
  for (int i = 0; i < 20000; ++i) {
    const float value = plain(random);
    ASSERT_EQ(FormattedByWriter(value), FormattedByPrintf(value)) << value;
  }
}

TEST(RecordFormatTest, ColoursArePackedFromTruncatedChannelBytes) {
  struct Case {
    math::float4 colour;
    std::int32_t packed;
  };
  // Each channel is multiplied by 255 and truncated, and its low byte is packed as R | G<<8 |
  // B<<16, with alpha ignored. For example, 2.0 gives 510 = 0x1fe, which keeps 0xfe = 254, and
  // -1.0 in blue gives -255, which keeps 0x01, giving 0x010000.
  const std::vector<Case> cases{
      {{1, 0, 0, 1}, 255},
      {{0.5f, 0.5f, 0, 1}, 32639},
      {{0, 0, 1, 0}, 0xff0000},
      {{1, 1, 1, 1}, 0xffffff},
      {{2.0f, 0, 0, 1}, 254},  // 510 keeps its low byte
      {{std::numeric_limits<float>::quiet_NaN(), 1e30f, -1.0f, 1}, 0x010000},  // -255 keeps 0x01
  };
  for (const Case& c : cases) EXPECT_EQ(PackColour(c.colour), c.packed) << c.packed;
}

}  // namespace
}  // namespace writer_test
