/*
 * Feeds the project file loader inputs no real project holds and checks that each load ends, reads
 * a bounded number of vertices and holds bounded memory. The inputs are names that are not regular
 * files, extreme element counts, random bytes with headers pasted in, a token of a hundred
 * mebibytes, and empty files. LoadFile is the common path: it loads into an empty model with fresh
 * scene bounds and no device, checks that the object counter agrees with the objects held, and
 * returns VertexCount's sum. ArrayBytes measures capacity, so room reserved but never filled is
 * counted too.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cfloat>
#include <random>
#include <string>

#include "ReaderTestFiles.h"
#include "scene/Model.h"
#include "scene/ProjectFileReader.h"
#include "scene/ProjectFileStream.h"
#include "tests/support/files/NotRegularFiles.h"

namespace {

// Peak resident set size of the process so far, from getrusage's ru_maxrss, which Linux gives in
// kilobytes. A peak never falls, so a test reads it once before and once after a single load.
long PeakResidentKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Sums the sizes of all three vertex arrays of every object, so the count does not depend on which
// layout a kind fills.
std::size_t VertexCount(const Model& model) {
  std::size_t count = 0;
  for (const auto& object : model.objects) {
    count += object->VerticesPC().size() + object->VerticesPNC().size() + object->VerticesPNCT().size();
  }
  return count;
}

// Loads the file without a device and returns the number of vertices read.
std::size_t LoadFile(const std::string& path) {
  Model model;
  // Bounds start inverted, with max at -FLT_MAX and min at FLT_MAX, so any point read widens both.
  math::float3 sceneMax{-FLT_MAX, -FLT_MAX, -FLT_MAX};
  math::float3 sceneMin{FLT_MAX, FLT_MAX, FLT_MAX};
  projectfile::LoadProjectFileWithoutDevice(model, path, sceneMax, sceneMin, nullptr);
  // Must hold even for hostile input: the counter and the objects actually held agree.
  EXPECT_EQ(model.objectCount, model.objects.size());
  return VertexCount(model);
}

// A project name that is no regular file gives no token and nothing waits: not the
// endless /dev/zero, not a pipe without a writer or one whose writer sends nothing.
TEST(HostileFiles, ANameThatIsNoRegularFileGivesNoTokenAtOnce) {
  ReaderTestFolder folder;
  NotRegularFiles kinds(folder.Path(), ".kvx");
  for (const std::filesystem::path& path : kinds.Paths()) {
    SCOPED_TRACE(path.filename().string());
    // Opening and reading the first token must both fail; if either one succeeds, read is true.
    const bool read = kinds.WithinSeconds(path.string(), [&] {
      ProjectFileStream stream(path.string());
      std::string_view token;
      return stream.IsOpen() || stream.Read(token);
    });
    EXPECT_FALSE(read);
    // The full loader on the same name must read no vertex at all.
    EXPECT_EQ(kinds.WithinSeconds(path.string(), [&] { return LoadFile(path.string()); }), 0u);
  }
}

// Each file holds a drill-hole record with one segment, then a record of the keyword under test
// with an extreme count, ten data lines of ten fields, and a SONNAMES record that carries the
// extreme value in two header places. Whatever the count, the vertices read stay within what the
// lines present can make: 2 for the drill-hole segment plus 36 per line, a block of 36 vertices
// being the largest element.
TEST(HostileFiles, HugeAndNegativeCountsInSmallFiles) {
  ReaderTestFolder folder;
  const char* headers[] = {"LIN", "SUP", "T3", "T3texture", "BLKKVX", "PTS", "SONKVX"};
  for (const char* keyword : headers) {
    // Counts past the int32 range, at its edge and negative; 99999999999999 does not fit in 32
    // bits.
    for (const char* count : {"2000000000", "-2000000000", "2147483647", "-1", "99999999999999"}) {
      std::string text;
      text += std::string("\"Torvek\",\"SONKVX\",2,4,1,7\n\"h\"\ns\n0,0,0,0,0,1,255\n");
      // Three lines stand between this header and its data, whatever the keyword.
      text += std::string("\"Torvek\",\"") + keyword + "\",3,4," + count + ",6\n1,1,1\n\"n\",0\ns\n";
      for (int i = 0; i < 10; ++i) text += "1,2,3,4,5,6,7,8,9,10\n";
      text += std::string("\"Torvek\",\"SONNAMES\",") + count + ",4," + count + ",4\n1,2,3,\"a\"\n";
      const std::size_t vertices = LoadFile(folder.Write("c.kvx", text));
      EXPECT_LE(vertices, 2 + 36 * 10u) << keyword << " " << count;
    }
  }
}

// Memory held for the vertices and indices of every object, in bytes.
std::size_t ArrayBytes(const Model& model) {
  // Capacity, not size, so that room reserved from a header count but never filled is counted as
  // well.
  std::size_t bytes = 0;
  for (const auto& object : model.objects) {
    bytes += object->VerticesPC().capacity() * sizeof(VertexPC);
    bytes += object->VerticesPNC().capacity() * sizeof(VertexPNC);
    bytes += object->VerticesPNCT().capacity() * sizeof(VertexPNCT);
    bytes += object->mIndices.capacity() * sizeof(std::uint32_t);
  }
  return bytes;
}

TEST(HostileFiles, CountsBeyondTheFileReserveNoMoreThanItsLinesCanHold) {
  ReaderTestFolder folder;
  // Counts of 10 match the ten data lines; 1000 and 2000000000 lie far beyond them. Every case
  // must still read some vertices and stay under the bound below.
  for (const char* keyword : {"T3", "BLKKVX", "LIN"}) {
    for (const char* count : {"2000000000", "1000", "10"}) {
      // For T3 with count 10 the text is 247 bytes, so the bound is 2 * 36 * 44 * (123 + 10) =
      // 421344 bytes. Two billion blocks would need far more than that.
      std::string text = std::string("\"Torvek\",\"") + keyword + "\",3,4," + count + ",6\n1,1,1\n\"n\",0\ns\n";
      for (int i = 0; i < 10; ++i) text += "1,2,3,4,5,6,7,8,9,10\n";
      Model model;
      math::float3 sceneMax{-FLT_MAX, -FLT_MAX, -FLT_MAX};
      math::float3 sceneMin{FLT_MAX, FLT_MAX, FLT_MAX};
      projectfile::LoadProjectFileWithoutDevice(model, folder.Write("r.kvx", text), sceneMax, sceneMin, nullptr);
      EXPECT_GT(VertexCount(model), 0u) << keyword << " " << count;
      // A block, the largest element, takes 36 vertices and indices of 44 bytes
      // at most; one data line takes at least two bytes of the file.
      EXPECT_LE(ArrayBytes(model), 2 * 36 * 44 * (text.size() / 2 + 10)) << keyword << " " << count;
    }
  }
}

// Twenty rounds of 64 KiB of bytes from a fixed seed, each with fifty headers pasted at chosen
// places. The only check on these files is that loading returns.
TEST(HostileFiles, BinaryGarbageAndNulBytes) {
  ReaderTestFolder folder;
  std::mt19937 random(99);
  for (int round = 0; round < 20; ++round) {
    std::string text(1 << 16, '\0');
    for (char& c : text) c = static_cast<char>(random());
    // Sprinkle headers so that the record readers see garbage too.
    for (int k = 0; k < 50; ++k) {
      const std::string header = std::string("\n\"Torvek\",\"") +
                                 (k % 3 == 0 ? "T3texture" : k % 3 == 1 ? "BLKKVX" : "SONNAMES") + "\",1,4,900,4\n";
      // The upper end of the range keeps each header wholly inside the text; a later header may
      // overwrite part of an earlier one.
      text.replace(std::uniform_int_distribution<std::size_t>(0, text.size() - header.size())(random),
                   header.size(), header);
    }
    LoadFile(folder.Write("g.kvx", text));
  }
  using namespace std::string_literals;
  // The s suffix keeps the embedded NUL bytes, which a plain literal would cut at the first one.
  const std::string nul = "\"Torvek\",\"LIN\",3,4,2,6\n255\n\"ab\",0\0x\ns\n1,2,3\0,9\n4,5,6,7,8,9\n\0\0\0\n"s;
  // NUL is not white space, so 1,2,3\0,9 stays one token and gives one segment. The second data
  // line gives the other, for four vertices in all.
  EXPECT_EQ(LoadFile(folder.Write("n.kvx", nul)), 4u);
}

// The name line and the first data line are each one token of 100 MiB of sevens, with the skipped
// line s between them.
TEST(HostileFiles, OneHundredMegabyteTokenInBoundedMemory) {
  ReaderTestFolder folder;
  const std::string path = (folder.Path() / "big.kvx").string();
  {
    std::ofstream out(path, std::ios::binary);
    const std::string block(1 << 20, '7');
    out << "\"Torvek\",\"LIN\",3,4,2,6\n255\n";
    for (int i = 0; i < 100; ++i) out << block;
    out << "\ns\n";
    for (int i = 0; i < 100; ++i) out << block;
    out << ",1,2,3,4,5\n";
  }
  const long before = PeakResidentKilobytes();
  LoadFile(path);
  // ru_maxrss is in kilobytes, so the limit is 200 MiB of growth, about the size of the whole
  // file.
  EXPECT_LT(PeakResidentKilobytes() - before, 200 * 1024);
}

TEST(HostileFiles, EmptyAndWhitespaceOnlyFiles) {
  ReaderTestFolder folder;
  EXPECT_EQ(LoadFile(folder.Write("e.kvx", "")), 0u);
  EXPECT_EQ(LoadFile(folder.Write("w.kvx", " \r\n\t\v\f ")), 0u);
  // A lone MAX header with no lines after it yields no vertex.
  EXPECT_EQ(LoadFile(folder.Write("h.kvx", "\"Torvek\",\"MAX\"\n")), 0u);
}

}  // namespace
