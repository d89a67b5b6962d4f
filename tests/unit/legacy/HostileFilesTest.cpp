// Files that are truncated, lie about their counts or hold garbage must neither
// crash nor hang the reader, and must leave a consistent scene.
#include <gtest/gtest.h>

#include <random>

#include "LegacyTestSupport.h"
#include "legacy/ProjectReader.h"
#include "legacy/Smoothing.h"

namespace pentaro {
namespace {

using namespace std::string_literals;
using testing::FakeWindow;
using testing::TempFolderTest;

// Each test gets its own temporary folder. The state's window handle points at a FakeWindow, so
// the popups and menu items the reader makes are recorded.
class HostileFilesTest : public TempFolderTest {
 protected:
  HostileFilesTest() { state.windowHandle = &window; }

  // Writes the bytes to hostile.kvx, names that file as the command line and reads it with default
  // options.
  HResult Open(const std::string& content) {
    state.commandLine = Write("hostile.kvx", content).wstring();
    return OpenProjectFile(state, {});
  }

  // Objects back to back, counts in step with the vertex array, one name per object.
  void ExpectConsistentScene() const {
    const std::size_t objects = state.objectVertsPerElement.size();
    ASSERT_EQ(static_cast<std::size_t>(state.objectCount), objects);
    ASSERT_EQ(state.objectElementCounts.size(), objects);
    ASSERT_EQ(state.objectFirstVertex.size(), objects);
    ASSERT_EQ(state.objectVisible.size(), objects);
    ASSERT_EQ(state.objectTransparent.size(), objects);
    ASSERT_EQ(state.objectNames.size(), objects);
    // A running 64-bit sum of verts-per-element × element count, so lying counts cannot overflow
    // the check.
    std::int64_t next = 0;
    for (std::size_t k = 0; k < objects; ++k) {
      EXPECT_EQ(state.objectFirstVertex[k], next);
      EXPECT_GE(state.objectElementCounts[k], 0);
      next += std::int64_t{state.objectVertsPerElement[k]} * state.objectElementCounts[k];
    }
    EXPECT_EQ(state.vertexCount, next);
    EXPECT_EQ(state.sceneVertices.size(), static_cast<std::size_t>(next));
    // Every progress popup must be destroyed by the time reading returns.
    EXPECT_EQ(window.openPopups, 0);
  }

  FakeWindow window;
  ViewerState state;
};

TEST_F(HostileFilesTest, HugeCountInASmallFileHoldsWhatWasRead) {
  // The header claims 2,000,000,000 elements, but only three triangle lines and a comment line
  // follow.
  std::string file = "\"Torvek\",\"T3\",2,4,2000000000,12\r\n0,0,0\r\n\"big\",0\r\n";
  for (int i = 0; i < 3; ++i) file += "0,0,0,1,0,0,0,1,0,0,255,\"D1\"\r\n";
  // Pads with '#' to exactly 1024 bytes, counting the final CR LF.
  file += std::string(1024 - file.size() - 2, '#') + "\r\n";
  ASSERT_LE(file.size(), 1024u);
  ASSERT_EQ(Open(file), 0);
  ExpectConsistentScene();
  // The three triangles and the comment line read as a fourth element.
  EXPECT_EQ(state.objectElementCounts[0], 4);
  // A small capacity shows that storage was not reserved from the claimed count.
  EXPECT_LT(state.sceneVertices.capacity(), 1000u);
  // Exactly one progress popup was shown, and it was closed.
  ASSERT_EQ(window.popups.size(), 1u);
  EXPECT_TRUE(window.popups[0].destroyed);
}

TEST_F(HostileFilesTest, HugeBlockCountDoesNotOverflow) {
  // The block count is INT32 max, but only two block lines exist. 72 vertices means 36 for each
  // block read.
  ASSERT_EQ(Open("\"Torvek\",\"BLKKVX\",3,4,2147483647,4\r\n1,1,1\r\nn\r\ns\r\n1,2,3,4\r\n5,6,7,8"), 0);
  ExpectConsistentScene();
  EXPECT_EQ(state.objectElementCounts[0], 2);
  EXPECT_EQ(state.vertexCount, 72);
}

TEST_F(HostileFilesTest, NegativeCountGivesAnEmptyObjectAndTheLinesAreSkipped) {
  // A count of -7 yields an object with 0 elements, and its line is skipped. The following PTS
  // record still reads its one point.
  ASSERT_EQ(Open("\"Torvek\",\"LIN\",3,4,-7,6\r\n255\r\n\"neg\",\r\ns\r\n1,2,3,4,5,6\r\n"
                 "\"Torvek\",\"PTS\",3,4,1,3\r\n0\r\n\"p\"\r\ns\r\n1,2,3\r\n"),
            0);
  ExpectConsistentScene();
  ASSERT_EQ(state.objectCount, 2);
  EXPECT_EQ(state.objectElementCounts[0], 0);
  EXPECT_EQ(state.objectElementCounts[1], 1);
}

TEST_F(HostileFilesTest, NumbersBeyondTheFloatRangeAndNotANumberAreHarmless) {
  // nan and ±1e999 (infinite as a double) reach the floats, 1e38 sits near the float limit, and
  // the last field exceeds any int.
  ASSERT_EQ(Open("\"Torvek\",\"T3\",2,4,3,12\r\n0,0,0\r\n\"n\"\r\n"
                 "nan,0,0,1e999,0,0,-1e999,1,0,0,1,\r\n"
                 "nan,nan,nan,nan,nan,nan,nan,nan,nan,0,0,\r\n"
                 "1e38,1e38,1e38,-1e38,-1e38,-1e38,0,0,0,0,99999999999999999999,\r\n"),
            0);
  ExpectConsistentScene();
  state.smoothOnOpen = true;
  SmoothTriangleNormals(state);
  // Smoothing over such data must still leave a positive far plane.
  EXPECT_GT(state.farPlane, 0);
}

TEST_F(HostileFilesTest, FilesWithoutLineEndsOrCommasEnd) {
  // First a header with no line end, then a line of 1 MiB of digits with no comma, then 1 MiB of
  // bare LFs. All three must finish and return 0.
  EXPECT_EQ(Open("\"Torvek\",\"LIN\",3,4,5,6"), 0);
  ExpectConsistentScene();
  EXPECT_EQ(Open("\"Torvek\",\"T3\",2,4,9,12\r\n" + std::string(1 << 20, '7')), 0);
  ExpectConsistentScene();
  EXPECT_EQ(Open("\"Torvek\"\r\n" + std::string(1 << 20, '\n')), 0);
  ExpectConsistentScene();
}

TEST_F(HostileFilesTest, NulBytesAndLoneCarriageReturnsAreOrdinaryCharacters) {
  // The s suffix keeps the embedded NUL bytes, which a plain literal would cut off.
  const std::string file = "\"Torvek\",\"LIN\",3,4,1,6\r\n2\0\0,0\r\n\"a\0b\"\r\r\ns\r\n1,2\0,3,4,5,6\r\n"s;
  ASSERT_EQ(Open(file), 0);
  ExpectConsistentScene();
  ASSERT_EQ(state.objectCount, 1);
  // The name is the raw line, keeping its quotes, the NUL and the lone CR.
  EXPECT_EQ(state.objectNames[0], "\"a\0b\"\r"s);
  // The menu caption ends at the NUL.
  EXPECT_EQ(window.menuItems[0].caption, L"\"a");
  // "2\0" reads as 2, and the file's (1, 2, 3) is stored with y and z swapped.
  EXPECT_EQ(state.sceneVertices[0].position, (math::float3{1, 3, 2}));
}

// Cuts the file at every length from empty to complete. Each prefix must either open or fail with
// E_Fail, and must always leave a consistent scene.
TEST_F(HostileFilesTest, EveryTruncationOfAValidFileReadsConsistently) {
  const std::string file =
      "\"Torvek\",\"MAX\",0,0,0,0\r\n10,0\r\n10,0\r\n10,0\r\n"
      "\"Torvek\",\"T3\",2,4,2,12\r\n0,255,0,\"D1\"\r\n\"t\",\"TRANS\"\r\n0,0,0,1,0,0,0,1,0,0,255,\"D1\"\r\n"
      "1,1,1,2,1,1,1,2,1,0,255,\"D1\"\r\n"
      "\"Torvek\",\"BLKKVX\",3,4,2,4\r\n2,2,2\r\n\"b\"\r\ns\r\n1,1,1,255\r\n3,3,3,255\r\n"
      "\"Torvek\",\"SONKVX\",2,4,1,7\r\n\"dh\",1\r\ns\r\n0,0,0,0,0,-5,255\r\n"
      "\"Torvek\",\"SONNAMES\",2,4,1,4\r\ns\r\ns\r\n0,0,0,\"dh\"\r\n";
  for (std::size_t length = 0; length <= file.size(); ++length) {
    SCOPED_TRACE(length);
    // Resets the state and menu between lengths. The popups vector keeps growing, but openPopups
    // must return to 0 each time.
    state = ViewerState{};
    state.windowHandle = &window;
    window.menuItems.clear();
    const HResult result = Open(file.substr(0, length));
    EXPECT_TRUE(result == 0 || result == E_Fail);
    ExpectConsistentScene();
  }
}

TEST_F(HostileFilesTest, RandomGarbageNeverBreaksTheScene) {
  // A fixed seed makes every round reproducible.
  std::mt19937 random(1234);
  // Header words, digits, number characters, line ends and a NUL, so the garbage often looks
  // almost valid.
  const std::string alphabet = "\"Torvek,T3LINSUPBLKXMASON0123456789.-+e \r\n\t#\0"s;
  std::uniform_int_distribution<int> pick(0, static_cast<int>(alphabet.size()) - 1);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    std::string file = "\"Torvek\",\"T3\",2,4,3,12\r\n";
    // Lengths grow from 64 to 64 + 299 × 13 = 3951 bytes.
    const int length = 64 + round * 13;
    for (int i = 0; i < length; ++i) {
      // Every third round uses raw bytes 0–255 instead of the alphabet.
      file.push_back(round % 3 == 0 ? static_cast<char>(byte(random))
                                    : alphabet[static_cast<std::size_t>(pick(random))]);
    }
    ClearSceneState(state);
    window.menuItems.clear();
    // Alternates smoothing on open, so both paths see the garbage.
    state.smoothOnOpen = round % 2 == 0;
    ASSERT_EQ(Open(file), 0);
    ExpectConsistentScene();
  }
}

}  // namespace
}  // namespace pentaro
