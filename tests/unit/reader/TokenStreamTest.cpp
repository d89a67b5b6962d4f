/*
 * Checks a project-file token reader against std::istream whitespace extraction. Random texts are
 * tokenised both ways and compared read by read, including the end flag after each read. Each text
 * is also written to a file and read back with three values of the second constructor argument.
 * Further tests cover the reported position after a token, tokens cut at kMaxTokenBytes, and a
 * missing file. Both ReadAll helpers record one TokenRead per call up to and including the first
 * failing call, so the failing read is compared too.
 */
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ReaderTestFiles.h"
#include "scene/ProjectFileStream.h"

namespace {

// One call's outcome. Comparing reachedEnd as well means the reader must report its end exactly
// where istream sets eof, for example straight after a final token with no whitespace after it.
struct TokenRead {
  bool delivered;
  std::string token;
  bool reachedEnd;
  bool operator==(const TokenRead&) const = default;
};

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
    // A failed read is recorded with an empty token, and ReadAll copies the source's token even on
    // failure, so the two only match if the reader leaves its token empty when it delivers
    // nothing.
    reads.push_back({delivered, delivered ? token : std::string(), in.eof()});
    if (!delivered) return reads;
  }
}

TEST(ProjectFileStream, DeliversWhatIstreamExtractionDelivers) {
  ReaderTestFolder folder;
  std::mt19937 random(7);
  // The alphabet holds the six ASCII whitespace characters that istream skips, token characters, a
  // NUL appended separately because the literal would end at it, and a non-ASCII byte.
  const std::string alphabet = std::string("ab,\"T3 \t\r\n\v\f") + '\0' + "\xFF";
  for (int round = 0; round < 300; ++round) {
    std::string text(std::uniform_int_distribution<std::size_t>(0, 400)(random), ' ');
    for (char& c : text) c = alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
    const auto expected = ReadAllWithIstream(text);
    auto fromText = ProjectFileStream::FromText(text);
    EXPECT_EQ(ReadAll(fromText), expected);
    const std::string path = folder.Write("t.kvx", text);
    // Texts are at most 400 bytes, so 64 and 65 fall well inside them at two different offsets,
    // while 1000 exceeds every text.
    for (const std::size_t block : {64u, 65u, 1000u}) {
      ProjectFileStream fromFile(path, block);
      EXPECT_EQ(fromFile.Size(), static_cast<std::int64_t>(text.size()));
      EXPECT_EQ(ReadAll(fromFile), expected) << "block " << block;
    }
    // Stops after the first failing round so one mismatch does not repeat through all 300 rounds.
    if (HasFailure()) return;
  }
}

TEST(ProjectFileStream, PositionIsTheOffsetAfterTheToken) {
  auto stream = ProjectFileStream::FromText("  ab\r\ncd e");
  std::string_view token;
  ASSERT_TRUE(stream.Read(token));
  EXPECT_EQ(token, "ab");
  // Two spaces plus "ab" give 4. The following "\r\n" is not consumed until the next read, which
  // ends at 4 + 2 + 2 = 8.
  EXPECT_EQ(stream.Position(), 4);
  EXPECT_FALSE(stream.ReachedEnd());
  ASSERT_TRUE(stream.Read(token));
  EXPECT_EQ(stream.Position(), 8);
  ASSERT_TRUE(stream.Read(token));
  EXPECT_EQ(token, "e");
  EXPECT_EQ(stream.Position(), 10);
  // The end is reported as soon as "e" is delivered, since nothing follows it, just as istream
  // sets eof there.
  EXPECT_TRUE(stream.ReachedEnd());
  EXPECT_FALSE(stream.Read(token));
  EXPECT_TRUE(stream.ReachedEnd());
}

TEST(ProjectFileStream, TokensLongerThanTheBufferAndTheLimit) {
  ReaderTestFolder folder;
  const std::string medium(5000, 'm');
  const std::string huge(ProjectFileStream::kMaxTokenBytes + 12345, 'h');
  const std::string path = folder.Write("long.kvx", "a " + medium + "\n" + huge + " z\n");
  ProjectFileStream stream(path, 256);
  std::string_view token;
  ASSERT_TRUE(stream.Read(token));
  EXPECT_EQ(token, "a");
  ASSERT_TRUE(stream.Read(token));
  EXPECT_EQ(token, medium);
  ASSERT_TRUE(stream.Read(token));
  // The oversized token is cut to kMaxTokenBytes, but the position shows its remainder was
  // skipped: 2 for "a " + 5000 + 1 for the newline + the whole huge length. The next read still
  // finds "z".
  EXPECT_EQ(token.size(), ProjectFileStream::kMaxTokenBytes);
  EXPECT_EQ(stream.Position(), static_cast<std::int64_t>(2 + medium.size() + 1 + huge.size()));
  ASSERT_TRUE(stream.Read(token));
  EXPECT_EQ(token, "z");
  EXPECT_FALSE(stream.Read(token));
}

TEST(ProjectFileStream, MissingFileGivesNoToken) {
  // A file that cannot be opened behaves like an empty stream: no token, end reached, size 0.
  ProjectFileStream stream("/nonexistent/folder/x.kvx");
  EXPECT_FALSE(stream.IsOpen());
  std::string_view token;
  EXPECT_FALSE(stream.Read(token));
  EXPECT_TRUE(stream.ReachedEnd());
  EXPECT_EQ(stream.Size(), 0);
}

}  // namespace
