/*
 * Tests the settings file "config.cfg" in the state's startDirectory. ReadConfigFile loads it into
 * configLines and configValues, and ApplyConfigSettings then turns those into window size,
 * position, language and background colour. RewriteConfigFile later writes the current window
 * rect, colour and language back into the key lines it read. The fixtures always call read before
 * apply, and rewrite only after both, because rewriting works on the lines kept by the read.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <optional>

#include "LegacyTestSupport.h"
#include "legacy/ConfigFile.h"

namespace pentaro {
namespace {

using testing::TempFolderTest;

class ConfigFileTest : public TempFolderTest {
 protected:
  // The file is written only when content is given, so nullopt reads whatever file is already
  // there; the round-trip test relies on this to read back a rewritten file.
  ViewerState StartWith(const std::optional<std::string>& content) {
    if (content) Write("config.cfg", *content);
    ViewerState state;
    state.startDirectory = Folder().string();
    ReadConfigFile(state);
    ApplyConfigSettings(state);
    return state;
  }
};

struct StartCase {
  const char* what;
  std::optional<std::string> content;  // none: no file
  // Zero width, height and position mean the setting stays unset, and language 1 is the value when
  // idioma is absent or is not a usable number.
  std::uint32_t width, height, posX, posY, language;
};

TEST_F(ConfigFileTest, SettingsAtStartFollowTheRules) {
  // In the first case the first width, 150, wins and, being below 200, becomes 500, while the
  // later 1200 is ignored. The position resets to 0 when posx >= width (900 >= 800) or posy >=
  // height (600 >= 600), while 799 inside 800 is kept.
  const StartCase cases[] = {
      {"first width wins, 150 is below 200", "width : 150\r\nheight : 900\r\nwidth : 1200\r\n", 500, 900, 0, 0, 1},
      {"missing file", std::nullopt, 0, 0, 0, 0, 1},
      {"no size lines", "posx : 10\r\nposy : 10\r\n", 0, 0, 0, 0, 1},
      {"idioma 0 is Spanish", "idioma : 0\r\n", 0, 0, 0, 0, 1},
      {"idioma letters are Spanish", "idioma : abc\r\n", 0, 0, 0, 0, 1},
      {"idioma 3 stays 3", "idioma : 3\r\n", 0, 0, 0, 0, 3},
      {"posx beyond the width", "width : 800\r\nheight : 600\r\nposx : 900\r\nposy : 100\r\n", 800, 600, 0, 0, 1},
      {"posy beyond the height", "width : 800\r\nheight : 600\r\nposx : 100\r\nposy : 600\r\n", 800, 600, 0, 0, 1},
      {"position inside", "width : 800\r\nheight : 600\r\nposx : 799\r\nposy : 20\r\n", 800, 600, 799, 20, 1},
      {"leading blank and tabs are trimmed", " width\t:  800 \r\n\theight : 700\r\n", 800, 700, 0, 0, 1},
      {"negative width is a large unsigned", "width : -5\r\n", 4294967291u, 0, 0, 0, 1},
      {"letters for a size give 500", "width : wide\r\nheight :\r\n", 500, 500, 0, 0, 1},
      {"keys are case-sensitive", "Width : 900\r\nWIDTH : 900\r\n", 0, 0, 0, 0, 1},
      {"last line without line end", "width : 640\r\nheight : 480", 640, 480, 0, 0, 1},
      {"LF line ends", "width : 640\nheight : 480\n", 640, 480, 0, 0, 1},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Removed first so that a nullopt case does not read the file left by the case before it.
    std::filesystem::remove(Folder() / "config.cfg");
    const ViewerState state = StartWith(c.content);
    EXPECT_EQ(state.windowWidth, c.width);
    EXPECT_EQ(state.windowHeight, c.height);
    EXPECT_EQ(state.windowPosX, c.posX);
    EXPECT_EQ(state.windowPosY, c.posY);
    EXPECT_EQ(state.language, c.language);
  }
}

// Each key keeps its first value. A line splits at its first colon, so "foo:bar : baz" gives key
// "foo" with value "bar : baz", and a line without a colon adds no key. The colour "x" reads as 0,
// and 2.5 is kept as is.
TEST_F(ConfigFileTest, LinesAndValuesAreKeptAsRead) {
  const ViewerState state = StartWith(
      "# comment\r\n\r\nfoo:bar : baz\r\nnocolon\r\ncolor_r : 0.5\r\n"
      "color_g : x\r\ncolor_b : 2.5e0\r\ncolor_r : 0.9\r\n");
  // Eight line ends give nine lines, the last one empty.
  const std::vector<std::string> expectedLines = {
      "# comment",     "", "foo:bar : baz", "nocolon", "color_r : 0.5", "color_g : x", "color_b : 2.5e0",
      "color_r : 0.9", ""};
  EXPECT_EQ(state.configLines, expectedLines);
  EXPECT_EQ(state.configValues.at("foo"), "bar : baz");
  EXPECT_EQ(state.configValues.at("color_r"), "0.5");
  EXPECT_EQ(state.configValues.count("nocolon"), 0u);
  EXPECT_EQ(state.configValues.count("# comment"), 0u);
  EXPECT_FLOAT_EQ(state.backgroundColour.x, 0.5f);
  EXPECT_FLOAT_EQ(state.backgroundColour.y, 0.0f);
  EXPECT_FLOAT_EQ(state.backgroundColour.z, 2.5f);  // no clamping
}

// An empty file gives one empty line, while a missing file gives none.
TEST_F(ConfigFileTest, EmptyFileGivesOneEmptyLine) {
  const ViewerState state = StartWith("");
  EXPECT_EQ(state.configLines, std::vector<std::string>{""});
}

// A settings name that is no regular file reads as a missing file, at once: a device
// could give lines for ever, a pipe without a writer would keep the start waiting.
TEST_F(ConfigFileTest, NameOfADeviceAFolderOrAPipeReadsAsAMissingFile) {
  const std::filesystem::path name = Folder() / "config.cfg";
  std::filesystem::create_symlink("/dev/null", name);
  const ViewerState device = StartWith(std::nullopt);
  ASSERT_TRUE(device.configLines.empty());
  std::filesystem::remove(name);
  std::filesystem::create_directory(name);
  ASSERT_TRUE(StartWith(std::nullopt).configLines.empty());
  std::filesystem::remove(name);
  ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
  const ViewerState piped = StartWith(std::nullopt);
  EXPECT_TRUE(piped.configLines.empty());
  // With no lines read, the settings keep their defaults: width 0, language 1.
  EXPECT_EQ(piped.windowWidth, 0u);
  EXPECT_EQ(piped.language, 1u);
}

class ConfigFileRewriteTest : public ConfigFileTest {
 protected:
  // WindowRect is left, top, right, bottom; the returned text is the file as rewritten.
  std::string RewriteWith(const std::optional<std::string>& content, WindowRect rect) {
    ViewerState state = StartWith(content);
    state.windowRect = rect;
    RewriteConfigFile(state);
    return Read(Folder() / "config.cfg");
  }
};

// Rect {10,20,810,620} gives width 800 and height 600, and every unindented width line takes it.
// Lines starting with a blank are left as written. " idioma : 2" was still read as the first
// idioma, so language 2 goes into "idioma : 1".
TEST_F(ConfigFileRewriteTest, EveryKeyLineTakesTheCurrentValue) {
  const std::string written = RewriteWith(
      "# Pentaro\r\nwidth : 150\r\nheight : 900\r\n\r\nother : 7\r\nwidth : 1200\r\n idioma : 2\r\nidioma : 1\r\n"
      " width : 5\r\n",
      {10, 20, 810, 620});
  EXPECT_EQ(written,
            "# Pentaro\r\nwidth : 800\r\nheight : 600\r\n\r\nother : 7\r\nwidth : 800\r\n idioma : 2\r\n"
            "idioma : 2\r\n width : 5\r\n");
}

// A file whose last line had no line end is written without one.
TEST_F(ConfigFileRewriteTest, FinalLineEndIsKeptAsRead) {
  EXPECT_EQ(RewriteWith("posx : 1\r\nposy : 2", {30, 40, 530, 440}), "posx : 30\r\nposy : 40");
  EXPECT_EQ(RewriteWith("posx : 1\r\nposy : 2\r\n", {30, 40, 530, 440}), "posx : 30\r\nposy : 40\r\n");
}

// Width and height are 1288 - -8 = 1296 and 1008 - -8 = 1016. The left edge of -8 is written as
// 4294967288 (2^32 - 8), which on the next start is not below 1296, so the position resets to 0.
TEST_F(ConfigFileRewriteTest, NegativeEdgesAreWrittenUnsignedAndReadBackAtTheOrigin) {
  const std::string written =
      RewriteWith("width : 800\r\nheight : 600\r\nposx : 0\r\nposy : 0\r\n", {-8, -8, 1288, 1008});
  EXPECT_EQ(written, "width : 1296\r\nheight : 1016\r\nposx : 4294967288\r\nposy : 4294967288\r\n");
  const ViewerState next = StartWith(std::nullopt);
  EXPECT_EQ(next.windowWidth, 1296u);
  EXPECT_EQ(next.windowHeight, 1016u);
  EXPECT_EQ(next.windowPosX, 0u);
  EXPECT_EQ(next.windowPosY, 0u);
}

// Values are written with six significant digits: 0.003921569 becomes 0.00392157 and 123456789
// becomes 1.23457e+08.
TEST_F(ConfigFileRewriteTest, ColoursAndLanguageAreFormatted) {
  ViewerState state = StartWith("color_r : 0\r\ncolor_g : 0\r\ncolor_b : 0\r\nidioma : 1\r\n");
  state.backgroundColour = {1.0f * 0.003921569f, 0.5f, 123456789.0f};
  state.language = 2;
  RewriteConfigFile(state);
  EXPECT_EQ(Read(Folder() / "config.cfg"),
            "color_r : 0.00392157\r\ncolor_g : 0.5\r\ncolor_b : 1.23457e+08\r\nidioma : 2\r\n");
}

// Each key line keeps its own key, colon and blanks, and only the value after them is replaced,
// even when it is empty. "posxy" is no key, and "posy" without a colon is left alone.
TEST_F(ConfigFileRewriteTest, LinesOutsideTheLayoutGetOnlyTheirOwnCharactersAndTheValue) {
  const std::string written =
      RewriteWith("width:1\r\nheight  :\t2\r\nposxy : 3\r\nposy\r\nwidth : \r\n", {0, 0, 640, 480});
  EXPECT_EQ(written, "width:640\r\nheight  :\t480\r\nposxy : 3\r\nposy\r\nwidth : 640\r\n");
}

// With no lines read, the rewrite creates the file empty.
TEST_F(ConfigFileRewriteTest, MissingFileIsCreatedEmpty) {
  EXPECT_EQ(RewriteWith(std::nullopt, {0, 0, 640, 480}), "");
  EXPECT_TRUE(std::filesystem::exists(Folder() / "config.cfg"));
}

// The file holds its old lines until the new ones are all written: a write that fails,
// here at the process's file-size limit, leaves the settings as they were.
TEST_F(ConfigFileRewriteTest, FailedWriteLeavesTheOldFileWhole) {
  // Over 4000 bytes, so writing it back cannot fit under the 1024-byte limit set below.
  const std::string content = "# " + std::string(4000, 'x') + "\r\nwidth : 800\r\nheight : 600\r\n";
  ViewerState state = StartWith(content);
  state.windowRect = {0, 0, 640, 480};
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
  const rlimit previous = limit;
  limit.rlim_cur = 1024;
  // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the test
  // process.
  const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  RewriteConfigFile(state);
  // The old limit is restored before the file is read back.
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &previous), 0);
  std::signal(SIGXFSZ, previousSignal);
  const std::string kept = Read(Folder() / "config.cfg");
  EXPECT_TRUE(kept == content) << kept.size() << " bytes instead of " << content.size();
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(Folder())) files += entry.is_regular_file();
  EXPECT_EQ(files, 1);  // nothing left beside it
}

// A settings name that became a pipe is not written: the program does not wait for a
// reader at exit, and a reader gets nothing.
TEST_F(ConfigFileRewriteTest, PipeIsNotWritten) {
  ViewerState state = StartWith("width : 800\r\n");
  state.windowRect = {0, 0, 640, 480};
  const std::filesystem::path name = Folder() / "config.cfg";
  std::filesystem::remove(name);
  ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
  // Opened non-blocking so the open does not wait for a writer; with a reader present, a writer
  // could open the pipe at once.
  const int reader = ::open(name.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  RewriteConfigFile(state);
  char bytes[64];
  // Zero or -1 means the pipe received no bytes.
  EXPECT_LE(::read(reader, bytes, sizeof bytes), 0);
  ::close(reader);
  EXPECT_TRUE(std::filesystem::is_fifo(name));
}

// The current directory is moved away after the start; the file must still go to startDirectory.
TEST_F(ConfigFileRewriteTest, FileGoesToTheStartDirectory) {
  ViewerState state = StartWith("width : 1\r\n");
  std::filesystem::create_directory(Folder() / "elsewhere");
  std::filesystem::current_path(Folder() / "elsewhere");
  state.windowRect = {0, 0, 900, 700};
  RewriteConfigFile(state);
  EXPECT_EQ(Read(Folder() / "config.cfg"), "width : 900\r\n");
  EXPECT_FALSE(std::filesystem::exists(Folder() / "elsewhere" / "config.cfg"));
}

// Only spaces and tabs are trimmed: carriage returns, line feeds and an embedded NUL stay in
// place.
TEST(ConfigFileTrimBlanks, RemovesOnlyBlanksAndTabsAtBothEnds) {
  const std::pair<std::string, std::string> cases[] = {
      {"  a b\t", "a b"},
      {"\t\t", ""},
      {"", ""},
      {"\rkey\r", "\rkey\r"},
      {std::string(" x\0 ", 4), std::string("x\0", 2)},
      {"\n x \n", "\n x \n"},
  };
  for (const auto& [text, trimmed] : cases) EXPECT_EQ(TrimBlanks(text), trimmed);
}

}  // namespace
}  // namespace pentaro
