// Project paths that are no regular file (a folder, a device, a pipe with or
// without a writer) are files that cannot be read: they fail at once, for the first
// file and for an added one, and leave what is loaded. A line longer than any
// record can hold is a read error that ends the reading.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "LegacyTestSupport.h"
#include "legacy/ProjectLineStream.h"
#include "legacy/ProjectReader.h"
#include "legacy/TextFileReader.h"

namespace pentaro {
namespace {

using testing::ExpectSameState;
using testing::FakeWindow;
using testing::TempFolderTest;

std::string LinesRecord(const std::string& name) {
  return "\"Torvek\",\"LIN\",3,4,1,6\r\n255,\r\n\"" + name + "\",\r\nskipped\r\n0,0,0,10,10,10\r\n";
}

class UnreadableFilesTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    state.windowHandle = &window;
    std::filesystem::create_directory(Folder() / "folder.kvx");
    std::filesystem::create_symlink("/dev/zero", Folder() / "zero.kvx");
    std::filesystem::create_symlink("/dev/null", Folder() / "null.kvx");
    ASSERT_EQ(::mkfifo((Folder() / "pipe.kvx").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((Folder() / "fed pipe.kvx").c_str(), 0600), 0);
    fedWriter_ = ::open((Folder() / "fed pipe.kvx").c_str(), O_RDWR | O_CLOEXEC);  // a writer that sends nothing
    ASSERT_GE(fedWriter_, 0);
  }
  void TearDown() override {
    if (fedWriter_ >= 0) ::close(fedWriter_);
    TempFolderTest::TearDown();
  }

  static std::vector<std::string> UnreadableNames() {
    return {"folder.kvx", "zero.kvx", "null.kvx", "pipe.kvx", "fed pipe.kvx"};
  }

  // Runs the call; one that is still waiting or reading after a while fails the test.
  // The pipes then get a writer that closes, which ends what waits on them; a call that
  // still does not return (an endless device) ends the test program.
  template <class Result>
  Result Guarded(const std::string& what, const std::function<Result()>& call) {
    auto running = std::async(std::launch::async, call);
    if (running.wait_for(std::chrono::seconds(10)) == std::future_status::ready) return running.get();
    ADD_FAILURE() << what << ": still waiting or reading after 10 seconds";
    for (const char* pipe : {"pipe.kvx", "fed pipe.kvx"}) {
      const int writer = ::open((Folder() / pipe).c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
      if (writer >= 0) ::close(writer);
    }
    if (fedWriter_ >= 0) ::close(fedWriter_);
    fedWriter_ = -1;
    if (running.wait_for(std::chrono::seconds(5)) == std::future_status::ready) return running.get();
    std::fprintf(stderr, "%s: reads without end; the test program stops\n", what.c_str());
    std::_Exit(1);
  }

  HResult OpenGuarded(const std::string& what) {
    return Guarded<HResult>(what, [this] { return OpenProjectFile(state, {}); });
  }

  void ExpectCameraOf(const ViewerState& expected) const {
    EXPECT_EQ(state.cameraDistance, expected.cameraDistance);
    EXPECT_EQ(state.cameraTarget, expected.cameraTarget);
    EXPECT_EQ(state.farPlane, expected.farPlane);
    EXPECT_EQ(state.sceneSize, expected.sceneSize);
  }

  FakeWindow window;
  ViewerState state;

 private:
  int fedWriter_ = -1;
};

TEST_F(UnreadableFilesTest, BothReadersOpenOnlyRegularFilesAndDoNotWait) {
  for (const std::string& name : UnreadableNames()) {
    SCOPED_TRACE(name);
    const std::filesystem::path path = Folder() / name;
    ProjectLineStream project;
    EXPECT_FALSE(Guarded<bool>(name, [&] { return project.Open(path); }));
    EXPECT_TRUE(project.ReachedEnd());
    EXPECT_TRUE(project.ReadLine().empty());
    TextFileReader settings;
    EXPECT_FALSE(Guarded<bool>(name, [&] { return settings.Open(path); }));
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
  for (const std::string& name : UnreadableNames()) {
    SCOPED_TRACE(name);
    state = ViewerState();
    state.windowHandle = &window;
    ViewerState fresh;
    fresh.windowHandle = &window;
    window.menuItems.clear();
    state.commandLine = (Folder() / name).wstring();
    EXPECT_EQ(OpenGuarded(name), E_Fail);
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
  ViewerState loaded;
  loaded.windowHandle = &otherWindow;
  loaded.commandLine = first;
  ASSERT_EQ(OpenProjectFile(loaded, {}), 0);
  const std::size_t items = window.menuItems.size();
  for (const std::string& name : UnreadableNames()) {
    SCOPED_TRACE(name);
    window.dialogAnswers = {(Folder() / name).wstring()};
    EXPECT_EQ(OpenGuarded(name), E_Fail);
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
      EXPECT_LE(state.currentLine.size(), most);
    }
  }
}

}  // namespace
}  // namespace pentaro
