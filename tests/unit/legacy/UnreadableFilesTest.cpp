// Project paths that are no regular file (a folder, a device, a pipe with or
// without a writer) are files that cannot be read: they fail at once, for the first
// file and for an added one, and leave what is loaded. A line longer than any
// record can hold is a read error that ends the reading.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LegacyTestSupport.h"
#include "legacy/ProjectLineStream.h"
#include "legacy/ProjectReader.h"
#include "legacy/TextFileReader.h"
#include "tests/support/files/NotRegularFiles.h"

namespace pentaro {
namespace {

using testing::ExpectSameState;
using testing::FakeWindow;
using testing::TempFolderTest;

// Opens every path from NotRegularFiles with ProjectLineStream, TextFileReader and
// OpenProjectFile, and expects each open to fail with nothing loaded and the viewer state, camera
// fields and window menu unchanged. LinesRecord builds the readable records placed around those
// paths; the quoted name on its third line reappears, quotes and all, in objectNames. The fixture
// hooks a FakeWindow into state, and loops reset the state for each path so one path cannot spoil
// the next. The long-line cases each run with two block sizes.
std::string LinesRecord(const std::string& name) {
  return "\"Torvek\",\"LIN\",3,4,1,6\r\n255,\r\n\"" + name + "\",\r\nskipped\r\n0,0,0,10,10,10\r\n";
}

class UnreadableFilesTest : public TempFolderTest {
 protected:
  // The base SetUp runs first so that Folder() exists before NotRegularFiles is built from it with
  // the .kvx ending.
  void SetUp() override {
    TempFolderTest::SetUp();
    state.windowHandle = &window;
    unreadable = std::make_unique<NotRegularFiles>(Folder(), ".kvx");
  }
  void TearDown() override {
    unreadable.reset();
    TempFolderTest::TearDown();
  }

  // path supplies only a file name to the guard; the file OpenProjectFile opens comes from
  // state.commandLine or window.dialogAnswers, which the caller sets first.
  HResult OpenGuarded(const std::filesystem::path& path) {
    return unreadable->WithinSeconds(path.filename().string(), [this] { return OpenProjectFile(state, {}); });
  }

  void ExpectCameraOf(const ViewerState& expected) const {
    EXPECT_EQ(state.cameraDistance, expected.cameraDistance);
    EXPECT_EQ(state.cameraTarget, expected.cameraTarget);
    EXPECT_EQ(state.farPlane, expected.farPlane);
    EXPECT_EQ(state.sceneSize, expected.sceneSize);
  }

  std::unique_ptr<NotRegularFiles> unreadable;
  FakeWindow window;
  ViewerState state;
};

TEST_F(UnreadableFilesTest, BothReadersOpenOnlyRegularFilesAndDoNotWait) {
  for (const std::filesystem::path& path : unreadable->Paths()) {
    const std::string name = path.filename().string();
    SCOPED_TRACE(name);
    ProjectLineStream project;
    // A failed Open leaves the stream at its end, and reading from it gives an empty line.
    EXPECT_FALSE(unreadable->WithinSeconds(name, [&] { return project.Open(path); }));
    EXPECT_TRUE(project.ReachedEnd());
    EXPECT_TRUE(project.ReadLine().empty());
    TextFileReader settings;
    EXPECT_FALSE(unreadable->WithinSeconds(name, [&] { return settings.Open(path); }));
    EXPECT_TRUE(settings.ReachedEnd());
  }
  // A link to a regular file is that file.
  const auto real = Write("real.kvx", LinesRecord("R"));
  std::filesystem::create_symlink(real, Folder() / "link.kvx");
  ProjectLineStream linked;
  ASSERT_TRUE(linked.Open(Folder() / "link.kvx"));
  EXPECT_EQ(linked.ReadLine(), "\"Torvek\",\"LIN\",3,4,1,6");
}

TEST_F(UnreadableFilesTest, AFirstFileThatIsNoRegularFileFailsAndLoadsNothing) {
  for (const std::filesystem::path& path : unreadable->Paths()) {
    SCOPED_TRACE(path.filename().string());
    // fresh starts the same way as state, with the same window and no menu items, so
    // ExpectSameState shows that the failed open changed nothing.
    state = ViewerState();
    state.windowHandle = &window;
    ViewerState fresh;
    fresh.windowHandle = &window;
    window.menuItems.clear();
    state.commandLine = path.wstring();
    EXPECT_EQ(OpenGuarded(path), E_Fail);
    EXPECT_TRUE(state.commandLine.empty()) << "the command line counts as used";
    ExpectSameState(state, fresh);
    ExpectCameraOf(fresh);
    EXPECT_TRUE(window.menuItems.empty());
    EXPECT_TRUE(window.popups.empty());
  }
}

TEST_F(UnreadableFilesTest, AnAddedFileThatIsNoRegularFileFailsAndKeepsWhatIsLoaded) {
  const std::wstring first = Write("first.kvx", LinesRecord("First")).wstring();
  state.commandLine = first;
  ASSERT_EQ(OpenProjectFile(state, {}), 0);
  ASSERT_EQ(state.objectCount, 1);
  FakeWindow otherWindow;
  // loaded opens the same first file on a second window, which gives the expected state after one
  // file without adding items to window's menu.
  ViewerState loaded;
  loaded.windowHandle = &otherWindow;
  loaded.commandLine = first;
  ASSERT_EQ(OpenProjectFile(loaded, {}), 0);
  const std::size_t items = window.menuItems.size();
  for (const std::filesystem::path& path : unreadable->Paths()) {
    SCOPED_TRACE(path.filename().string());
    // The dialog answer stands for the file picked to add.
    window.dialogAnswers = {path.wstring()};
    EXPECT_EQ(OpenGuarded(path), E_Fail);
    ExpectSameState(state, loaded);
    ExpectCameraOf(loaded);
    EXPECT_EQ(window.menuItems.size(), items);
  }
  // The next readable file is added as ever.
  window.dialogAnswers = {Write("second.kvx", LinesRecord("Second")).wstring()};
  EXPECT_EQ(OpenProjectFile(state, {}), 0);
  EXPECT_EQ(state.objectNames, (std::vector<std::string>{"\"First\"", "\"Second\""}));
}

TEST_F(UnreadableFilesTest, ALineLongerThanAnyRecordCanHoldIsAReadError) {
  const std::size_t most = ProjectLineStream::MostLineBytes;
  const std::string header = "\"Torvek\",\"LIN\",3,4,1,6";
  struct Case {
    const char* what;
    std::string bytes;
    HResult result;
    std::vector<std::string> names;  // of the objects read
  };
  // Case one pads the header to most + 1 bytes and fails with nothing read. Case two pads it to
  // exactly most bytes and then appends LinesRecord with the header and its two-byte line end cut
  // off, so the record still loads. The last two cases keep the record before the long line, lose
  // the one after it, and still return 0.
  const Case cases[] = {
      {"a first line one byte too long", header + std::string(most + 1 - header.size(), ' ') + "\r\n" +
                                             LinesRecord("After"),
       E_Fail, {}},
      {"a first line just long enough", header + std::string(most - header.size(), ' ') + "\r\n" +
                                            LinesRecord("After").substr(header.size() + 2),
       0, {"\"After\""}},
      {"a stray line too long between two records",
       LinesRecord("Before") + std::string(most + 1, 'x') + "\r\n" + LinesRecord("After"), 0, {"\"Before\""}},
      {"a last line too long without a line end", LinesRecord("Before") + std::string(most + 1, 'x'), 0,
       {"\"Before\""}},
  };
  // Lines across blocks, and lines within one block larger than any line.
  for (const std::size_t blockBytes : {ProjectLineStream::DefaultBlockBytes, 2 * most + (std::size_t{1} << 20)}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", blocks of " + std::to_string(blockBytes));
      state = ViewerState();
      state.windowHandle = &window;
      state.commandLine = Write("long.kvx", c.bytes).wstring();
      EXPECT_EQ(OpenProjectFile(state, {}, blockBytes), c.result);
      EXPECT_EQ(state.objectNames, c.names);
      // Even on an error, currentLine never holds more than most bytes.
      EXPECT_LE(state.currentLine.size(), most);
    }
  }
}

}  // namespace
}  // namespace pentaro
