// The reader takes fields and lines as views into large blocks and copies only
// what runs across blocks: the records it gives must not depend on where the
// blocks end, for generated projects and for broken files alike, and its
// numbers are those of atof and atoi.
#include <gtest/gtest.h>
#include <locale.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "LegacyTestSupport.h"
#include "legacy/Numbers.h"
#include "legacy/ProjectReader.h"
#include "samples/ProjectGenerator.h"

namespace pentaro {
namespace {

using testing::ExpectSameState;
using testing::FakeWindow;
using testing::TempFolderTest;

// Blocks of one byte put every field across a block end; the others cut lines at odd places.
constexpr std::size_t BlockSizes[] = {1, 2, 3, 7, 64, 4093};

struct Reading {
  HResult result = 0;
  ViewerState state;
  FakeWindow window;
};

class BlockReadingTest : public TempFolderTest {
 protected:
  void Open(Reading& reading, const std::filesystem::path& path, std::size_t blockBytes) const {
    reading.state.windowHandle = &reading.window;
    reading.state.commandLine = path.wstring();
    reading.result = OpenProjectFile(reading.state, {}, blockBytes);
  }

  // Everything a reading leaves: its result, the state and the object menus.
  static void ExpectSameRecords(const Reading& expected, const Reading& actual, const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(actual.result, expected.result);
    ExpectSameState(actual.state, expected.state);
    ASSERT_EQ(actual.window.menuItems.size(), expected.window.menuItems.size());
    for (std::size_t i = 0; i < expected.window.menuItems.size(); ++i) {
      EXPECT_EQ(actual.window.menuItems[i].caption, expected.window.menuItems[i].caption);
    }
  }

  // Reads the file with the default blocks, then with every small block size, and
  // finds the same records; the scene stays consistent and bounded by the file.
  void ExpectIndependentOfBlocks(const std::filesystem::path& path, const std::string& what) const {
    Reading reference;
    Open(reference, path, TextFileReader::DefaultBlockBytes);
    const ViewerState& s = reference.state;
    std::int64_t vertices = 0;
    for (std::size_t k = 0; k < s.objectFirstVertex.size(); ++k) {
      EXPECT_EQ(s.objectFirstVertex[k], vertices) << what;
      vertices += std::int64_t{s.objectVertsPerElement[k]} * s.objectElementCounts[k];
    }
    EXPECT_EQ(static_cast<std::int64_t>(s.sceneVertices.size()), vertices) << what;
    EXPECT_EQ(reference.window.openPopups, 0) << what;
    // An element takes at least one byte of the file, a block 36 vertices.
    const auto bytes = std::filesystem::file_size(path);
    EXPECT_LE(s.sceneVertices.capacity(), 2 * 36 * (bytes + 1)) << what;
    for (const std::size_t blockBytes : BlockSizes) {
      Reading small;
      Open(small, path, blockBytes);
      ExpectSameRecords(reference, small, what + ", blocks of " + std::to_string(blockBytes));
    }
  }
};

TEST_F(BlockReadingTest, GeneratedProjectsGiveTheSameRecordsWhateverTheBlocks) {
  for (const std::uint64_t seed : {1u, 7u}) {
    samples::ProjectOptions options;
    options.seed = seed;
    options.triangles = 1500;
    options.benches = 3;
    options.drillFans = 2;
    const std::string path = (Folder() / ("generated" + std::to_string(seed) + ".kvx")).string();
    samples::GeneratedProject written;
    ASSERT_TRUE(samples::WriteProject(path, options, &written));
    Reading reading;
    Open(reading, path, TextFileReader::DefaultBlockBytes);
    ASSERT_EQ(reading.result, 0);
    // Every triangle but those of the textured patch, whose record reads as an empty object.
    std::int64_t triangles = 0;
    int emptyTriangleObjects = 0;
    for (std::size_t k = 0; k < reading.state.objectVertsPerElement.size(); ++k) {
      if (reading.state.objectVertsPerElement[k] != 3) continue;
      triangles += reading.state.objectElementCounts[k];
      emptyTriangleObjects += reading.state.objectElementCounts[k] == 0;
    }
    EXPECT_GT(triangles, 0);
    EXPECT_LT(static_cast<std::uint64_t>(triangles), written.triangles);
    EXPECT_EQ(emptyTriangleObjects, 1);
    ExpectIndependentOfBlocks(path, "seed " + std::to_string(seed));
  }
}

TEST_F(BlockReadingTest, TruncatedGarbledAndLyingFilesGiveTheSameRecordsWhateverTheBlocks) {
  samples::ProjectOptions options;
  options.triangles = 300;
  options.benches = 2;
  options.drillFans = 1;
  const std::string generatedPath = (Folder() / "whole.kvx").string();
  ASSERT_TRUE(samples::WriteProject(generatedPath, options));
  const std::string whole = Read(generatedPath);

  std::vector<std::pair<std::string, std::string>> files;
  // Cut inside headers, names, numbers and line ends.
  for (const std::size_t cut : {std::size_t{40}, whole.size() / 3 + 1, whole.size() / 2 + 3, whole.size() - 1}) {
    files.emplace_back("cut at " + std::to_string(cut), whole.substr(0, cut));
  }
  // Bytes of every kind, line ends and commas thrown over the second half.
  std::mt19937 random(5);
  std::string garbled = whole;
  for (std::size_t i = garbled.size() / 2; i < garbled.size(); i += 1 + random() % 40) {
    const char noise[] = {',', '\n', '\r', '\0', '"', '-', '.', 'e', static_cast<char>(random())};
    garbled[i] = noise[random() % sizeof noise];
  }
  files.emplace_back("garbled", garbled);
  files.emplace_back("huge counts",
                     "\"Torvek\",\"BLKKVX\",3,4,2147483647,4\r\n1,1,1\r\nn\r\ns\r\n1,2,3,4\r\n5,6,7,8\r\n"
                     "\"Torvek\",\"T3\",2,4,999999999,12\r\n0,0,0\r\n\"t\",0\r\n" +
                         std::string(3000, '\n') + "1,2,3,4,5,6,7,8,9,0,255,\r\n");
  files.emplace_back("lines without ends",
                     "\"Torvek\",\"PTS\",3,4,3,3\r\n0\r\n\"p\"\r\ns\r\n1,2," + std::string(5000, '7'));
  for (const auto& [what, bytes] : files) {
    ExpectIndependentOfBlocks(Write("broken.kvx", bytes), what);
  }
}

// The numbers of every field of a generated project are those of strtod and
// strtol in the "C" locale (atof and atoi), also with the text cut anywhere.
TEST_F(BlockReadingTest, FieldNumbersAreThoseOfAtofAndAtoi) {
  samples::ProjectOptions options;
  options.triangles = 200;
  options.benches = 1;
  const std::string path = (Folder() / "numbers.kvx").string();
  ASSERT_TRUE(samples::WriteProject(path, options));
  const std::string text = Read(path);
  const locale_t classic = newlocale(LC_ALL_MASK, "C", locale_t{});
  std::vector<std::string> fields;
  std::string field;
  for (const char c : text) {
    if (c == ',' || c == '\n') {
      fields.push_back(field);
      field.clear();
    } else {
      field.push_back(c);
    }
  }
  for (const char* extra : {" +12.5e-3x", "-0", "1e400", "-1e-400", "0x1p4", "  -inf", "nan(1)", "+", "99999999999",
                            "-2147483649", "\t42\r", "4.9e-324", "2.2250738585072011e-308"}) {
    fields.emplace_back(extra);
  }
  ASSERT_GT(fields.size(), 1000u);
  for (const std::string& f : fields) {
    for (std::size_t length = f.size() > 12 ? f.size() - 3 : 0; length <= f.size(); ++length) {
      const std::string cut = f.substr(0, length);
      const double expected = strtod_l(cut.c_str(), nullptr, classic);
      const double actual = ParseDouble(cut);
      if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(actual)) << cut;
      } else {
        EXPECT_EQ(std::memcmp(&actual, &expected, sizeof actual), 0) << cut << ": " << actual << " vs " << expected;
      }
      const long long wide = std::strtoll(cut.c_str(), nullptr, 10);
      const auto clamped = static_cast<std::int32_t>(std::clamp<long long>(wide, INT_MIN, INT_MAX));
      EXPECT_EQ(ParseInt(cut), clamped) << cut;
    }
  }
  freelocale(classic);
}

}  // namespace
}  // namespace pentaro
