/*
 * Drives OpenProjectFile over KVX text files written to a temporary folder and checks what it
 * leaves in ViewerState and in a FakeWindow that records menu items, progress popups and open-file
 * dialog requests. The record helpers build each kind's lines in the writer's layout. The
 * fixture's Open puts the file's path on the command line, which the open reads and then clears;
 * an open with an empty command line asks the window's dialog and takes its queued answers in
 * turn. Bad headers, missing files, exceptions and refused memory leave the scene as it was, while
 * a failing vertex buffer maker keeps the objects.
 */
#include <gtest/gtest.h>

#include <array>
#include <new>

#include "LegacyTestSupport.h"
#include "legacy/ProjectReader.h"
#include "legacy/Widen.h"
#include "tests/support/memory/AllocationFailures.h"

namespace pentaro {
namespace {

using testing::FakeWindow;
using testing::TempFolderTest;

// One over 255 as a float: each colour byte b is expected as b * Inv255, with alpha 1.
constexpr float Inv255 = 0.003921569f;

// Records as the writer lays them out, with CR LF line ends.
std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}
// The header holds the tag, the kind T3, a one-character third field, 4, the element count and 12;
// then come the colour-mode line, the name line, and one line per element with nine coordinates,
// an ignored tenth field and the colour as eleventh. A wider third field makes the reader take the
// count as zero.
std::string T3Record(int count, const std::string& mode, const std::string& name,
                     std::initializer_list<std::string> elements) {
  std::string text = Lines(
      {"\"Torvek\",\"T3\",2,4," + std::to_string(count) + ",12", mode, "\"" + name + "\",\"TRANS\",\"D4\",#TRUE#"});
  for (const std::string& e : elements) text += e + "\r\n";
  return text;
}
// A LIN record has four lines before its segments: the header, a line starting with the colour
// (255, red, by default), the name line and a fourth line the reader passes over. Each segment
// line gives two points as six coordinates.
std::string LinRecord(const std::string& name, std::initializer_list<std::string> segments, int colour = 255) {
  std::string text =
      Lines({"\"Torvek\",\"LIN\",3,4," + std::to_string(segments.size()) + ",6",
             std::to_string(colour) + ",2,0,#FALSE#", "\"" + name + "\",0,0,\"\"", "#TRUE#,\"NOTRANS\",\"D3\",\"D4\""});
  for (const std::string& s : segments) text += s + "\r\n";
  return text;
}
// PTS follows the LIN layout with one point of three coordinates per line; its default colour
// 65280 puts 255 in the green byte.
std::string PtsRecord(const std::string& name, std::initializer_list<std::string> points, int colour = 65280) {
  std::string text = Lines({"\"Torvek\",\"PTS\",3,4," + std::to_string(points.size()) + ",3",
                            std::to_string(colour) + ",0,0", "\"" + name + "\",0,0", "skipped"});
  for (const std::string& p : points) text += p + "\r\n";
  return text;
}

class ProjectReaderTest : public TempFolderTest {
 protected:
  // The window handle has to be set, because a state without one opens nothing and returns 0.
  ProjectReaderTest() { state.windowHandle = &window; }

  // Opens a file through the command line, as the first open does.
  HResult Open(const std::string& content, const std::string& name = "project.kvx") {
    // The open reads this path instead of asking the dialog, and empties the command line whether
    // it succeeds or fails.
    state.commandLine = Write(name, content).wstring();
    return OpenProjectFile(state, maker);
  }

  // Collects menu items, popups, dialog requests and answers; its default 800 x 600 client sets
  // the popup placement and the camera's aspect ratio.
  FakeWindow window;
  ViewerState state;
  // Called once the records are read; tests replace it to count calls, fail or throw.
  VertexBufferMaker maker;
};

math::float3 P(const VertexPNC& v) { return v.position; }

TEST_F(ProjectReaderTest, TrianglesRecordGivesOneObjectWithFlatNormalsMenusAndPopup) {
  // Two elements: a red triangle through the origin and a green one away from it. Colour mode 0
  // gives each element its own colour.
  ASSERT_EQ(Open(T3Record(2, "0,255,65280,\"D1\"", "Tri one",
                          {"0,0,0,1,0,0,0,1,0,0,255,\"D1\"", "10,20,30,11,20,30,10,21,31,0,65280,\"D1\""})),
            0);
  ASSERT_EQ(state.objectCount, 1);
  EXPECT_EQ(state.kindObjectCounts[KindTriangles], 1);
  EXPECT_EQ(state.objectElementCounts, std::vector<std::int32_t>{2});
  EXPECT_EQ(state.objectVertsPerElement, std::vector<std::int32_t>{3});
  EXPECT_EQ(state.objectFirstVertex, std::vector<std::int32_t>{0});
  EXPECT_EQ(state.objectNames, std::vector<std::string>{"\"Tri one\""});
  EXPECT_TRUE(state.objectVisible[0]);
  EXPECT_FALSE(state.objectTransparent[0]);
  ASSERT_EQ(state.vertexCount, 6);
  ASSERT_EQ(state.sceneVertices.size(), 6u);

  // File (x, y, z) is stored as (x, z, y); the colour is the eleventh field.
  EXPECT_EQ(P(state.sceneVertices[1]), (math::float3{1, 0, 0}));
  EXPECT_EQ(P(state.sceneVertices[2]), (math::float3{0, 0, 1}));
  EXPECT_EQ(P(state.sceneVertices[5]), (math::float3{10, 31, 21}));
  // The first triangle, stored as (0,0,0), (1,0,0), (0,0,1), has the flat normal (1,0,0) x (0,0,1)
  // = (0,-1,0) on every corner.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(state.sceneVertices[i].normal, (math::float3{0, -1, 0}));
  EXPECT_EQ(state.sceneVertices[0].colour, (math::float4{255 * Inv255, 0, 0, 1}));
  EXPECT_EQ(state.sceneVertices[3].colour, (math::float4{0, 255 * Inv255, 0, 1}));

  // The bounds keep the file's axis order: the largest file y is 21 and the largest file z is 31,
  // though the vertices hold them swapped.
  EXPECT_EQ(state.boundsMin, (math::float3{0, 0, 0}));
  EXPECT_EQ(state.boundsMax, (math::float3{11, 21, 31}));
  EXPECT_FALSE(state.boundsFixed);

  // One triangle object adds two items: its visibility number 5000, checked as visible, in the
  // Triangles popup, and its transparency number 10000, unchecked, in the Transparent popup. Both
  // next numbers then move on by 2.
  ASSERT_EQ(window.menuItems.size(), 2u);
  EXPECT_EQ(window.menuItems[0].popup, ObjectPopup::Triangles);
  EXPECT_EQ(window.menuItems[0].command, 5000u);
  EXPECT_EQ(window.menuItems[0].caption, L"\"Tri one\"");
  EXPECT_TRUE(window.menuItems[0].checked);
  EXPECT_EQ(window.menuItems[1].popup, ObjectPopup::Transparent);
  EXPECT_EQ(window.menuItems[1].command, 10000u);
  EXPECT_FALSE(window.menuItems[1].checked);
  EXPECT_EQ(state.nextObjectCommand, 5002u);
  EXPECT_EQ(state.nextTransparencyCommand, 10002u);

  ASSERT_EQ(window.popups.size(), 1u);
  const auto& popup = window.popups[0];
  EXPECT_EQ(popup.desc.caption, L"\"Tri one\"");
  // The 350 x 50 popup is centred in the 800 x 600 client.
  EXPECT_EQ(popup.desc.x, (800 - 350) / 2);
  EXPECT_EQ(popup.desc.y, (600 - 50) / 2);
  EXPECT_EQ(popup.desc.width, 350);
  EXPECT_EQ(popup.desc.height, 50);
  EXPECT_EQ(popup.desc.rangeMin, 0);
  EXPECT_EQ(popup.desc.rangeMax, 100);
  EXPECT_EQ(popup.desc.barColour, 0x0000FF00u);
  // The bar runs from 0 to 100 and moves after each element: 1 of 2 gives 50, and 2 of 2 gives
  // 100.
  EXPECT_EQ(popup.positions, (std::vector<int>{50, 100}));
  // By the end of the open the popup is destroyed and the state's progress bar pointer is cleared.
  EXPECT_TRUE(popup.destroyed);
  EXPECT_FALSE(state.progressBar);
  EXPECT_EQ(window.popupsDone, 1);  // told once, after the last record
  EXPECT_TRUE(state.commandLine.empty());
}

TEST_F(ProjectReaderTest, CameraIsFittedToTheBounds) {
  ASSERT_EQ(Open(T3Record(2, "0,0,0", "t", {"0,0,0,1,0,0,0,1,0,0,255,", "10,20,30,11,20,30,10,21,31,0,0,"})), 0);
  EXPECT_EQ(state.windowWidth, 800u);
  EXPECT_EQ(state.windowHeight, 600u);
  EXPECT_EQ(state.windowRect, window.outer);
  // sceneSize is the mean of the three extents, (11 + 21 + 31) / 3 = 21. The camera stands at
  // twice that, 42, looking at the bounds' centre.
  const float size = (31.0f + 21.0f + 11.0f) * 0.33333334f;
  EXPECT_FLOAT_EQ(state.sceneSize, size);
  EXPECT_FLOAT_EQ(state.cameraDistance, 2 * size);
  EXPECT_EQ(state.cameraElevation, 45.0f);
  EXPECT_EQ(state.cameraTarget, (math::float3{5.5f, 10.5f, 15.5f}));
  // The far plane is 25 times the whole part of the x extent plus the y extent plus the camera
  // distance: 25 * (11 + 21 + 42) = 1850. The projection uses it with a quarter-pi field of view
  // and a 0.1 near plane.
  EXPECT_EQ(state.farPlane, 25 * 74);
  EXPECT_EQ(state.projectionMatrix, math::MatrixPerspectiveFovLH(0.7853982f, 800.0f / 600.0f, 0.1f, 1850.0f));
  EXPECT_EQ(state.worldMatrix, math::MatrixIdentity());
}

TEST_F(ProjectReaderTest, ColourModeOneTakesTheMeanOfBothColours) {
  // Mode 1 ignores the element's colour 999. Every corner gets the mean of the mode line's two
  // colours, red 255 and green 65280, so it is half red and half green.
  ASSERT_EQ(Open(T3Record(1, "1,255,65280,\"D1\"", "m", {"0,0,0,1,0,0,0,1,0,999,999,\"D1\""})), 0);
  const math::float4 expected{255 * Inv255 * 0.5f, 255 * Inv255 * 0.5f, 0, 1};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(state.sceneVertices[i].colour, expected);
}

TEST_F(ProjectReaderTest, EleventhFieldIsTheColourAndTheTenthIsIgnored) {
  ASSERT_EQ(Open(T3Record(2, "0,0,0", "c", {"0,0,0,1,0,0,0,1,0,255,0,\"D1\"", "0,0,0,1,0,0,0,1,0,0,-1,\"D1\""})), 0);
  EXPECT_EQ(state.sceneVertices[0].colour, (math::float4{0, 0, 0, 1}));
  // -1: red is its low byte, green and blue the low bytes of -1 / 256 and -1 / 65536, both 0.
  EXPECT_EQ(state.sceneVertices[3].colour, (math::float4{255 * Inv255, 0, 0, 1}));
}

TEST_F(ProjectReaderTest, DegenerateTriangleGetsTheZeroNormal) {
  // The three corners lie on one line, so the cross product is the zero vector, and every corner
  // keeps it.
  ASSERT_EQ(Open(T3Record(1, "0,0,0", "d", {"0,0,0,1,1,1,2,2,2,0,255,"})), 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(state.sceneVertices[i].normal, (math::float3{0, 0, 0}));
}

TEST_F(ProjectReaderTest, FirstLineMustCarryTheTagAtCharactersOneToSix) {
  // A successful first open gives the scene that each failing case below must leave untouched.
  ASSERT_EQ(Open(LinRecord("first", {"-1,-2,-3,1,2,3"})), 0);
  const ViewerState before = [&] {
    ViewerState copy;
    copy.objectNames = state.objectNames;
    copy.boundsMin = state.boundsMin;
    copy.boundsMax = state.boundsMax;
    copy.cameraDistance = state.cameraDistance;
    copy.vertexCount = state.vertexCount;
    return copy;
  }();
  const std::size_t menuItems = window.menuItems.size();

  // Everything after the tag: a LIN record with one segment, whose name line holds only the name.
  const std::string body = ",\"LIN\",3,4,1,6\r\n255\r\n\"n\",\r\nskip\r\n100,100,100,200,200,200\r\n";
  const struct {
    const char* what;
    std::string content;
    HResult result;
  } cases[] = {
      {"other letter", "\"Torvak\"" + body, E_Fail},
      {"lower case", "\"torvek\"" + body, E_Fail},
      {"UTF-8 signature", "\xEF\xBB\xBF\"Torvek\"" + body, E_Fail},
      {"empty file", "", E_Fail},
      {"short first line", "\"Torv\r\n", E_Fail},
      {"character 0 is not tested", "XTorvek\"" + body, 0},
  };
  // Only characters 1 to 6 are compared with Torvek, so the open succeeds with any character 0 and
  // adds a second object.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Open(c.content), c.result);
    EXPECT_TRUE(state.commandLine.empty());
    if (c.result != 0) {
      EXPECT_EQ(state.objectNames, before.objectNames);
      EXPECT_EQ(state.boundsMin, before.boundsMin);
      EXPECT_EQ(state.boundsMax, before.boundsMax);
      EXPECT_EQ(state.cameraDistance, before.cameraDistance);
      EXPECT_EQ(state.vertexCount, before.vertexCount);
      EXPECT_EQ(window.menuItems.size(), menuItems);
    }
  }
  // The first LIN plus the one accepted case; no failing case added anything.
  EXPECT_EQ(state.objectCount, 2);

  // A path that names no file fails without touching the scene.
  state.commandLine = (Folder() / "missing.kvx").wstring();
  EXPECT_EQ(OpenProjectFile(state, maker), E_Fail);
  EXPECT_EQ(state.objectCount, 2);
}

TEST_F(ProjectReaderTest, MaxRecordFirstWidensTheOldBoundsAndFixesThem) {
  ASSERT_EQ(Open(LinRecord("old", {"-5,-5,-5,1,1,1"})), 0);
  // MAX as the first record gives a maximum and a minimum per file axis on its three lines. These
  // widen the bounds already set, so the minimum stays (-5,-5,-5) and the maximum becomes
  // (10,20,30), and then they are fixed, so the far LIN does not widen them.
  ASSERT_EQ(Open(Lines({"\"Torvek\",\"MAX\",0,0,0,0", "10,0", "20,0", "30,-1"}) +
                 LinRecord("far", {"100,100,100,-100,-100,-100"})),
            0);
  EXPECT_TRUE(state.boundsFixed);
  EXPECT_EQ(state.boundsMin, (math::float3{-5, -5, -5}));
  EXPECT_EQ(state.boundsMax, (math::float3{10, 20, 30}));
  EXPECT_EQ(state.objectCount, 2);

  // The next file without MAX widens the bounds again.
  ASSERT_EQ(Open(LinRecord("next", {"0,0,0,50,0,0"})), 0);
  EXPECT_FALSE(state.boundsFixed);
  EXPECT_EQ(state.boundsMax.x, 50.0f);
}

// A MAX record whose maximum and minimum stand the other way round on one axis
// still gives bounds on every axis, and the camera is fitted to them; only bounds
// that nothing has set leave the camera where it was.
TEST_F(ProjectReaderTest, MaxRecordWithOneAxisReversedStillFitsTheCamera) {
  // The z line "0,50" sets maximum 0 and minimum 50; the bounds are taken as written, without a
  // swap.
  ASSERT_EQ(Open(Lines({"\"Torvek\",\"MAX\",0,0,0,0", "100,0", "80,0", "0,50"}) +
                 LinRecord("l", {"10,10,10,20,20,20"})),
            0);
  EXPECT_EQ(state.boundsMin, (math::float3{0, 0, 50}));
  EXPECT_EQ(state.boundsMax, (math::float3{100, 80, 0}));
  // The z extent enters as a negative number: (-50 + 80 + 100) / 3 = 130 / 3. The target is the
  // plain centre (50, 40, 25).
  const float size = ((0.0f - 50.0f) + 80.0f + 100.0f) * 0.33333334f;
  EXPECT_EQ(state.sceneSize, size);
  EXPECT_EQ(state.cameraDistance, 2 * size);
  EXPECT_EQ(state.cameraElevation, 45.0f);
  EXPECT_EQ(state.cameraTarget, (math::float3{50, 40, 25}));
  EXPECT_EQ(state.farPlane, 25 * static_cast<std::int32_t>(100.0f + 80.0f + 2 * size));

  // After ClearSceneState the bounds are unset again, and an empty LIN sets none. The elevation
  // set just before and the earlier distance and far plane therefore stay.
  ClearSceneState(state);
  state.cameraElevation = 10;
  ASSERT_EQ(Open(LinRecord("nothing", {})), 0);
  EXPECT_EQ(state.cameraElevation, 10.0f);
  EXPECT_EQ(state.cameraDistance, 2 * size);
  EXPECT_EQ(state.farPlane, 25 * static_cast<std::int32_t>(100.0f + 80.0f + 2 * size));
}

TEST_F(ProjectReaderTest, MaxRecordAsSecondRecordIsSkippedWithItsLines) {
  // A MAX after another record does not fix the bounds. Its three value lines are passed over and
  // the PTS after it is read, so the bounds (0,0,0) to (2,3,4) come from the two objects alone.
  ASSERT_EQ(
      Open(LinRecord("a", {"0,0,0,1,1,1"}) +
           Lines({"\"Torvek\",\"MAX\",0,0,0,0", "1000,-1000", "1000,-1000", "1000,-1000"}) + PtsRecord("p", {"2,3,4"})),
      0);
  EXPECT_FALSE(state.boundsFixed);
  EXPECT_EQ(state.objectCount, 2);
  EXPECT_EQ(state.kindObjectCounts[KindPoints], 1);
  EXPECT_EQ(state.boundsMin, (math::float3{0, 0, 0}));
  EXPECT_EQ(state.boundsMax, (math::float3{2, 3, 4}));
}

TEST_F(ProjectReaderTest, T3TextureRecordIsAnEmptyTriangleObject) {
  // The texture record's four lines after the name are passed over. Its object keeps three
  // vertices per element but has no elements, and the PTS after it is read whole.
  ASSERT_EQ(Open(Lines({"\"Torvek\",\"T3texture\",2,4,4,12", "0,255,255,\"tex.bmp\"",
                        "\"Textured\",\"TRANS\",\"D4\",#TRUE#", "0,0,0,1,0,0,0,1,0,255,0,\"D1\"", "0,0,0,1,0,0,1,1,0",
                        "0,0,0,1,0,0,0,1,0,255,0,\"D1\"", "0,0,0,1,0,0,1,1,0"}) +
                 PtsRecord("after", {"7,8,9"})),
            0);
  ASSERT_EQ(state.objectCount, 2);
  EXPECT_EQ(state.objectVertsPerElement[0], 3);
  EXPECT_EQ(state.objectElementCounts[0], 0);
  EXPECT_EQ(state.objectNames[0], "\"Textured\"");
  // Only the PTS point is a vertex.
  EXPECT_EQ(state.vertexCount, 1);
  ASSERT_EQ(window.menuItems.size(), 3u);
  EXPECT_EQ(window.menuItems[0].popup, ObjectPopup::Triangles);
  EXPECT_EQ(window.menuItems[1].popup, ObjectPopup::Transparent);
  EXPECT_EQ(window.menuItems[1].caption, L"\"Textured\"");
  EXPECT_EQ(window.menuItems[2].popup, ObjectPopup::Points);
  // The PTS object is object 1, so its visibility number is 5002.
  EXPECT_EQ(window.menuItems[2].command, 5002u);
}

TEST_F(ProjectReaderTest, TwoCharacterThirdFieldGivesCountZeroAndStrayElementLines) {
  // The third field "12" makes the count read as 0. The two element lines after it are then stray
  // and are passed over until the PTS header.
  ASSERT_EQ(Open(Lines({"\"Torvek\",\"T3\",12,4,2,12", "0,0,0", "\"wide\",0", "0,0,0,1,0,0,0,1,0,0,255,",
                        "0,0,0,1,0,0,0,1,0,0,255,"}) +
                 PtsRecord("after", {"1,1,1"})),
            0);
  ASSERT_EQ(state.objectCount, 2);
  EXPECT_EQ(state.objectElementCounts[0], 0);
  // The empty object holds no vertices, so the PTS object starts at vertex 0.
  EXPECT_EQ(state.objectFirstVertex[1], 0);
  EXPECT_EQ(state.vertexCount, 1);
}

TEST_F(ProjectReaderTest, CountZeroAddsAnEmptyObjectWithMenusAndABriefPopup) {
  ASSERT_EQ(Open(LinRecord("none", {}) + PtsRecord("p", {"1,2,3"})), 0);
  ASSERT_EQ(state.objectCount, 2);
  EXPECT_EQ(state.objectElementCounts[0], 0);
  EXPECT_EQ(window.menuItems[0].caption, L"\"none\"");
  // Each record gets its own popup; the empty one never moves its bar but is still destroyed.
  ASSERT_EQ(window.popups.size(), 2u);
  EXPECT_TRUE(window.popups[0].positions.empty());
  EXPECT_TRUE(window.popups[0].destroyed);
}

TEST_F(ProjectReaderTest, NamesKeepTheirQuotesAndBlanksAndEqualNamesGetTheirOwnCommands) {
  // Two LIN objects with the same name keep separate numbers, 5000 and 5002, by object order.
  // Numbers with leading blanks are read, so " 1.5" gives 1.5.
  ASSERT_EQ(Open(LinRecord("my  name", {" 1.5, 2,3,4,5, 6"}) + LinRecord("my  name", {"0,0,0,1,1,1"})), 0);
  EXPECT_EQ(state.objectNames, (std::vector<std::string>{"\"my  name\"", "\"my  name\""}));
  ASSERT_EQ(window.menuItems.size(), 2u);
  EXPECT_EQ(window.menuItems[0].caption, L"\"my  name\"");
  EXPECT_EQ(window.menuItems[0].command, 5000u);
  EXPECT_EQ(window.menuItems[1].command, 5002u);
  EXPECT_EQ(window.popups[0].desc.caption, L"\"my  name\"");
  // " 1.5, 2,3" gives file (1.5, 2, 3), stored as (1.5, 3, 2).
  EXPECT_EQ(P(state.sceneVertices[0]), (math::float3{1.5f, 3, 2}));
  EXPECT_EQ(P(state.sceneVertices[1]), (math::float3{4, 6, 5}));
}

TEST_F(ProjectReaderTest, NamesAboveAsciiAreWidenedAsWindows1252) {
  // Byte F1 becomes U+00F1 and byte 80 becomes U+20AC.
  ASSERT_EQ(Open(LinRecord("Cota \xF1 \x80", {"0,0,0,1,1,1"})), 0);
  EXPECT_EQ(window.menuItems[0].caption, L"\"Cota \u00F1 \u20AC\"");
}

TEST_F(ProjectReaderTest, BlocksAreNamedBloquesWithWholeSizesAndCubes) {
  // In BLKKVX the second line holds the block sizes, the name line is ignored and the fourth line
  // is passed over. Each element line gives a centre and then a colour.
  ASSERT_EQ(
      Open(Lines({"\"Torvek\",\"BLKKVX\",3,4,1,4", "2.5,5,10", "\"Ignored name\",0,0", "skipped", "100,200,300,255"})),
      0);
  // Block objects are named Bloques, without quotes, whatever the name line says.
  EXPECT_EQ(state.objectNames, std::vector<std::string>{"Bloques"});
  ASSERT_EQ(window.menuItems.size(), 2u);
  EXPECT_EQ(window.menuItems[0].popup, ObjectPopup::Blocks);
  EXPECT_EQ(window.menuItems[0].caption, L"Bloques");
  EXPECT_EQ(window.menuItems[1].popup, ObjectPopup::Transparent);
  EXPECT_EQ(window.popups[0].desc.caption, L"Bloques");
  // One element gives a cube of 12 triangles, 36 vertices.
  ASSERT_EQ(state.vertexCount, 36);

  // Each size is taken as a whole number before it is scaled by 0.92: 2.5 gives 2, so the x edge
  // is 1.84. File y and z swap here too, so the file y size 5 spans the stored z axis.
  const float sx = static_cast<float>(0.92 * 2), sy = static_cast<float>(0.92 * 5), sz = static_cast<float>(0.92 * 10);
  const float xm = 100 - sx * 0.5f, xp = 100 + sx * 0.5f;
  const float ym = 300 - sz * 0.5f, yp = 300 + sz * 0.5f;
  const float zm = 200 - sy * 0.5f, zp = 200 + sy * 0.5f;
  EXPECT_NEAR(xp - xm, 1.84f, 1e-4f);
  const struct {
    int vertex;
    math::float3 position, normal;
  } expected[] = {
      {0, {xm, ym, zm}, {0, 0, -1}},  {2, {xp, yp, zm}, {0, 0, -1}},  {7, {xm, yp, zp}, {0, 1, 0}},
      {17, {xp, ym, zp}, {1, 0, 0}},  {19, {xp, yp, zp}, {0, 0, 1}},  {28, {xm, yp, zm}, {-1, 0, 0}},
      {31, {xp, ym, zp}, {0, -1, 0}}, {35, {xm, ym, zm}, {0, -1, 0}},
  };
  // These are spot checks of the 36 corners: each face's corners carry that face's outward axis
  // normal, and every corner takes the red colour 255.
  for (const auto& e : expected) {
    SCOPED_TRACE(e.vertex);
    EXPECT_EQ(state.sceneVertices[e.vertex].position, e.position);
    EXPECT_EQ(state.sceneVertices[e.vertex].normal, e.normal);
    EXPECT_EQ(state.sceneVertices[e.vertex].colour, (math::float4{255 * Inv255, 0, 0, 1}));
  }
  // Only the centre widens the bounds.
  EXPECT_EQ(state.boundsMin, (math::float3{100, 200, 300}));
  EXPECT_EQ(state.boundsMax, (math::float3{100, 200, 300}));
}

TEST_F(ProjectReaderTest, EveryKindLandsBackToBackWithItsCommands) {
  // One record of each of the six kinds, in a row. BLKKVX takes its colour from the fourth field
  // of its element line, and SUP has no line between its name line and its elements.
  const std::string file = T3Record(1, "0,0,0", "t", {"0,0,0,1,0,0,0,1,0,0,255,"}) + LinRecord("l", {"1,2,3,4,5,6"}) +
                           Lines({"\"Torvek\",\"BLKKVX\",3,4,1,4", "1,1,1", "\"b\"", "s", "0,0,0,65280,"}) +
                           Lines({"\"Torvek\",\"SUP\",2,4,2,6", "16711680,1,0,\"D1\"", "\"s\",\"D2\",\"D3\",#TRUE#",
                                  "1,1,1,2,2,2", "3,3,3,4,4,4"}) +
                           PtsRecord("p", {"7,8,9", "10,11,12"}) +
                           Lines({"\"Torvek\",\"SONKVX\",2,4,1,7", "\"DH-1\",1", "skip", "1,2,3,4,5,6,65535"});
  ASSERT_EQ(Open(file), 0);
  EXPECT_EQ(state.objectCount, 6);
  for (int kind = 0; kind < ObjectKindCount; ++kind) EXPECT_EQ(state.kindObjectCounts[kind], 1);
  // Vertices per element by kind: T3 3, LIN 2, a block 36, SUP 2, PTS 1 and SONKVX 2. Each object
  // starts where the one before ends.
  EXPECT_EQ(state.objectVertsPerElement, (std::vector<std::int32_t>{3, 2, 36, 2, 1, 2}));
  // First vertices: 0; 3 after one triangle; 5 after one segment; 41 after one block; 45 after
  // SUP's two lines; 47 after two points.
  EXPECT_EQ(state.objectFirstVertex, (std::vector<std::int32_t>{0, 3, 5, 41, 45, 47}));
  EXPECT_EQ(state.vertexCount, 49);
  std::vector<std::uint32_t> transparencyCommands;
  for (const auto& item : window.menuItems) {
    if (item.popup == ObjectPopup::Transparent) transparencyCommands.push_back(item.command);
  }
  // Only triangle and block objects get a transparency item, and its number comes from the
  // object's index, so objects 0 and 2 get 10000 and 10004.
  EXPECT_EQ(transparencyCommands, (std::vector<std::uint32_t>{10000, 10004}));
  // Six objects use the visibility numbers 5000 to 5010.
  EXPECT_EQ(state.nextObjectCommand, 5012u);

  EXPECT_EQ(P(state.sceneVertices[4]), (math::float3{4, 6, 5}));                     // LIN z2 from the rest of the line
  // SUP's colour 16711680 has 255 in its third byte, which is blue.
  EXPECT_EQ(state.sceneVertices[41].colour, (math::float4{0, 0, 255 * Inv255, 1}));  // SUP colour line
  EXPECT_EQ(P(state.sceneVertices[43]), (math::float3{3, 3, 3}));                    // SUP has no skipped line
  EXPECT_EQ(P(state.sceneVertices[46]), (math::float3{10, 12, 11}));                 // PTS z from the rest of the line
  EXPECT_EQ(state.objectNames[5], "\"DH-1\"");
  EXPECT_EQ(P(state.sceneVertices[48]), (math::float3{4, 6, 5}));
  EXPECT_EQ(state.sceneVertices[48].colour, (math::float4{255 * Inv255, 255 * Inv255, 0, 1}));  // seventh field
}

TEST_F(ProjectReaderTest, EmptyLinesBetweenRecordsAreSkipped) {
  ASSERT_EQ(Open(LinRecord("a", {"0,0,0,1,1,1"}) + "\r\n\r\n" + PtsRecord("b", {"1,1,1"})), 0);
  EXPECT_EQ(state.objectCount, 2);
  EXPECT_EQ(state.kindObjectCounts[KindPoints], 1);
}

TEST_F(ProjectReaderTest, OneFieldLinesDoNotShiftTheRecord) {
  // The colour line "255" and the name line carry no further fields and are still read, so the
  // segment line stays in its place.
  ASSERT_EQ(Open(Lines({"\"Torvek\",\"LIN\",3,4,1,6", "255", "\"Solo\"", "skipped", "1,2,3,4,5,6"}) +
                 PtsRecord("p", {"1,1,1"})),
            0);
  EXPECT_EQ(state.objectNames[0], "\"Solo\"");
  EXPECT_EQ(state.sceneVertices[0].colour, (math::float4{255 * Inv255, 0, 0, 1}));
  EXPECT_EQ(P(state.sceneVertices[1]), (math::float3{4, 6, 5}));
  EXPECT_EQ(state.objectCount, 2);
}

TEST_F(ProjectReaderTest, OpenAddTwiceGivesEveryObjectTwiceAndTheSameCamera) {
  const std::string file = LinRecord("a", {"0,0,0,10,10,10"}) + PtsRecord("b", {"5,5,20"});
  const auto path = Write("twice.kvx", file);
  // Both opens come from the dialog, one queued answer each.
  window.dialogAnswers = {path.wstring(), path.wstring()};
  ASSERT_EQ(OpenProjectFile(state, maker), 0);
  const float distance = state.cameraDistance;
  const math::float3 target = state.cameraTarget;
  ASSERT_EQ(OpenProjectFile(state, maker), 0);
  EXPECT_EQ(state.objectCount, 4);
  // The second copy is appended after the first: its objects start at vertices 3 and 5, after the
  // first copy's three vertices.
  EXPECT_EQ(state.objectFirstVertex, (std::vector<std::int32_t>{0, 2, 3, 5}));
  EXPECT_EQ(state.vertexCount, 6);
  ASSERT_EQ(window.menuItems.size(), 4u);
  // Numbers go on from the object index, so objects 2 and 3 get 5004 and 5006.
  EXPECT_EQ(window.menuItems[2].command, 5004u);
  EXPECT_EQ(window.menuItems[3].command, 5006u);
  // The same objects again give the same bounds, so the fitted camera is unchanged.
  EXPECT_EQ(state.cameraDistance, distance);
  EXPECT_EQ(state.cameraTarget, target);

  ASSERT_EQ(window.dialogRequests.size(), 2u);
  const OpenFileRequest& request = window.dialogRequests[0];
  // The dialog offers all files first and KVX files second; filterIndex 2 selects the KVX filter,
  // counting from 1.
  ASSERT_EQ(request.filters.size(), 2u);
  EXPECT_EQ(request.filters[0].text, L"*.*");
  EXPECT_EQ(request.filters[1].text, L"Torvek(*.KVX)");
  EXPECT_EQ(request.filters[1].pattern, L"*.KVX");
  EXPECT_EQ(request.filterIndex, 2u);
}

TEST_F(ProjectReaderTest, PathsWithLettersBeyondAsciiAndBlanksOpenFromCommandLineAndDialog) {
  // "año 2024/mi proyecto ñandú.kvx", as the file system stores it (UTF-8).
  const std::string folder = "a\xC3\xB1o 2024";
  const std::string name = "mi proyecto \xC3\xB1" "and\xC3\xBA.kvx";
  std::filesystem::create_directories(Folder() / folder);
  Write(folder + "/" + name, LinRecord("a", {"0,0,0,10,10,10"}));
  // The expected wide path joins the temporary folder, widened from UTF-8, to the same names
  // written as wide letters.
  const std::wstring wide = WidenUtf8(Folder().string()) + L"/a\u00F1o 2024/mi proyecto \u00F1and\u00FA.kvx";

  state.commandLine = wide;
  ASSERT_EQ(OpenProjectFile(state, maker), 0);
  EXPECT_EQ(state.objectCount, 1);
  window.dialogAnswers = {wide};
  ASSERT_EQ(OpenProjectFile(state, maker), 0);
  EXPECT_EQ(state.objectCount, 2);
  // Two copies of the one-segment object, two vertices each.
  EXPECT_EQ(state.vertexCount, 4);

  // A wide path that names no file fails as a missing file does.
  window.dialogAnswers = {wide + L"\u00F1"};
  EXPECT_EQ(OpenProjectFile(state, maker), E_Fail);
  EXPECT_EQ(state.objectCount, 2);
}

// After a stray line, a line may start a record when any one of four characters is in place.
TEST_F(ProjectReaderTest, AnyOneHeaderMarkEndsTheStrayLines) {
  for (const std::string start : {"\"XXX", "XTXX", "XXoX", "XXXr"}) {
    SCOPED_TRACE(start);
    // Each case starts from a fresh state; that state has no window handle, so the handle is set
    // again.
    ViewerState fresh;
    state = std::move(fresh);
    state.windowHandle = &window;
    std::string second = PtsRecord("b", {"4,5,6"});
    // The first four characters of the second PTS header are replaced, so only one of the quote,
    // T, o and r stays in its place.
    second.replace(0, 4, start);
    ASSERT_EQ(Open(PtsRecord("a", {"1,2,3"}) + "stray line\r\n" + second), 0);
    EXPECT_EQ(state.objectCount, 2);
    EXPECT_EQ(state.vertexCount, 2);
  }
  // Without any of them the line is stray too, and so is its record.
  std::string unmarked = PtsRecord("b", {"4,5,6"});
  unmarked.replace(0, 4, "XXXX");
  ViewerState fresh;
  state = std::move(fresh);
  state.windowHandle = &window;
  ASSERT_EQ(Open(PtsRecord("a", {"1,2,3"}) + "stray line\r\n" + unmarked), 0);
  // The second PTS is passed over entirely, header and lines.
  EXPECT_EQ(state.objectCount, 1);
}

TEST_F(ProjectReaderTest, AfterNewTheObjectsStartAgainAtVertexZero) {
  ASSERT_EQ(Open(T3Record(2, "0,0,0", "old", {"0,0,0,1,0,0,0,1,0,0,1,", "0,0,0,1,0,0,0,1,0,0,1,"})), 0);
  // ClearSceneState, as New does, resets the command numbers and sets the bounds minimum to 1e12,
  // so that any point lowers it.
  ClearSceneState(state);
  EXPECT_EQ(state.nextObjectCommand, 5000u);
  EXPECT_EQ(state.boundsMin.x, 1e12f);
  ASSERT_EQ(Open(LinRecord("l", {"0,0,0,1,1,1"}) + PtsRecord("p", {"1,1,1", "2,2,2", "3,3,3"})), 0);
  EXPECT_EQ(state.objectFirstVertex, (std::vector<std::int32_t>{0, 2}));
  EXPECT_EQ(state.vertexCount, 5);
  EXPECT_EQ(state.sceneVertices.size(), 5u);
  EXPECT_EQ(state.objectNames[0], "\"l\"");
  EXPECT_EQ(window.menuItems.back().command, 5002u);
}

TEST_F(ProjectReaderTest, CancelledDialogChangesNothing) {
  ASSERT_EQ(Open(LinRecord("a", {"0,0,0,1,1,1"})), 0);
  const float distance = state.cameraDistance;
  // With no command line and no queued answer, the dialog counts as cancelled and the open returns
  // 0.
  EXPECT_EQ(OpenProjectFile(state, maker), 0);  // no answer: cancel
  EXPECT_EQ(window.dialogRequests.size(), 1u);
  EXPECT_EQ(state.objectCount, 1);
  EXPECT_EQ(state.cameraDistance, distance);

  ViewerState windowless;
  // Without a window handle no dialog is asked for and nothing is read.
  EXPECT_EQ(OpenProjectFile(windowless, maker), 0);
  EXPECT_EQ(windowless.objectCount, 0);
}

TEST_F(ProjectReaderTest, VertexBufferFailureIsReturnedAndKeepsTheObjectsWithoutCameraFit) {
  int calls = 0;
  // The maker checks that the vertex count and the stored vertices agree, and it refuses an empty
  // scene.
  maker = [&](ViewerState& s) {
    ++calls;
    EXPECT_EQ(static_cast<std::size_t>(s.vertexCount), s.sceneVertices.size());
    return s.vertexCount == 0 ? gpu::E_InvalidArg : gpu::S_Ok;
  };
  // The error is returned as it is. The empty LIN object and its one menu item stay, but the
  // camera is not fitted, so the elevation keeps its starting value 0.
  EXPECT_EQ(Open(LinRecord("empty", {})), gpu::E_InvalidArg);
  EXPECT_EQ(state.objectCount, 1);
  EXPECT_EQ(window.menuItems.size(), 1u);
  EXPECT_EQ(state.cameraElevation, 0.0f);
  EXPECT_EQ(Open(LinRecord("full", {"0,0,0,1,1,1"})), 0);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(state.cameraElevation, 45.0f);
}

// What an open that fails for want of memory must leave as it found it.
struct SceneState {
  std::int32_t objectCount, vertexCount;
  std::array<std::int32_t, ObjectKindCount> kinds;
  std::vector<std::int32_t> counts, first, perElement;
  std::vector<std::string> names;
  std::size_t vertices, menuItems;
  std::uint32_t nextObject, nextTransparency;
  math::float3 boundsMin, boundsMax;
  bool boundsFixed;
  float cameraDistance;
  bool operator==(const SceneState&) const = default;
};
// Copies the counts, the per-object lists, the vertex and menu item counts, the next numbers, the
// bounds and the camera distance, in member order.
SceneState StateOf(const ViewerState& state, const FakeWindow& window) {
  return {state.objectCount,      state.vertexCount,        state.kindObjectCounts,        state.objectElementCounts,
          state.objectFirstVertex, state.objectVertsPerElement, state.objectNames,           state.sceneVertices.size(),
          window.menuItems.size(), state.nextObjectCommand,  state.nextTransparencyCommand, state.boundsMin,
          state.boundsMax,         state.boundsFixed,        state.cameraDistance};
}

// An open that throws (here its vertex buffer's maker) fails as a file that cannot
// be read: the objects, menu items, numbers and bounds are as before it.
TEST_F(ProjectReaderTest, AnExceptionDuringAnOpenLeavesTheSceneAsItWas) {
  ASSERT_EQ(Open(LinRecord("a", {"0,0,0,1,1,1"})), 0);
  const SceneState before = StateOf(state, window);
  maker = [](ViewerState&) -> HResult { throw std::bad_alloc(); };
  // Two records, a T3 and a LIN with two segments, are read before the maker throws.
  EXPECT_EQ(Open(T3Record(1, "0,255,255,\"D1\"", "b", {"5,5,5,6,5,5,5,6,5,0,255,"}) +
                LinRecord("c", {"9,9,9,8,8,8", "2,2,2,3,3,3"})),
            E_Fail);
  // Everything the failed open read is gone: the counts, lists, menu items and numbers match the
  // snapshot.
  EXPECT_EQ(StateOf(state, window), before);
  EXPECT_EQ(state.progressBar, nullptr);
}

// The vertices of a record find no memory (the address space is full): the
// records read before it in the same file go too, with their menu items, and the
// memory the open took is given back. No GPU memory for the vertex buffer is the
// same. The next open with memory reads the file.
TEST_F(ProjectReaderTest, AnOpenThatRunsOutOfMemoryLeavesTheSceneAsItWasAndFreesWhatItRead) {
  int made = 0;
  maker = [&](ViewerState&) {
    ++made;
    return gpu::S_Ok;
  };
  ASSERT_EQ(Open(LinRecord("a", {"0,0,0,1,1,1"})), 0);
  const SceneState before = StateOf(state, window);
  // The first record is small; the second declares 6000 elements, enough vertices to need a large
  // allocation.
  std::string big = T3Record(1, "0,255,255,\"D1\"", "small", {"50,5,5,60,5,5,50,60,5,0,255,"});
  std::string many;
  for (int i = 0; i < 6000; ++i) many += std::to_string(i % 97) + ",1,2,3,4,5,6,7,8,0,255,\r\n";
  big += Lines({"\"Torvek\",\"T3\",2,4,6000,12", "0,255,255,\"D1\"", "\"big\",\"TRANS\",\"D4\",#TRUE#"}) + many;
  const std::string path = "big.kvx";
  {
    // Within this scope, allocations beyond the 256 KiB limit are refused, and Refused counts
    // them.
    const testmemory::LargeAllocationsFail failing(256 << 10);
    EXPECT_EQ(Open(big, path), E_Fail);
    EXPECT_GT(failing.Refused(), 0u);
  }
  EXPECT_EQ(StateOf(state, window), before);
  // The scene's vertex storage is given back to below the limit rather than left at the failed
  // open's size.
  EXPECT_LT(state.sceneVertices.capacity() * sizeof(VertexPNC), std::size_t{256} << 10);
  // The maker never ran for the failed open.
  EXPECT_EQ(made, 1);

  // A maker that fails for GPU memory has its code returned and the open rolled back, unlike the
  // invalid-argument case, where the objects stayed.
  maker = [](ViewerState&) { return gpu::E_OutOfMemory; };
  EXPECT_EQ(Open(big, path), gpu::E_OutOfMemory);
  EXPECT_EQ(StateOf(state, window), before);

  maker = [](ViewerState&) { return gpu::S_Ok; };
  // With memory, the same file gives two T3 objects after the first LIN, each with two menu items.
  EXPECT_EQ(Open(big, path), 0);
  EXPECT_EQ(state.objectCount, 3);
  EXPECT_EQ(window.menuItems.size(), before.menuItems + 4);
}

TEST_F(ProjectReaderTest, SmoothOnOpenAveragesSharedVertices) {
  state.smoothOnOpen = true;
  // Two triangles folded along the shared edge (0,0,0)-(1,0,0).
  ASSERT_EQ(Open(T3Record(2, "0,0,0", "fold", {"0,0,0,1,0,0,0,1,0,0,1,", "0,0,0,0,0,1,1,0,0,0,1,"})), 0);
  // The shared origin corners average (0,-1,0) from the first triangle and (0,0,-1) from the
  // second, which is stored as (0,0,0), (0,1,0), (1,0,0). The mean is (0,-0.5,-0.5), of length
  // 0.7071.
  const math::float3 n0 = state.sceneVertices[0].normal;
  EXPECT_EQ(n0, state.sceneVertices[3].normal);
  EXPECT_NEAR(math::Length(n0), 0.70710678f, 1e-6f);
  EXPECT_EQ(state.sceneVertices[2].normal, (math::float3{0, -1, 0}));  // not shared
}

TEST_F(ProjectReaderTest, NarrowClientKeepsThePopupOnTheScreen) {
  window.client = {0, 0, 200, 30};
  ASSERT_EQ(Open(LinRecord("a", {"0,0,0,1,1,1"})), 0);
  // The centred position, (200 - 350) / 2 = -75 across and (30 - 50) / 2 = -10 down, is held at 0
  // on both axes.
  EXPECT_EQ(window.popups[0].desc.x, 0);
  EXPECT_EQ(window.popups[0].desc.y, 0);
}

}  // namespace
}  // namespace pentaro
