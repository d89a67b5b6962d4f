/*
 * Loads small project files written on the fly and checks the objects, items, vertices, bounds and
 * progress the loader produces for each record kind. The kinds are LIN lines, T3 and T3texture
 * triangles, BLKKVX blocks, SUP surfaces, PTS points, SONKVX drill holes, SONNAMES labels and MAX
 * bounds. Coordinates are stored with y and z swapped, so the file's 1,2,3 becomes (1, 3, 2). Load
 * writes the text into a fresh folder and loads it without a device into a Loaded, which records
 * every progress position. Loaded::Object casts an object to the expected kind or throws.
 */
#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ReaderTestFiles.h"
#include "scene/Model.h"
#include "scene/ProjectFileReader.h"
#include "scene/ZuBlocks.h"
#include "scene/ZuDHoles.h"
#include "scene/ZuLines.h"
#include "scene/ZuPoints.h"
#include "scene/ZuSurfaces.h"
#include "scene/ZuTriangles.h"

namespace {

using math::float3;
using math::float4;

// Header prefix up to the element count; callers append the count and a final field.
constexpr const char* kLinHeader = "\"Torvek\",\"LIN\",3,4,";

// Keeps each position the loader reports, in order, so tests can check when and where the bar
// moved.
struct RecordingProgress final : ProgressWindow {
  void SetPosition(int position) override { positions.push_back(position); }
  std::vector<int> positions;
};

// A model loaded from a file written with the text, and the scene bounds.
struct Loaded {
  std::unique_ptr<Model> model = std::make_unique<Model>();
  // Bounds start inverted, so the first point read sets both.
  float3 sceneMax{-FLT_MAX, -FLT_MAX, -FLT_MAX};
  float3 sceneMin{FLT_MAX, FLT_MAX, FLT_MAX};
  RecordingProgress progress;

  // Kind of each object in the model's order, which the tests below show to be the order kinds
  // first occur in the file.
  std::vector<std::uint32_t> Kinds() const {
    std::vector<std::uint32_t> kinds;
    for (const auto& object : model->objects) kinds.push_back(object->mKind);
    return kinds;
  }
  template <typename Kind>
  const Kind& Object(std::size_t index = 0) const {
    const Kind* object =
        index < model->objects.size() ? dynamic_cast<const Kind*>(model->objects[index].get()) : nullptr;
    if (!object) throw std::runtime_error("no object of the kind at index " + std::to_string(index));
    return *object;
  }
};

// The folder and its file are removed when Load returns; the model keeps only what was read.
Loaded Load(const std::string& text, const std::string& fileName = "m.kvx") {
  ReaderTestFolder folder;
  Loaded loaded;
  projectfile::LoadProjectFileWithoutDevice(*loaded.model, folder.Write(fileName, text), loaded.sceneMax,
                                            loaded.sceneMin, &loaded.progress);
  EXPECT_EQ(loaded.model->objectCount, loaded.model->objects.size());
  return loaded;
}

// Builds a LIN record with \r\n line ends: the header with count, a line whose first field is the
// colour, a name line, a third line that is skipped, then the data lines.
std::string LinRecord(int count, const std::string& name, const std::vector<std::string>& lines, int colour = 255) {
  std::string text = std::string(kLinHeader) + std::to_string(count) + ",6\r\n" + std::to_string(colour) +
                     ",2,0,#FALSE#\r\n\"" + name + "\",0,0,\"\"\r\n#TRUE#,\"NOTRANS\",\"D3\",\"D4\"\r\n";
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

// line1 is the colour line. Tests put the colour mode, colour1, colour2 and the texture field in
// it, in that order.
std::string T3Record(int count, const std::string& line1, const std::string& name,
                     const std::vector<std::string>& lines) {
  std::string text = "\"Torvek\",\"T3\",2,4," + std::to_string(count) + ",12\r\n" + line1 + "\r\n\"" + name +
                     "\",\"TRANS\",\"D4\",#TRUE#\r\n";
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

// Each line holds two corners, x,y,z and x,y,z in file order.
const std::vector<std::string> kTwoSegments = {"1,2,3,4,5,6", "-1,-2,-3,7,8,9"};
// Three corners, then the colour 65280 and two more fields.
const std::string kTriangle = "0,0,0,1,0,0,0,1,0,65280,0,\"D1\"";

TEST(RecordsLin, OneRecordOfTwoSegments) {
  const Loaded loaded = Load(LinRecord(2, "crest 1", kTwoSegments));
  ASSERT_EQ(loaded.Kinds(), std::vector<std::uint32_t>{KindLines});
  const auto& lines = loaded.Object<ZuLines>();
  ASSERT_EQ(lines.mItems.size(), 1u);
  const GeometryItem& item = *lines.mItems[0];
  EXPECT_EQ(item.name, "crest 1");
  EXPECT_EQ(item.colour1, 255);
  EXPECT_EQ(item.elementCount, 2u);
  EXPECT_EQ(item.elementStarts, (std::vector<std::uint32_t>{0, 2}));
  // Each segment adds two vertices and two indices; elementStarts holds the first index of each
  // segment.
  EXPECT_EQ(lines.mIndices, (std::vector<std::uint32_t>{0, 1, 2, 3}));
  ASSERT_EQ(lines.mVertices.size(), 4u);
  EXPECT_EQ(lines.mVertices[0].position, (float3{1, 3, 2}));
  EXPECT_EQ(lines.mVertices[3].position, (float3{7, 9, 8}));
  // Colour 255 unpacks to red for every vertex of the record.
  for (const auto& v : lines.mVertices) EXPECT_EQ(v.colour, (float4{1, 0, 0, 1}));
  EXPECT_EQ(loaded.model->boundsMin, (float3{-1, -3, -2}));
  EXPECT_EQ(loaded.model->boundsMax, (float3{7, 9, 8}));
  // Bounds (-1, -3, -2) to (7, 9, 8) give the centre (3, 3, 3) and the half extent (4, 6, 5).
  EXPECT_EQ(loaded.model->centre, (float3{3, 3, 3}));
  EXPECT_EQ(loaded.model->halfExtent, (float3{4, 6, 5}));
  EXPECT_EQ(loaded.sceneMax, (float3{7, 9, 8}));
  EXPECT_EQ(loaded.sceneMin, (float3{-1, -3, -2}));
}

TEST(RecordsLin, SecondRecordAddsAnItemToTheSameObject) {
  const Loaded loaded = Load(LinRecord(2, "a", kTwoSegments) + LinRecord(1, "b", {"0,0,0,1,1,1"}, 65280));
  ASSERT_EQ(loaded.Kinds(), std::vector<std::uint32_t>{KindLines});
  const auto& lines = loaded.Object<ZuLines>();
  ASSERT_EQ(lines.mItems.size(), 2u);
  // The first record's four indices come first, so the second item starts at index 4. Vertex 5 is
  // its second vertex, in its own colour 65280.
  EXPECT_EQ(lines.mItems[1]->firstIndex, 4);
  EXPECT_EQ(lines.mItems[1]->name, "b");
  EXPECT_EQ(lines.mVertices[5].colour, (float4{0, 1, 0, 1}));
}

TEST(RecordsLin, LenientNumbersAndShortLines) {
  const Loaded loaded = Load(LinRecord(2, "n", {"12abc,abc,-1", ",,5,,"}, -1));
  const auto& lines = loaded.Object<ZuLines>();
  ASSERT_EQ(lines.mVertices.size(), 4u);
  // 12abc reads 12 and abc reads 0. The second corner of the first line has no fields, so it is
  // (0, 0, 0).
  EXPECT_EQ(lines.mVertices[0].position, (float3{12, -1, 0}));
  EXPECT_EQ(lines.mVertices[1].position, (float3{0, 0, 0}));
  // Empty fields are skipped, so ,,5,, has the single field 5 and its first corner is (5, 0, 0).
  EXPECT_EQ(lines.mVertices[2].position, (float3{5, 0, 0}));
  EXPECT_EQ(lines.mItems[0]->colour1, -1);
  // The item keeps colour -1 as read, while its vertices unpack it to red.
  EXPECT_EQ(lines.mVertices[0].colour, (float4{1, 0, 0, 1}));
}

TEST(RecordsLin, CountBeyondTheFileAndNegativeCount) {
  // The count far beyond the file stops at the two lines present. A negative count reads no data
  // line but still adds the item.
  const Loaded beyond = Load(LinRecord(2000000000, "x", kTwoSegments));
  EXPECT_EQ(beyond.Object<ZuLines>().mVertices.size(), 4u);
  const Loaded negative = Load(LinRecord(-1, "x", kTwoSegments));
  EXPECT_EQ(negative.Object<ZuLines>().mVertices.size(), 0u);
  EXPECT_EQ(negative.Object<ZuLines>().mItems.size(), 1u);
}

TEST(RecordsNames, BlanksEmptyNamesAndContinuation) {
  struct Case {
    std::string nameLines;
    std::string name;
    std::size_t segments;  // of the two data lines that follow the skipped line
  };
  const Case cases[] = {
      {"\"my name\",0,0,\"\"", "my name", 2},
      {"\"my   \t name\",0,0,\"\"", "my name", 2},
      {"\"\",0,0,\"\"", "", 2},
      {"x,0,0,\"\"", "", 2},
      {",,,", "", 2},
      // One field: the following tokens join the name up to one of another field count.
      {"\"abc\"", "abc\" #TRUE", 1},
      {"\"a b\" c\" ,,, d", "a b\" c", 2},
  };
  // Each case is a LIN record of count 2 whose name line varies. The segments column counts the
  // data lines still read as data after the name took its tokens.
  for (const auto& c : cases) {
    const std::string text = std::string(kLinHeader) + "2,6\n255\n" + c.nameLines +
                             "\n#TRUE#,\"NOTRANS\",\"D3\",\"D4\"\n1,1,1,2,2,2\n3,3,3,4,4,4\n";
    const Loaded loaded = Load(text);
    const auto& lines = loaded.Object<ZuLines>();
    EXPECT_EQ(lines.mItems[0]->name, c.name) << c.nameLines;
    EXPECT_EQ(lines.mVertices.size(), 2 * c.segments) << c.nameLines;
  }
}

TEST(RecordsHeaders, TagAndKeywordAreExact) {
  const std::string body = "1,2,0\n255\n\"n\",0\nskip\n1,2,3,4,5,6\n";
  // Tag and keyword must be quoted and match in case. A tag with nothing after it, or with text
  // after its closing quote, makes no header.
  for (const std::string header : {"Torvek,\"LIN\",3,4,", "\"torvek\",\"LIN\",3,4,", "\"Torvek\",LIN,3,4,",
                                   "\"Torvek\",\"lin\",3,4,", "\"Torvek\"", ",\"Torvek\"x,\"LIN\",3,4,"}) {
    const Loaded loaded = Load(header + body);
    EXPECT_TRUE(loaded.model->objects.empty()) << header;
  }
  // Empty fields between header fields are skipped, so extra commas do not stop a match.
  const Loaded loaded = Load(",,\"Torvek\",,\"LIN\",,3,4," + body);
  EXPECT_EQ(loaded.Kinds(), std::vector<std::uint32_t>{KindLines});
}

TEST(RecordsHeaders, CommaTokensBetweenRecordsAndAHeaderAtTheVeryEnd) {
  // Tokens made only of commas, between or before records, are passed over.
  const Loaded skipped = Load(",,,\n" + LinRecord(1, "a", {"1,1,1,2,2,2"}) + ",\n,,\n" + LinRecord(1, "b", {"0,0,0,1,1,1"}));
  EXPECT_EQ(skipped.Object<ZuLines>().mItems.size(), 2u);
  // A header that ends the file without white space after it is not read ...
  const Loaded lastHeader = Load(LinRecord(1, "a", {"1,1,1,2,2,2"}) + "\"Torvek\",\"PTS\",3,4,1,3");
  EXPECT_EQ(lastHeader.Kinds(), std::vector<std::uint32_t>{KindLines});
  // ... while a data line that ends the file is.
  const Loaded lastData = Load(std::string(kLinHeader) + "2,6\n255\n\"n\",0\nskip\n1,1,1,2,2,2\n3,3,3,4,4,4");
  EXPECT_EQ(lastData.Object<ZuLines>().mVertices.size(), 4u);
}

TEST(RecordsObjectOrder, KindsInTheOrderTheyFirstOccur) {
  const std::string lin = LinRecord(1, "l", {"1,1,1,2,2,2"});
  const std::string t3 = T3Record(1, "0,255,0,\"D1\"", "t", {kTriangle});
  EXPECT_EQ(Load(lin).Kinds(), std::vector<std::uint32_t>{KindLines});
  EXPECT_EQ(Load(lin + t3).Kinds(), (std::vector<std::uint32_t>{KindLines, KindTriangles}));
  EXPECT_EQ(Load(t3 + lin).Kinds(), (std::vector<std::uint32_t>{KindTriangles, KindLines}));
  // A later record of a kind already present joins that object instead of making a new one.
  EXPECT_EQ(Load(t3 + lin + t3).Kinds(), (std::vector<std::uint32_t>{KindTriangles, KindLines}));
}

TEST(RecordsMax, FixesTheBoundsWhereverItStands) {
  // Each MAX line is a max,min pair for the file's x, y and z in turn. Stored with y and z
  // swapped, they give max (100, 30, 200) and min (-100, -30, -200).
  const std::string max = "\"Torvek\",\"MAX\"\n100,-100\n200,-200\n30,-30\n";
  const Loaded first = Load(max + LinRecord(1, "l", {"1000,1000,1000,-5000,2,3"}));
  EXPECT_TRUE(first.model->boundsFixed);
  EXPECT_EQ(first.model->boundsMax, (float3{100, 30, 200}));
  EXPECT_EQ(first.model->boundsMin, (float3{-100, -30, -200}));
  // When MAX comes first, a later point outside it widens neither the model bounds nor the scene
  // bounds.
  EXPECT_EQ(first.sceneMax, (float3{100, 30, 200}));
  EXPECT_EQ(first.sceneMin, (float3{-100, -30, -200}));
  const Loaded after = Load(LinRecord(1, "l", {"1000,1000,1000,-5000,2,3"}) + max);
  EXPECT_EQ(after.model->boundsMax, (float3{100, 30, 200}));
  EXPECT_EQ(after.model->boundsMin, (float3{-100, -30, -200}));
  EXPECT_EQ(after.sceneMax, (float3{1000, 1000, 1000}));  // widened by the LIN record before
  // Scene bounds keep what came before MAX. The LIN point (-5000, 3, 2) in stored axes against
  // MAX's minimum (-100, -30, -200) gives (-5000, -30, -200).
  EXPECT_EQ(after.sceneMin, (float3{-5000, -30, -200}));
  // A file whose only record is MAX leaves centre and extent as they were.
  const Loaded only = Load(max + "end\n");
  EXPECT_EQ(only.model->centre, (float3{0, 0, 0}));
  EXPECT_EQ(only.sceneMax, (float3{100, 30, 200}));
}

TEST(RecordsMax, LeavesCentreAndExtentToTheOtherRecords) {
  // Bounds that are not symmetric about the origin, so that a recomputation shows.
  const std::string max = "\"Torvek\",\"MAX\"\n100,20\n200,40\n30,10\n";
  const Loaded only = Load(max + "end\n");
  EXPECT_EQ(only.model->centre, (float3{0, 0, 0}));
  EXPECT_EQ(only.model->halfExtent, (float3{0, 0, 0}));
  const Loaded after = Load(LinRecord(1, "l", {"10,10,10,30,50,70"}) + max);
  EXPECT_EQ(after.model->boundsMax, (float3{100, 30, 200}));
  // Still those of the LIN record's bounds: min (10, 10, 10), max (30, 70, 50).
  EXPECT_EQ(after.model->centre, (float3{20, 40, 30}));
  EXPECT_EQ(after.model->halfExtent, (float3{10, 30, 20}));
  // A record after MAX recomputes them from the fixed bounds.
  const Loaded before = Load(max + LinRecord(1, "l", {"1,1,1,2,2,2"}));
  // MAX bounds (20, 10, 40) to (100, 30, 200) give the centre (60, 20, 120) and the half extent
  // (40, 10, 80).
  EXPECT_EQ(before.model->centre, (float3{60, 20, 120}));
  EXPECT_EQ(before.model->halfExtent, (float3{40, 10, 80}));
}

TEST(RecordsT3, ColoursAndTheMeanColourMode) {
  const Loaded perTriangle = Load(T3Record(1, "0,255,65280,\"D1\"", "t", {kTriangle}));
  const auto& triangles = perTriangle.Object<ZuTriangles>();
  ASSERT_EQ(triangles.mVertices.size(), 3u);
  EXPECT_EQ(triangles.mVertices[0].colour, (float4{0, 1, 0, 1}));
  EXPECT_EQ(triangles.mVertices[1].position, (float3{1, 0, 0}));
  // The third corner in the file, (0, 1, 0), is stored as (0, 0, 1).
  EXPECT_EQ(triangles.mVertices[2].position, (float3{0, 0, 1}));
  EXPECT_EQ(triangles.mItems[0]->colourMode, 0);
  EXPECT_EQ(triangles.mItems[0]->colour1, 255);
  EXPECT_EQ(triangles.mItems[0]->colour2, 65280);
  const Loaded mean = Load(T3Record(2, "1,255,65280,\"D1\"", "t", {kTriangle, "0,0,0,1,0,0,0,1,0,16711680"}));
  // Mode 1 gives every vertex the mean of the record's two colours, red 255 and green 65280,
  // whatever the triangle's own green or blue.
  for (const auto& v : mean.Object<ZuTriangles>().mVertices) EXPECT_EQ(v.colour, (float4{0.5f, 0.5f, 0, 1}));
}

TEST(RecordsT3, EachTriangleTakesTheFlatNormalOfItsCorners) {
  // Normals in stored axes (file x, z, y).
  struct Case {
    const char* line;
    float3 normal;
  };
  const float nan = NAN;
  const Case cases[] = {
      {"0,0,0,1,0,0,0,1,0,255", {0, -1, 0}},
      {"0,0,0,0,1,0,1,0,0,255", {0, 1, 0}},
      {"0,0,0,0,0,2,0,3,0,255", {1, 0, 0}},
      {"1,1,1,2,2,2,3,3,3,255", {0, 0, 0}},  // degenerate
      {"0,0,0,1e30,0,0,0,1e30,0,255", {nan, nan, nan}},  // squared length overflows
      {"0,0,0,0,0,0,0,0,0", {0, 0, 0}},
      {"0,0,0,1,0,0", {0, 0, 0}},  // missing fields are 0
      {"-0,0,0,0,-4,0,0,0,-5,1", {-1, 0, 0}},
      {"nan,0,0,1,0,0,0,1,0,255", {nan, nan, nan}},
      {"inf,0,0,1,0,0,0,1,0,255", {nan, nan, nan}},
      {"0.1,0.2,0.3,1.7,-2.9,3.1,-0.6,5.5,8.25,255", {}},
  };
  std::vector<std::string> lines;
  for (const Case& c : cases) lines.push_back(c.line);
  const Loaded loaded = Load(T3Record(static_cast<int>(lines.size()), "0,255,0,\"D1\"", "t", lines));
  const auto& vertices = loaded.Object<ZuTriangles>().mVertices;
  ASSERT_EQ(vertices.size(), 3 * lines.size());
  const auto bits = [](float3 v) {
    std::array<unsigned char, sizeof v> bytes;
    std::memcpy(bytes.data(), &v, sizeof v);
    return bytes;
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The same bits as the triangle added from the loaded corners.
    ZuTriangles added;
    added.AddItem(std::make_unique<GeometryItem>());
    float3 max{-FLT_MAX, -FLT_MAX, -FLT_MAX};
    float3 min{FLT_MAX, FLT_MAX, FLT_MAX};
    added.AddTriangle(vertices[3 * i].position, vertices[3 * i + 1].position, vertices[3 * i + 2].position, {}, true,
                      max, min);
    for (std::size_t k = 0; k < 3; ++k) {
      const float3 normal = vertices[3 * i + k].normal;
      EXPECT_EQ(bits(normal), bits(added.mVertices[k].normal)) << cases[i].line;
      if (i + 1 == lines.size()) continue;  // no simple expected value
      if (std::isnan(cases[i].normal.x)) {
        EXPECT_TRUE(std::isnan(normal.x) && std::isnan(normal.y) && std::isnan(normal.z)) << cases[i].line;
      } else {
        EXPECT_EQ(normal, cases[i].normal) << cases[i].line;
      }
    }
  }
  const float3 last = vertices.back().normal;
  // The last, irregular triangle must have a unit normal.
  EXPECT_NEAR(math::Dot(last, last), 1.0f, 1e-6f);
}

TEST(RecordsT3, ColourModesOtherThanOneTakeEachTrianglesOwnColour) {
  // Any mode but 1, whether zero, negative, out of range or not a number, keeps each triangle's
  // own colour, here green.
  for (const char* mode : {"0", "2", "-1", "257", "x"}) {
    const Loaded loaded = Load(T3Record(1, std::string(mode) + ",255,65280,\"D1\"", "t", {kTriangle}));
    const auto& triangles = loaded.Object<ZuTriangles>();
    ASSERT_EQ(triangles.mVertices.size(), 3u) << mode;
    for (const auto& v : triangles.mVertices) EXPECT_EQ(v.colour, (float4{0, 1, 0, 1})) << mode;
  }
}

TEST(RecordsT3, OnlyTheExactTextureFlagIsRefused) {
  // The flag is compared exactly: other letter cases or without quotes read as plain T3.
  for (const char* flag : {"\"TEXTURE_YES\"", "\"Texture_yes\"", "texture_yes"}) {
    const Loaded loaded = Load(T3Record(1, std::string("0,255,0,") + flag, "kept", {kTriangle}));
    ASSERT_EQ(loaded.Kinds(), std::vector<std::uint32_t>{KindTriangles}) << flag;
    EXPECT_EQ(loaded.Object<ZuTriangles>().mVertices.size(), 3u) << flag;
  }
}

TEST(RecordsT3, TexturedFirstRecordIsRefused) {
  // Only a quoted texture_yes in lower case refuses the record.
  const std::string refused = T3Record(1, "0,255,0,\"texture_yes\"", "refused", {kTriangle});
  const Loaded alone = Load(refused + "end\n");
  EXPECT_TRUE(alone.model->objects.empty());
  // With nothing else in the file, no object is made and the bounds keep their initial values.
  EXPECT_EQ(alone.model->boundsMax, (float3{-FLT_MAX, -FLT_MAX, -FLT_MAX}));
  const Loaded followed = Load(refused + T3Record(1, "0,255,0,\"D1\"", "kept", {kTriangle}));
  ASSERT_EQ(followed.Kinds(), std::vector<std::uint32_t>{KindTriangles});
  const auto& triangles = followed.Object<ZuTriangles>();
  ASSERT_EQ(triangles.mItems.size(), 1u);
  EXPECT_EQ(triangles.mItems[0]->name, "kept");
  EXPECT_EQ(triangles.mVertices.size(), 3u);
}

TEST(RecordsT3, ARefusedRecordLeavesTheObjectAndTheBoundsAsTheyWere) {
  const std::string kept = T3Record(1, "0,255,0,\"D1\"", "kept", {kTriangle});
  const std::string refused =
      T3Record(1, "0,255,0,\"texture_yes\"", "refused", {"500,500,500,600,600,600,700,700,700,255"});
  const Loaded loaded = Load(kept + refused + LinRecord(1, "l", {"1,1,1,2,2,2"}));
  ASSERT_EQ(loaded.Kinds(), (std::vector<std::uint32_t>{KindTriangles, KindLines}));
  const auto& triangles = loaded.Object<ZuTriangles>();
  ASSERT_EQ(triangles.mItems.size(), 1u);
  EXPECT_EQ(triangles.mItems[0]->name, "kept");
  EXPECT_EQ(triangles.mItems[0]->elementStarts, std::vector<std::uint32_t>{0});
  EXPECT_EQ(triangles.mVertices.size(), 3u);
  EXPECT_EQ(triangles.mIndices.size(), 3u);
  // The refused corners at 500 to 700 do not reach the bounds, which come from the kept triangle
  // and the LIN segment alone.
  EXPECT_EQ(loaded.model->boundsMax, (float3{2, 2, 2}));
  EXPECT_EQ(loaded.model->boundsMin, (float3{0, 0, 0}));
  EXPECT_EQ(loaded.Object<ZuLines>(1).mItems[0]->name, "l");
}

// Builds a T3texture record: a colour line carrying the given texture field, a name line, then
// pairs of a triangle line and a texture line. The pair index j is the first corner's x and a
// field of the texture line.
std::string T3TextureRecord(int count, const std::string& textureField, int pairs) {
  std::string text = "\"Torvek\",\"T3texture\",2,4," + std::to_string(count) + ",12\n0,255,0," + textureField +
                     "\n\"photo\",\"TRANS\"\n";
  for (int j = 0; j < pairs; ++j) {
    text += std::to_string(j) + ",0,0,1,0,0,0,1,0,255\n";
    text += "0.25,0.5,0,0.75," + std::to_string(j) + ",0,1,1,0\n";
  }
  return text;
}

TEST(RecordsT3Texture, PairsOfTriangleAndTextureLines) {
  const Loaded loaded = Load(T3TextureRecord(4, "\"missing.bmp\"", 2) + "end\n");
  ASSERT_EQ(loaded.Kinds(), std::vector<std::uint32_t>{KindTriangles});
  const auto& triangles = loaded.Object<ZuTriangles>();
  ASSERT_EQ(triangles.mItems.size(), 1u);
  EXPECT_TRUE(triangles.mItems[0]->textured);
  // The item is marked textured though no texture object is held.
  EXPECT_EQ(triangles.mItems[0]->texture, nullptr);
  EXPECT_EQ(triangles.mItems[0]->name, "photo");
  ASSERT_EQ(triangles.mVertices.size(), 6u);
  // The texture line holds three fields per corner, of which the first two are the coordinates:
  // 0.25,0.5, then 0.75,j, then 1,1.
  EXPECT_EQ(triangles.mVertices[0].texCoord, (math::float2{0.25f, 0.5f}));
  EXPECT_EQ(triangles.mVertices[1].texCoord, (math::float2{0.75f, 0}));
  EXPECT_EQ(triangles.mVertices[2].texCoord, (math::float2{1, 1}));
  EXPECT_EQ(triangles.mVertices[4].texCoord, (math::float2{0.75f, 1}));
  // Count 5: two pairs; the fifth line is skipped as a token that is not a header.
  const Loaded odd = Load(T3TextureRecord(5, "\"t.bmp\"", 3) + LinRecord(1, "l", {"1,1,1,2,2,2"}));
  EXPECT_EQ(odd.Object<ZuTriangles>().mVertices.size(), 6u);
  EXPECT_EQ(odd.Kinds(), (std::vector<std::uint32_t>{KindTriangles, KindLines}));
}

TEST(RecordsT3Texture, TriangleColoursFollowTheT3Rule) {
  // Each pair is a triangle coloured 16711680, blue, and its texture line.
  const std::string pair = "0,0,0,1,0,0,0,1,0,16711680\n0,0,0,1,0,0,1,1,0\n";
  const std::string body = "\n\"photo\",0\n" + pair + pair;
  const Loaded loaded = Load("\"Torvek\",\"T3texture\",2,4,4,12\n1,255,65280,\"t.bmp\"" + body +
                             "\"Torvek\",\"T3texture\",2,4,4,12\n0,255,65280,\"t.bmp\"" + body);
  const auto& triangles = loaded.Object<ZuTriangles>();
  ASSERT_EQ(triangles.mItems.size(), 2u);
  EXPECT_EQ(triangles.mItems[0]->colourMode, 1);
  EXPECT_EQ(triangles.mItems[0]->colour2, 65280);
  // The first record's two triangles take 6 indices, so the second item starts at 6.
  EXPECT_EQ(triangles.mItems[1]->firstIndex, 6);
  ASSERT_EQ(triangles.mVertices.size(), 12u);
  // The first record has mode 1: the mean of 255 and 65280. The second has mode 0: each triangle's
  // own blue.
  for (std::size_t v = 0; v < 6; ++v) EXPECT_EQ(triangles.mVertices[v].colour, (float4{0.5f, 0.5f, 0, 1})) << v;
  for (std::size_t v = 6; v < 12; ++v) EXPECT_EQ(triangles.mVertices[v].colour, (float4{0, 0, 1, 1})) << v;
}

TEST(RecordsBlock, SizeAndColours) {
  const Loaded loaded = Load("\"Torvek\",\"BLKKVX\",3,4,2,4\n10,20,30\n\"grades\",0\nskip\n"
                             "100,200,300,255\n110,200,300,65280\n");
  const auto& blocks = loaded.Object<ZuBlocks>();
  // The factor is 0.92 in single precision widened to double, and the product is rounded once to
  // float.
  const auto expected = [](double v) { return static_cast<float>(v * static_cast<double>(0.92f)); };
  EXPECT_EQ(blocks.mBlockSize, (float3{expected(10), expected(30), expected(20)}));
  EXPECT_EQ(blocks.mBlockSize, (float3{9.2f, 27.6f, 18.4f}));
  // Each block adds 36 vertices, so two blocks give 72.
  EXPECT_EQ(blocks.mVertices.size(), 72u);
  // The item's colour1 is that of the last data line, 65280.
  EXPECT_EQ(blocks.mItems[0]->colour1, 65280);
  EXPECT_EQ(blocks.mItems[0]->name, "grades");
  EXPECT_EQ(blocks.mVertices[0].colour, (float4{1, 0, 0, 1}));
  EXPECT_EQ(blocks.mVertices[36].colour, (float4{0, 1, 0, 1}));
}

TEST(RecordsBlock, SizeIsTheDoubleTimesTheSinglePrecisionFactorRoundedOnce) {
  // Sizes where 0.92 in double, or a product in single precision, gives another float.
  const Loaded loaded = Load("\"Torvek\",\"BLKKVX\",3,4,1,4\n25.3,26.3,26.9\n\"b\",0\nskip\n0,0,0,255\n");
  const auto& blocks = loaded.Object<ZuBlocks>();
  const auto scaled = [](double v) { return static_cast<float>(v * static_cast<double>(0.92f)); };
  EXPECT_EQ(blocks.mBlockSize, (float3{scaled(25.3), scaled(26.9), scaled(26.3)}));
  for (const double v : {25.3, 26.3, 26.9}) {
    // Neither 0.92 kept in double nor a float product gives the same float for these sizes, so
    // only the tested rule passes.
    EXPECT_NE(scaled(v), static_cast<float>(v * 0.92)) << v;
    EXPECT_NE(scaled(v), static_cast<float>(v) * 0.92f) << v;
  }
}

TEST(PointAndSurfaceRecords, LinesBeforeTheData) {
  // SUP reads its colour from the first line and its name from the second. PTS has a colour line,
  // a name line and a skipped line, then one point per data line.
  const Loaded loaded = Load("\"Torvek\",\"SUP\",2,4,1,6\n65280,1,0\n\"contour 10\",\"D2\"\n0,0,10,5,0,10\n"
                             "\"Torvek\",\"PTS\",3,4,2,3\n255\n\"survey\",0\nskip\n1,2,3\n4,5,6\n");
  ASSERT_EQ(loaded.Kinds(), (std::vector<std::uint32_t>{KindSurfaces, KindPoints}));
  const auto& surfaces = loaded.Object<ZuSurfaces>(0);
  EXPECT_EQ(surfaces.mItems[0]->name, "contour 10");
  EXPECT_EQ(surfaces.mVertices[1].position, (float3{5, 10, 0}));
  EXPECT_EQ(surfaces.mVertices[1].colour, (float4{0, 1, 0, 1}));
  const auto& points = loaded.Object<ZuPoints>(1);
  EXPECT_EQ(points.mItems[0]->name, "survey");
  ASSERT_EQ(points.mVertices.size(), 2u);
  EXPECT_EQ(points.mVertices[1].position, (float3{4, 6, 5}));
}

// Two segments of seven fields each: top x,y,z, bottom x,y,z, then the colour. The second segment
// starts where the first ends.
const std::string kHoles = "\"Torvek\",\"SONKVX\",2,4,2,7\n\"DH-1\",0\nskip\n0,0,0,0,0,-10,255\n0,0,-10,1,0,-20,65280\n";

TEST(RecordsDrillHoles, SegmentsAndNames) {
  const Loaded loaded = Load(kHoles + "\"Torvek\",\"SONNAMES\",2,4,2,4\nskip1\nskip2\n"
                             "1,2,3,\"DH\n1\"\n4,5,6,\"DH-2\"\n" + LinRecord(1, "after", {"1,1,1,2,2,2"}));
  ASSERT_EQ(loaded.Kinds(), (std::vector<std::uint32_t>{KindDHoles, KindLines}));
  const auto& holes = loaded.Object<ZuDHoles>();
  EXPECT_EQ(holes.mItems[0]->colour1, 65280);
  EXPECT_EQ(holes.mVertices.size(), 4u);
  ASSERT_EQ(holes.mCollarLabels.size(), 2u);
  // The name "DH was cut by a newline; the next token, 1", joins it with one space.
  EXPECT_EQ(holes.mCollarLabels[0].name, "DH 1");
  EXPECT_EQ(holes.mCollarLabels[0].position, (float3{1, 3, 2}));
  EXPECT_EQ(holes.mCollarLabels[1].name, "DH-2");
  EXPECT_EQ(loaded.Object<ZuLines>(1).mItems[0]->name, "after");
}

TEST(RecordsDrillHoles, NamesBeforeHolesAndCountZero) {
  const std::string names = "\"Torvek\",\"SONNAMES\",1,4,1,4\nskip\n1,2,3,\"N\"\n";
  const Loaded before = Load(names + kHoles);
  // Names read before any drill-hole record add no labels, even once holes follow.
  ASSERT_EQ(before.Kinds(), std::vector<std::uint32_t>{KindDHoles});
  EXPECT_TRUE(before.Object<ZuDHoles>().mCollarLabels.empty());
  // Count 0 consumes only the skipped token; the LIN header after it is read.
  const Loaded zero = Load(kHoles + "\"Torvek\",\"SONNAMES\",1,4,0,4\n" + LinRecord(1, "l", {"1,1,1,2,2,2"}));
  // With no skip line, the LIN header itself is taken as the skipped line, so no LIN object
  // follows.
  EXPECT_EQ(zero.Kinds(), std::vector<std::uint32_t>{KindDHoles});
  const Loaded zeroSkip = Load(kHoles + "\"Torvek\",\"SONNAMES\",1,4,0,4\nskip\n" + LinRecord(1, "l", {"1,1,1,2,2,2"}));
  EXPECT_EQ(zeroSkip.Kinds(), (std::vector<std::uint32_t>{KindDHoles, KindLines}));
  // The token read ahead at the end of the file is examined by the end-of-file rule.
  const Loaded atEnd = Load(kHoles + "\"Torvek\",\"SONNAMES\",0,4,1,4\n1,2,3,\"N\"\n\"Torvek\",\"LIN\",3,4,1,6");
  EXPECT_EQ(atEnd.Object<ZuDHoles>().mCollarLabels.size(), 1u);
  // That last LIN header ends the file without white space, so it is not read.
  EXPECT_EQ(atEnd.Kinds(), std::vector<std::uint32_t>{KindDHoles});
}

TEST(RecordsDrillHoles, ATokenOfCommasOnlyEndsAName) {
  // ",,," has no field: it is the next label's data line, not part of the name before it.
  const Loaded loaded = Load(kHoles + "\"Torvek\",\"SONNAMES\",0,4,2,4\n1,2,3,\"AB\n,,,\n" +
                             LinRecord(1, "after", {"1,1,1,2,2,2"}));
  const auto& holes = loaded.Object<ZuDHoles>();
  ASSERT_EQ(holes.mCollarLabels.size(), 2u);
  EXPECT_EQ(holes.mCollarLabels[0].name, "A");
  EXPECT_EQ(holes.mCollarLabels[1].name, "");
  EXPECT_EQ(holes.mCollarLabels[1].position, (float3{0, 0, 0}));
  EXPECT_EQ(loaded.Kinds(), (std::vector<std::uint32_t>{KindDHoles, KindLines}));
}

TEST(RecordsProgress, EveryHundredthLineAndAfterMax) {
  std::vector<std::string> lines(250, "1,2,3,4,5,6");
  const Loaded loaded = Load("\"Torvek\",\"MAX\"\n1,0\n1,0\n1,0\n" + LinRecord(250, "l", lines));
  ASSERT_EQ(loaded.progress.positions.size(), 4u);  // MAX, lines 0, 100, 200
  for (std::size_t i = 1; i < loaded.progress.positions.size(); ++i) {
    EXPECT_GT(loaded.progress.positions[i], loaded.progress.positions[i - 1]);
  }
  EXPECT_GT(loaded.progress.positions.front(), 0);
  // The scale runs from 0 to 10000 over the file's bytes, as the next test computes exactly.
  EXPECT_LT(loaded.progress.positions.back(), 10000);
  EXPECT_GT(loaded.progress.positions.back(), 7000);
}

// Byte offset just after each whitespace-delimited token of the text, in order.
std::vector<std::size_t> TokenEnds(const std::string& text) {
  std::vector<std::size_t> ends;
  const char* const spaces = " \t\r\n\v\f";
  for (std::size_t begin = text.find_first_not_of(spaces); begin != std::string::npos;) {
    // A token that runs to the end of the text ends at text.size().
    const std::size_t end = std::min(text.find_first_of(spaces, begin), text.size());
    ends.push_back(end);
    begin = text.find_first_not_of(spaces, end);
  }
  return ends;
}

TEST(RecordsProgress, TheBarStandsAtTheOffsetJustAfterTheLineRead) {
  std::vector<std::string> segments;
  for (int i = 0; i < 250; ++i) segments.push_back(std::to_string(i) + ",2,3,4,5,6");
  // Count 202 gives 101 pairs, so 303 vertices.
  std::string pairs = "\"Torvek\",\"T3texture\",2,4,202,12\n0,255,0,\"t.bmp\"\n\"photo\",0\n";
  for (int j = 0; j < 101; ++j) {
    pairs += std::to_string(j) + ",0,0,1,0,0,0,1,0,255\n";
    pairs += "0.5,0.5,0,1,1,0,1," + std::to_string(j) + ",0\n";
  }
  const std::string text = "\"Torvek\",\"MAX\"\n1,0\n1,0\n1,0\n" + LinRecord(250, "l", segments) + pairs + "end\n";
  const Loaded loaded = Load(text);
  ASSERT_EQ(loaded.Object<ZuTriangles>(1).mVertices.size(), 303u);

  // Tokens: MAX and its lines 0-3; the LIN header 4, its lines before the data
  // 5-7 and data lines 8-257; the T3texture header 258, its lines 259-260 and
  // the pairs from 261. The bar moves after MAX, after LIN lines 0, 100, 200
  // and after both lines of pairs 0 and 100.
  const std::vector<std::size_t> ends = TokenEnds(text);
  std::vector<int> expected;
  for (const std::size_t token : {3, 8, 108, 208, 261, 262, 461, 462}) {
    // The fraction of the file's bytes up to the token's end, computed in float and scaled to
    // 10000, then truncated to int.
    expected.push_back(static_cast<int>(static_cast<float>(ends.at(token)) / static_cast<float>(text.size()) *
                                        10000.0f));
  }
  EXPECT_EQ(loaded.progress.positions, expected);
}

// Runs of equal and changing packed colours, 0 first and last, and negative ones.
TEST(RecordsInput, EachLineTakesItsOwnPackedColour) {
  // -256 gives green: its low byte is 0, its quotient by 256 is -1 with low byte 255, and its
  // quotient by 65536 is 0.
  const std::vector<std::pair<int, float4>> colours = {
      {0, {0, 0, 0, 1}},       {255, {1, 0, 0, 1}},    {255, {1, 0, 0, 1}},
      {65280, {0, 1, 0, 1}},   {255, {1, 0, 0, 1}},    {16711680, {0, 0, 1, 1}},
      {-1, {1, 0, 0, 1}},      {-256, {0, 1, 0, 1}},   {0, {0, 0, 0, 1}},
  };
  const int count = static_cast<int>(colours.size());
  // Mode 0, so each triangle keeps its own colour.
  std::string triangles = "\"Torvek\",\"T3\",2,4," + std::to_string(count) + ",12\n0,255,0,\"D1\"\n\"t\",0\n";
  std::string blocks = "\"Torvek\",\"BLKKVX\",3,4," + std::to_string(count) + ",4\n1,1,1\n\"b\",0\nskip\n";
  std::string holes = "\"Torvek\",\"SONKVX\",2,4," + std::to_string(count) + ",7\n\"h\",0\nskip\n";
  for (const auto& [packed, colour] : colours) {
    triangles += "0,0,0,1,0,0,0,1,0," + std::to_string(packed) + "\n";
    blocks += "0,0,0," + std::to_string(packed) + "\n";
    holes += "0,0,0,0,0,-1," + std::to_string(packed) + "\n";
  }
  const Loaded loaded = Load(triangles + blocks + holes);
  ASSERT_EQ(loaded.Kinds(), (std::vector<std::uint32_t>{KindTriangles, KindBlocks, KindDHoles}));
  const auto& triangleVertices = loaded.Object<ZuTriangles>(0).mVertices;
  const auto& blockVertices = loaded.Object<ZuBlocks>(1).mVertices;
  const auto& holeVertices = loaded.Object<ZuDHoles>(2).mVertices;
  ASSERT_EQ(triangleVertices.size(), 3 * colours.size());
  // 3 vertices per triangle, 36 per block and 2 per drill-hole segment.
  ASSERT_EQ(blockVertices.size(), 36 * colours.size());
  ASSERT_EQ(holeVertices.size(), 2 * colours.size());
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const float4 expected = colours[i].second;
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(triangleVertices[3 * i + k].colour, expected) << i;
    for (std::size_t k = 0; k < 36; ++k) EXPECT_EQ(blockVertices[36 * i + k].colour, expected) << i;
    for (std::size_t k = 0; k < 2; ++k) EXPECT_EQ(holeVertices[2 * i + k].colour, expected) << i;
  }
}

TEST(RecordsInput, AnyIstreamIsReadTokenByToken) {
  ZuLines lines;
  std::istringstream in("255\n\"my name\",0\nskip\n1,2,3,4,5,6\n7,8,9,1,2,3\nnext");
  IstreamTokenSource tokens(in, 0);
  float3 boundsMax{-FLT_MAX, -FLT_MAX, -FLT_MAX};
  float3 boundsMin{FLT_MAX, FLT_MAX, FLT_MAX};
  // ReadRecord reads from any token source. The text starts at the colour line, with no header
  // before it.
  EXPECT_TRUE(lines.ReadRecord(tokens, 5, false, boundsMax, boundsMin, nullptr, 0));
  EXPECT_EQ(lines.mItems[0]->name, "my name");
  EXPECT_EQ(lines.mVertices.size(), 6u);  // "next" is the third data line
  EXPECT_EQ(boundsMax, (float3{7, 9, 8}));
}

TEST(RecordsLoadProjectFile, MissingFileGivesAnEmptyModel) {
  Model model;
  float3 sceneMax{-FLT_MAX, -FLT_MAX, -FLT_MAX};
  float3 sceneMin{FLT_MAX, FLT_MAX, FLT_MAX};
  projectfile::LoadProjectFileWithoutDevice(model, "/nonexistent/x.kvx", sceneMax, sceneMin, nullptr);
  EXPECT_TRUE(model.objects.empty());
  // A missing file leaves the scene bounds untouched.
  EXPECT_EQ(sceneMax.x, -FLT_MAX);
}

}  // namespace
