// The project reader's line stream, whose workers split blocks into lines and
// fields and read their numbers ahead, must give what reading the file byte by
// byte in order gives (TextFileReader, the settings file's reader): the same
// texts, numbers, ends of lines and end of the file, for every block size and
// number of workers, with lines across blocks, CR LF, lone CRs, no final line
// end, a truncated last line, long lines of many fields and malformed numbers.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "LegacyTestSupport.h"
#include "legacy/Numbers.h"
#include "legacy/ProjectLineStream.h"
#include "legacy/ProjectReader.h"
#include "legacy/TextFileReader.h"
#include "samples/ProjectGenerator.h"

namespace pentaro {
namespace {

using testing::ExpectSameState;
using testing::FakeWindow;
using testing::TempFolderTest;

constexpr std::size_t BlockSizes[] = {1, 2, 3, 5, 16, 64, 4093, ProjectLineStream::DefaultBlockBytes};
constexpr unsigned WorkerCounts[] = {0, 1, 3};

enum class Op { Field, Float, Int, Line, RestFloat, RestInt, HasMore };

bool SameFloat(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Runs the operations on both readers and stops at the first difference.
void ExpectSameReading(const std::filesystem::path& path, const std::vector<Op>& ops, std::size_t blockBytes,
                       unsigned workers, const std::string& what) {
  SCOPED_TRACE(what + ", blocks of " + std::to_string(blockBytes) + ", workers " + std::to_string(workers));
  TextFileReader expected;
  ProjectLineStream actual(blockBytes, workers);
  ASSERT_TRUE(expected.Open(path));
  ASSERT_TRUE(actual.Open(path));
  for (std::size_t i = 0; i < ops.size(); ++i) {
    SCOPED_TRACE("operation " + std::to_string(i));
    switch (ops[i]) {
      case Op::Field:
        ASSERT_EQ(actual.ReadField(), expected.ReadField());
        break;
      case Op::Float:
        ASSERT_TRUE(SameFloat(actual.FloatField(), ParseFloat(expected.ReadField())));
        break;
      case Op::Int:
        ASSERT_EQ(actual.IntField(), ParseInt(expected.ReadField()));
        break;
      case Op::Line:
        ASSERT_EQ(actual.ReadLine(), expected.ReadLine());
        break;
      case Op::RestFloat:
        ASSERT_TRUE(SameFloat(actual.RestFloat(), ParseFloat(expected.ReadLine())));
        break;
      case Op::RestInt:
        ASSERT_EQ(actual.RestInt(), ParseInt(expected.ReadLine()));
        break;
      case Op::HasMore:
        ASSERT_EQ(actual.HasMore(), expected.HasMore());
        break;
    }
    ASSERT_EQ(actual.ReachedEnd(), expected.ReachedEnd());
  }
}

// Reads fields of each line as the record readers do, then its rest.
std::vector<Op> RecordLikeOps(std::size_t lines, std::size_t fieldsPerLine, Op rest) {
  std::vector<Op> ops;
  for (std::size_t line = 0; line < lines; ++line) {
    ops.push_back(Op::HasMore);
    for (std::size_t k = 0; k < fieldsPerLine; ++k) ops.push_back(k % 3 == 0 ? Op::Field : k % 3 == 1 ? Op::Float : Op::Int);
    ops.push_back(rest);
  }
  for (int k = 0; k < 3; ++k) ops.push_back(Op::Line);  // past the end
  ops.push_back(Op::HasMore);
  return ops;
}

std::vector<Op> RandomOps(std::mt19937& random, std::size_t count) {
  std::uniform_int_distribution<int> pick(0, 9);
  std::vector<Op> ops;
  for (std::size_t i = 0; i < count; ++i) {
    const int k = pick(random);
    ops.push_back(k < 4 ? Op::Float : k == 4 ? Op::Field : k == 5 ? Op::Int : k == 6 ? Op::Line
                  : k == 7 ? Op::RestFloat : k == 8 ? Op::RestInt : Op::HasMore);
  }
  return ops;
}

class LineStreamTest : public TempFolderTest {
 protected:
  void ExpectSameEverywhere(const std::string& name, const std::string& bytes, const std::vector<Op>& ops) const {
    const std::filesystem::path path = Write(name, bytes);
    for (const std::size_t blockBytes : BlockSizes) {
      for (const unsigned workers : WorkerCounts) ExpectSameReading(path, ops, blockBytes, workers, name);
    }
  }
};

TEST_F(LineStreamTest, LinesAndFieldsAreThoseOfReadingInOrder) {
  const std::string longField(5000, '7');
  std::string manyFields;
  for (int k = 0; k < 40; ++k) manyFields += std::to_string(k) + ".25,";
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"plain", "1,2,3,4\n5.5,6.5,7.5,8\n-1e3,2e-3,+4,0x1p4\n"},
      {"crlf", "1,2,3\r\n4,5,6\r\n\r\n7,8,9\r\n"},
      {"lone cr", "1\r,2\r3,4\r\n\r\r\n5,\r6\n"},
      {"no final line end", "1,2,3\n4,5,6"},
      {"final cr without lf", "1,2,3\n4,5,6\r"},
      {"truncated line", "1.5,2.5,3.5\n4.5,2.5,"},
      {"ends in a comma", "1,2,\n,\n,,,"},
      {"empty lines", "\n\n\n1,2\n\n"},
      {"only a line end", "\n"},
      {"empty file", ""},
      {"malformed numbers", "1.2.3,--4,abc,1e,.,+.5e+,inf,nan,-infinity,0x,1e999,-1e-999\n 7, \t8,9 ,\n"},
      {"long fields across blocks", longField + "," + longField + ".5\n" + longField + "\r\n1,2\n"},
      {"many fields", manyFields + "\n" + manyFields + "9\r\n" + manyFields},
      {"nul bytes", std::string("1,\0,2\n\0\n3", 9)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const Op rest : {Op::Line, Op::RestFloat, Op::RestInt}) {
      ExpectSameEverywhere("case.kvx", c.bytes, RecordLikeOps(6, 3, rest));
      ExpectSameEverywhere("case.kvx", c.bytes, RecordLikeOps(4, 45, rest));
    }
  }
}

TEST_F(LineStreamTest, RandomTextsAndReadsAgreeWithReadingInOrder) {
  std::mt19937 random(20261215);
  const char alphabet[] = "0123456789,,,,..--+eE \r\n\n\nxinfa\"";
  std::uniform_int_distribution<std::size_t> letter(0, sizeof alphabet - 2);
  std::uniform_int_distribution<std::size_t> length(0, 3000);
  for (int round = 0; round < 40; ++round) {
    std::string bytes(length(random), ' ');
    for (char& c : bytes) c = alphabet[letter(random)];
    ExpectSameEverywhere("random.kvx", bytes, RandomOps(random, 1500));
  }
}

// A project of many blocks read with workers gives the records of one read in a single block.
TEST_F(LineStreamTest, ProjectsReadWithWorkersGiveTheRecordsOfOneBlock) {
  samples::ProjectOptions options;
  options.seed = 3;
  options.triangles = 12000;
  options.benches = 3;
  options.drillFans = 2;
  const std::string path = (Folder() / "workers.kvx").string();
  ASSERT_TRUE(samples::WriteProject(path, options, nullptr));
  const auto bytes = std::filesystem::file_size(path);
  ASSERT_GT(bytes, 8 * ProjectLineStream::WorkerBlockBytes);

  const auto read = [&](std::size_t blockBytes, ViewerState& state, FakeWindow& window) {
    state.windowHandle = &window;
    state.commandLine = std::filesystem::path(path).wstring();
    return OpenProjectFile(state, {}, blockBytes);
  };
  ViewerState one, many;
  FakeWindow oneWindow, manyWindow;
  ASSERT_EQ(read(2 * bytes, one, oneWindow), 0);
  ASSERT_EQ(read(ProjectLineStream::WorkerBlockBytes, many, manyWindow), 0);
  EXPECT_GT(one.sceneVertices.size(), 0u);
  ExpectSameState(many, one);
}

}  // namespace
}  // namespace pentaro
