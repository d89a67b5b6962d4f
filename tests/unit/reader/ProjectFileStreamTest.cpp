/*
 * Checks ProjectFileStream, the token reader behind the loader, against std::istream word
 * extraction. It must give the same tokens in the same order, with ReachedEnd matching eof,
 * whether the text comes from memory or a file and whatever block size and worker count prepare
 * it. Further tests fix Position as the byte offset just past the token and ReadLine as parsing
 * the token as a DataLine. Others cover the kMaxTokenBytes cap, stopping while workers read ahead,
 * the threads a large file starts, and a missing file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ReaderTestFiles.h"
#include "platform/util/PageWarmer.h"
#include "platform/util/Processors.h"
#include "scene/ProjectFileStream.h"
#include "scene/ProjectNumbers.h"

namespace {

// One observed Read call: whether a token came, its text and ReachedEnd just after. The defaulted
// == compares all three.
struct TokenRead {
  bool delivered;
  std::string token;
  bool reachedEnd;
  bool operator==(const TokenRead&) const = default;
};

// Reads until the first failed Read and keeps that failed call too, so the state after the last
// token is compared as well.
std::vector<TokenRead> ReadAll(ProjectTokenSource& source) {
  std::vector<TokenRead> reads;
  for (;;) {
    std::string_view token;
    const bool delivered = source.Read(token);
    reads.push_back({delivered, std::string(token), source.ReachedEnd()});
    if (!delivered) return reads;
  }
}

std::vector<TokenRead> ReadAllWithIstream(const std::string& text) {
  std::istringstream in(text);
  std::vector<TokenRead> reads;
  for (;;) {
    std::string token;
    const bool delivered = static_cast<bool>(in >> token);
    // A failed extraction is recorded with an empty token, so both readers record it alike.
    reads.push_back({delivered, delivered ? token : std::string(), in.eof()});
    if (!delivered) return reads;
  }
}

TEST(ProjectFileStream, DeliversWhatIstreamExtractionDelivers) {
  ReaderTestFolder folder;
  std::mt19937 random(7);
  // Besides letters, commas, quotes and the six white-space characters, the alphabet holds a NUL
  // and the byte 0xFF. Separators, runs of them and unusual bytes all turn up at random places.
  const std::string alphabet = std::string("ab,\"T3 \t\r\n\v\f") + '\0' + "\xFF";
  for (int round = 0; round < 300; ++round) {
    std::string text(std::uniform_int_distribution<std::size_t>(0, 400)(random), ' ');
    for (char& c : text) c = alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
    const auto expected = ReadAllWithIstream(text);
    auto fromText = ProjectFileStream::FromText(text);
    EXPECT_EQ(ReadAll(fromText), expected);
    const std::string path = folder.Write("t.kvx", text);
    const struct {
      std::size_t block;
      unsigned workers;
    } readings[] = {{1, 0}, {7, 0}, {7, 3}, {64, 0}, {65, 3}, {1000, 0}, {1000, 3}};
    for (const auto& reading : readings) {
      ProjectFileStream fromFile(path, reading.block, reading.workers);
      // Size is the file's byte length whatever the block size.
      EXPECT_EQ(fromFile.Size(), static_cast<std::int64_t>(text.size()));
      EXPECT_EQ(ReadAll(fromFile), expected) << "block " << reading.block << ", workers " << reading.workers;
    }
    if (HasFailure()) return;
  }
}

// Every token's line is the token read as a data line, and positions and the
// end are those of reading in one piece, whoever prepared the blocks.
TEST(ProjectFileStream, LinesAndPositionsDoNotDependOnBlocksOrWorkers) {
  std::mt19937 random(11);
  std::string text;
  for (int line = 0; line < 3000; ++line) {
    for (int field = 0; field < 12; ++field) {
      text += std::to_string(std::uniform_int_distribution<int>(-99999, 99999)(random)) + "." +
              std::to_string(std::uniform_int_distribution<int>(0, 999)(random)) + ",";
    }
    text += line % 7 == 0 ? "\r\n" : "\n";
  }
  text += "10,20,30";  // the last token ends the file
  // A single block of text.size() + 1 bytes holds the whole text.
  auto reference = ProjectFileStream::FromText(text, text.size() + 1);
  std::vector<std::string> tokens;
  std::vector<std::int64_t> positions;
  // Fields are joined by commas only, so each line is one token. Its first field and the Position
  // after it identify the token.
  while (const projectfile::DataLine* line = reference.ReadLine()) {
    tokens.emplace_back(line->Field(1));
    positions.push_back(reference.Position());
  }
  // 3000 lines plus the final 10,20,30, which has no newline.
  ASSERT_EQ(tokens.size(), 3001u);
  for (const std::size_t block : {5u, 64u, 4096u}) {
    for (const unsigned workers : {0u, 2u, 7u}) {
      auto stream = ProjectFileStream::FromText(text, block, workers);
      for (std::size_t i = 0; i < tokens.size(); ++i) {
        std::string_view token;
        ASSERT_TRUE(stream.Read(token)) << i;
        const projectfile::DataLine expected(token);
        ASSERT_EQ(stream.Position(), positions[i]);
        // Only the last token runs to the end of the text, so ReachedEnd turns true just there.
        ASSERT_EQ(stream.ReachedEnd(), i + 1 == tokens.size());
        ASSERT_EQ(expected.Field(1), tokens[i]);
      }
      EXPECT_EQ(stream.ReadLine(), nullptr);
      EXPECT_TRUE(stream.ReachedEnd());
      // ReadLine gives the same as parsing the token.
      auto lines = ProjectFileStream::FromText(text, block, workers);
      for (std::size_t i = 0; i < tokens.size(); ++i) {
        const projectfile::DataLine* line = lines.ReadLine();
        ASSERT_NE(line, nullptr);
        for (std::size_t n = 1; n <= 12; ++n) {
          const std::string_view field = line->Field(n);
          ASSERT_EQ(line->Float(n), projectfile::ReadFloat(field)) << block << " " << workers << " " << i;
          ASSERT_EQ(line->Int(n), projectfile::ReadInt(field));
        }
        ASSERT_EQ(line->Field(1), tokens[i]);
      }
    }
  }
}

// A reader that stops early leaves workers that were reading ahead.
TEST(ProjectFileStream, StopsAnywhereWithWorkersReadingAhead) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "1.5,2.5,3.5\n";
  for (const int stopAfter : {0, 1, 5000}) {
    // Blocks of 512 bytes and five workers keep many blocks in flight. The stream is destroyed at
    // each stop point, even before any read. The test passes if that neither hangs nor crashes.
    auto stream = ProjectFileStream::FromText(text, 512, 5);
    for (int i = 0; i < stopAfter; ++i) ASSERT_NE(stream.ReadLine(), nullptr);
  }
}

TEST(ProjectFileStream, PositionIsTheOffsetAfterTheToken) {
  // ab ends at offset 4, cd at 8 after the \r\n, and e at 10, the end of the text.
  auto stream = ProjectFileStream::FromText("  ab\r\ncd e");
  std::string_view token;
  ASSERT_TRUE(stream.Read(token));
  EXPECT_EQ(token, "ab");
  EXPECT_EQ(stream.Position(), 4);
  EXPECT_FALSE(stream.ReachedEnd());
  ASSERT_TRUE(stream.Read(token));
  EXPECT_EQ(stream.Position(), 8);
  ASSERT_TRUE(stream.Read(token));
  EXPECT_EQ(token, "e");
  EXPECT_EQ(stream.Position(), 10);
  // e ends the text, so ReachedEnd is already true before the failed Read.
  EXPECT_TRUE(stream.ReachedEnd());
  EXPECT_FALSE(stream.Read(token));
  EXPECT_TRUE(stream.ReachedEnd());
}

TEST(ProjectFileStream, TokensLongerThanTheBufferAndTheLimit) {
  ReaderTestFolder folder;
  const std::string medium(5000, 'm');
  const std::string huge(ProjectFileStream::kMaxTokenBytes + 12345, 'h');
  const std::string path = folder.Write("long.kvx", "a " + medium + "\n" + huge + " z\n");
  // With a 256-byte buffer, the 5000-byte token still comes whole. The longer one comes cut to
  // kMaxTokenBytes, yet Position passes its full length, so z is still read.
  ProjectFileStream stream(path, 256);
  std::string_view token;
  ASSERT_TRUE(stream.Read(token));
  EXPECT_EQ(token, "a");
  ASSERT_TRUE(stream.Read(token));
  EXPECT_EQ(token, medium);
  ASSERT_TRUE(stream.Read(token));
  EXPECT_EQ(token.size(), ProjectFileStream::kMaxTokenBytes);
  // 2 for "a " plus the medium token, one newline, then the whole huge token.
  EXPECT_EQ(stream.Position(), static_cast<std::int64_t>(2 + medium.size() + 1 + huge.size()));
  ASSERT_TRUE(stream.Read(token));
  EXPECT_EQ(token, "z");
  EXPECT_FALSE(stream.Read(token));
}

// Threads of this process now.
std::size_t ProcessThreads() {
  // Linux lists each thread of the process as an entry under /proc/self/task.
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                                 std::filesystem::directory_iterator{}));
}

// A file large enough for page warmers: the stream brings them and its block
// workers, and they leave the reader its own processor.
TEST(ProjectFileStream, ALargeFileIsReadOnAtMostEveryProcessor) {
  ReaderTestFolder folder;
  const std::string line = "1.5,2.5,3.5\n";
  std::string text;
  // kWarmedFileBytes / line.size() + 1 lines make the file at least kWarmedFileBytes long.
  const std::size_t lines = static_cast<std::size_t>(kWarmedFileBytes) / line.size() + 1;
  text.reserve(lines * line.size());
  for (std::size_t i = 0; i < lines; ++i) text += line;
  const std::string path = folder.Write("large.kvx", text);
  text = {};
  const std::size_t before = ProcessThreads();
  ProjectFileStream stream(path);
  // Threads the constructor started, counted before any token is read.
  const std::size_t started = ProcessThreads() - before;
  const unsigned processors = UsableProcessors();
  // Started threads plus the reading thread may not outnumber the usable processors.
  EXPECT_LE(started + 1, processors);
  const unsigned warmers = PageWarmerThreads(stream.Size());
  // A warmer exists exactly when PageWarmerThreads asks for at least one thread at this size.
  ASSERT_EQ(stream.Warmer() != nullptr, warmers > 0);
  if (stream.Warmer()) {
    EXPECT_EQ(stream.Warmer()->Threads(), warmers);
  }
  if (processors > 1) {
    // With more than one processor, block workers run beyond the warmers.
    EXPECT_GT(started, warmers);  // and block workers
  }
  std::size_t read = 0;
  while (const projectfile::DataLine* data = stream.ReadLine()) {
    ASSERT_EQ(data->Float(3), 3.5f) << read;
    ++read;
  }
  EXPECT_EQ(read, lines);
}

TEST(ProjectFileStream, MissingFileGivesNoToken) {
  ProjectFileStream stream("/nonexistent/folder/x.kvx");
  EXPECT_FALSE(stream.IsOpen());
  std::string_view token;
  EXPECT_FALSE(stream.Read(token));
  EXPECT_TRUE(stream.ReachedEnd());
  // A file that could not be opened reports size 0 and is at its end from the first Read.
  EXPECT_EQ(stream.Size(), 0);
}

}  // namespace
