// Saving model 0 to a file: record order, the host's progress window and
// message, and files that cannot be written.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <new>
#include <fstream>
#include <random>
#include <utility>

#include "WriterTestSupport.h"
#include "scene/Model.h"
#include "scene/ProjectFileWriter.h"
#include "scene/ZuLines.h"
#include "scene/ZuPoints.h"
#include "scene/ZuTriangles.h"

namespace writer_test {
namespace {

namespace fs = std::filesystem;

// Stands in for the program window. The constructor and destructor of Window keep openWindows
// equal to the number of live progress windows, so each message records whether a progress window
// was still open when it was shown.
class FakeHost : public SaveHost {
 public:
  class Window : public ProgressWindow {
   public:
    explicit Window(FakeHost& host) : mHost(host) { ++mHost.openWindows; }
    ~Window() override { --mHost.openWindows; }
    void SetPosition(int position) override { mHost.positions.push_back(position); }

   private:
    FakeHost& mHost;
  };

  std::unique_ptr<ProgressWindow> CreateProgressWindow(const std::wstring& caption) override {
    captions.push_back(caption);
    // whileWriting runs here, while the new file is open, so tests can look at the folder and open
    // files in the middle of a save.
    if (whileWriting) whileWriting();
    // A null window stands for a progress window that failed to open.
    if (progressFails) return nullptr;
    return std::make_unique<Window>(*this);
  }
  void ShowMessage(const std::wstring& text) override {
    messages.push_back(text);
    windowsOpenAtMessage.push_back(openWindows);
  }

  bool progressFails = false;
  std::function<void()> whileWriting;  // called once the file to write is open
  int openWindows = 0;
  std::vector<std::wstring> captions;
  std::vector<std::wstring> messages;
  std::vector<int> windowsOpenAtMessage;
  std::vector<int> positions;
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Sized from file_size and read in binary mode, so the exact bytes, \r\n included, are compared.
  std::string text(static_cast<std::size_t>(fs::file_size(path)), '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  return text;
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

class SaveModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device seed;
    // A fresh folder with a random name for each test, deleted with everything in it by TearDown.
    mFolder = fs::temp_directory_path() / ("writer-test-" + std::to_string(seed()));
    fs::create_directories(mFolder);
  }
  void TearDown() override { fs::remove_all(mFolder); }

  // What the folder holds, by file name.
  std::vector<std::string> FolderNames() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(mFolder)) names.push_back(entry.path().filename().string());
    // Sorted, so the comparisons do not depend on directory order.
    std::sort(names.begin(), names.end());
    return names;
  }

  // The regular files in the folder that this process holds open, but the target: the
  // new file of a save while it is written, whether it has a name yet or not.
  std::vector<struct stat> NewFilesOpen(const fs::path& target) const {
    struct stat replaced {};
    // The result is ignored: if the target does not exist, replaced stays zeroed and excludes no
    // open file.
    static_cast<void>(stat(target.c_str(), &replaced));
    // Links in /proc/self/fd name resolved paths, so the folder is canonicalised before comparing
    // parents.
    const fs::path folder = fs::canonical(mFolder);
    std::vector<struct stat> files;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
      std::error_code error;
      const fs::path named = fs::read_symlink(entry.path(), error);
      struct stat info {};
      // stat on the descriptor's link reaches the open file itself, even one that has no name or
      // has been removed.
      if (error || named.parent_path() != folder || stat(entry.path().c_str(), &info) != 0) continue;
      // Device and inode together identify the target, which is excluded from the list.
      if (S_ISREG(info.st_mode) && !(info.st_dev == replaced.st_dev && info.st_ino == replaced.st_ino)) {
        files.push_back(info);
      }
    }
    return files;
  }

  // Model 0 with drawn lines, a points object (which writes nothing) and drawn triangles, in that order.
  static void FillDrawnModel(Model& model, int segments = 2) {
    // Object 1, the points, writes no record, which leaves the lines and triangles records in the
    // file.
    auto lines = WithItem<ZuLines>("DrawnLines", 0xffff);
    for (int i = 0; i < segments; ++i) {
      AddSegment(*lines, {static_cast<float>(i), 2, 3}, {4, 5, static_cast<float>(-i)});
    }
    model.AddObject(std::move(lines));
    auto points = WithItem<ZuPoints>("points", 1);
    math::float3 max{}, min{};
    points->AddPoint({1, 2, 3}, kRed, false, max, min);
    model.AddObject(std::move(points));
    auto triangles = WithItem<ZuTriangles>("DrawnTriangles", 0xff);
    AddTriangle(*triangles, {0, 0, 0}, {1, 0, 0}, {0, 0, 1});
    model.AddObject(std::move(triangles));
  }

  fs::path mFolder;
};

TEST_F(SaveModelTest, WritesTheRecordsOfTheObjectsInListOrder) {
  Model model;
  FillDrawnModel(model);
  FakeHost host;
  const fs::path path = mFolder / "drawn.LIN";
  ASSERT_TRUE(projectfile::SaveModel(model, path.string(), host));

  const std::string text = ReadFile(path);
  // The points object in the middle adds nothing to the file.
  EXPECT_EQ(text, Written(*model.objects[0]) + Written(*model.objects[2]));
  const std::size_t lin = text.find(R"("Torvek","LIN",3,4,2,6)");
  const std::size_t t3 = text.find(R"("Torvek","T3",2,4,1,12)");
  ASSERT_NE(lin, std::string::npos);
  ASSERT_NE(t3, std::string::npos);
  EXPECT_LT(lin, t3);

  EXPECT_EQ(host.captions, (std::vector<std::wstring>{L"Saving model... Please wait."}));
  EXPECT_EQ(host.openWindows, 0) << "the progress window is destroyed at the end";
  // Progress restarts for each object: the two lines data lines give 0 and 5000, and the single
  // triangles line gives 0.
  EXPECT_EQ(host.positions, (std::vector<int>{0, 5000, 0}));
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"drawn.LIN"})) << "no file is left beside it";
}

TEST_F(SaveModelTest, ReplacesAnExistingFileAndKeepsItsPermissions) {
  const fs::path path = mFolder / "old.T3";
  // The old content is longer than the new records, so the exact comparison below shows the file
  // was truncated.
  WriteFile(path, "earlier content that is longer than the new records will be, to show truncation .......");
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  Model model;
  auto lines = WithItem<ZuLines>("DrawnLines", 0xffff);
  AddSegment(*lines, {1, 2, 3}, {4, 5, 6});
  model.AddObject(std::move(lines));
  FakeHost host;
  ASSERT_TRUE(projectfile::SaveModel(model, path.string(), host));
  EXPECT_EQ(ReadFile(path), Written(*model.objects[0]));
  // The mode rw-r----- set above survives the replacement.
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"old.T3"}));
}

TEST_F(SaveModelTest, AReadOnlyFileIsRefusedAndLeftAsItWas) {
  // Only the mode bits say read-only here: a process running as root may write anything.
  const fs::path path = mFolder / "locked.LIN";
  WriteFile(path, "before");
  const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  fs::permissions(path, readOnly);
  Model model;
  FillDrawnModel(model);
  FakeHost host;
  // Refused before any writing starts: the content, the mode and the folder all stay as they were.
  EXPECT_FALSE(projectfile::SaveModel(model, path.string(), host));
  EXPECT_EQ(host.messages, (std::vector<std::wstring>{L"Couldn't save on that file."}));
  EXPECT_TRUE(host.captions.empty()) << "refused before any progress window";
  EXPECT_EQ(ReadFile(path), "before");
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, readOnly);
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"locked.LIN"}));
}

TEST_F(SaveModelTest, ThePrivateModeOfTheTargetHoldsWhileWriting) {
  const fs::path path = mFolder / "private.LIN";
  WriteFile(path, "before");
  const fs::perms ownerOnly = fs::perms::owner_read | fs::perms::owner_write;
  fs::permissions(path, ownerOnly);
  // With mask 022, a newly created file would be 0644. The check inside whileWriting shows that
  // the new file is already 0600 while it is being written.
  const mode_t previousMask = umask(022);  // new files would otherwise be readable by all
  Model model;
  FillDrawnModel(model);
  FakeHost host;
  std::vector<fs::perms> modesWhileWriting;
  host.whileWriting = [&] {
    for (const struct stat& file : NewFilesOpen(path)) {
      modesWhileWriting.push_back(static_cast<fs::perms>(file.st_mode) & fs::perms::all);
    }
  };
  const bool saved = projectfile::SaveModel(model, path.string(), host);
  // The mask is restored before ASSERT_TRUE, since a failing assertion returns at once and would
  // otherwise leave 022 in place for later tests.
  umask(previousMask);
  ASSERT_TRUE(saved);
  EXPECT_EQ(modesWhileWriting, std::vector<fs::perms>{ownerOnly}) << "one new file, as private as the target";
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, ownerOnly);
  EXPECT_EQ(ReadFile(path), Written(*model.objects[0]) + Written(*model.objects[2]));
}

TEST_F(SaveModelTest, TheTargetsOwnerHoldsWhileWritingAndAfter) {
  // Owner 4321 and group 4322 need not exist; chown accepts any ids when run as root.
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another owner";
  const fs::path path = mFolder / "shared.LIN";
  WriteFile(path, "before");
  constexpr uid_t kOwner = 4321;
  constexpr gid_t kGroup = 4322;
  ASSERT_EQ(chown(path.c_str(), kOwner, kGroup), 0);
  Model model;
  FillDrawnModel(model);
  FakeHost host;
  std::vector<std::pair<uid_t, gid_t>> ownersWhileWriting;
  host.whileWriting = [&] {
    for (const struct stat& file : NewFilesOpen(path)) ownersWhileWriting.emplace_back(file.st_uid, file.st_gid);
  };
  ASSERT_TRUE(projectfile::SaveModel(model, path.string(), host));
  EXPECT_EQ(ownersWhileWriting, (std::vector<std::pair<uid_t, gid_t>>{{kOwner, kGroup}}));
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, kOwner);
  EXPECT_EQ(info.st_gid, kGroup);
}

TEST_F(SaveModelTest, WhereNoFileCanBeMadeBesideItTheTargetIsWrittenInPlace) {
  // A name so long that no longer name fits beside it: even root cannot make one there.
  const fs::path path = mFolder / (std::string(245, 'n') + ".LIN");
  WriteFile(path, "earlier content, longer than the records will be ........................................"
                  ".................................................................................");
  Model model;
  auto lines = WithItem<ZuLines>("DrawnLines", 0xffff);
  AddSegment(*lines, {1, 2, 3}, {4, 5, 6});
  model.AddObject(std::move(lines));
  FakeHost host;
  std::vector<std::string> namesWhileWriting;
  host.whileWriting = [&] { namesWhileWriting = FolderNames(); };
  ASSERT_TRUE(projectfile::SaveModel(model, path.string(), host));
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(namesWhileWriting, (std::vector<std::string>{path.filename().string()}));
  EXPECT_EQ(ReadFile(path), Written(*model.objects[0]));
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{path.filename().string()}));
}

TEST_F(SaveModelTest, AnEmptyPathShowsTheMessageAndGivesFalse) {
  Model model;
  FillDrawnModel(model);
  FakeHost host;
  EXPECT_FALSE(projectfile::SaveModel(model, "", host));
  EXPECT_EQ(host.messages, (std::vector<std::wstring>{L"Couldn't save on that file."}));
  EXPECT_TRUE(host.captions.empty());
}

TEST_F(SaveModelTest, AFileThatCannotBeCreatedShowsTheMessageAndGivesFalse) {
  Model model;
  FillDrawnModel(model);
  // Both a file in a folder that does not exist and the folder itself as a path must fail. Each
  // gets its own host, and no progress window is open when the message appears.
  for (const fs::path& path : {mFolder / "missing-folder" / "drawn.LIN", mFolder}) {
    FakeHost host;
    EXPECT_FALSE(projectfile::SaveModel(model, path.string(), host)) << path;
    EXPECT_EQ(host.messages, (std::vector<std::wstring>{L"Couldn't save on that file."})) << path;
    EXPECT_EQ(host.windowsOpenAtMessage, (std::vector<int>{0})) << "no progress window behind the message";
    EXPECT_EQ(host.openWindows, 0);
  }
  // The missing folder is not created along the way.
  EXPECT_TRUE(FolderNames().empty());
}

TEST_F(SaveModelTest, AWriteFailureLeavesTheEarlierFileAsItWas) {
  const fs::path path = mFolder / "kept.LIN";
  const std::string earlier = "\"Torvek\",\"LIN\",3,4,0,6\r\n";
  WriteFile(path, earlier);
  Model model;
  // 5000 data lines of several dozen bytes each exceed the 16 KiB limit many times over.
  FillDrawnModel(model, 5000);  // far more than the size limit below

  FakeHost host;
  bool saved = true;
  {
    // Writes past 16 KiB fail with EFBIG in this process while the limit holds.
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Writing past RLIMIT_FSIZE also raises SIGXFSZ, which ends the process by default; ignoring
    // it lets the write fail with EFBIG instead.
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    limited.rlim_cur = 16 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    saved = projectfile::SaveModel(model, path.string(), host);
    // The limit and the signal handling are restored before the checks below, so ReadFile and
    // later tests are not held to 16 KiB.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousSignal);
  }
  EXPECT_FALSE(saved);
  EXPECT_EQ(host.messages, (std::vector<std::wstring>{L"Couldn't save on that file."}));
  EXPECT_EQ(host.windowsOpenAtMessage, (std::vector<int>{0}));
  EXPECT_EQ(ReadFile(path), earlier);
  // The earlier one-line record with \r\n is intact, and no partial file remains in the folder.
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"kept.LIN"})) << "the half-written file is removed";
}

TEST_F(SaveModelTest, AProgressWindowThatFailsGivesFalseAndWritesNothing) {
  const fs::path path = mFolder / "kept.SUP";
  WriteFile(path, "before");
  Model model;
  FillDrawnModel(model);
  FakeHost host;
  host.progressFails = true;
  // SaveModel shows no message of its own here, and neither the old file nor the folder changes.
  EXPECT_FALSE(projectfile::SaveModel(model, path.string(), host));
  EXPECT_TRUE(host.messages.empty()) << "the host has shown its own message";
  EXPECT_EQ(ReadFile(path), "before");
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"kept.SUP"}));
}

TEST_F(SaveModelTest, ASymbolicLinkKeepsPointingAtTheSavedFile) {
  const fs::path real = mFolder / "real.LIN";
  const fs::path link = mFolder / "link.LIN";
  WriteFile(real, "before");
  fs::create_symlink(real, link);
  Model model;
  FillDrawnModel(model);
  FakeHost host;
  ASSERT_TRUE(projectfile::SaveModel(model, link.string(), host));
  // Saving through the link writes the file it names and leaves the link as a symbolic link.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadFile(real), Written(*model.objects[0]) + Written(*model.objects[2]));
}

TEST_F(SaveModelTest, ASymbolicLinkToNoFileYetMakesTheFileItNames) {
  fs::create_directory(mFolder / "real");
  const fs::path link = mFolder / "link.LIN";
  // The relative target "real/new.LIN" is resolved from the link's folder, so the file is created
  // inside "real".
  fs::create_symlink(fs::path("real") / "new.LIN", link);
  Model model;
  FillDrawnModel(model);
  FakeHost host;
  ASSERT_TRUE(projectfile::SaveModel(model, link.string(), host));
  EXPECT_TRUE(host.messages.empty());
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadFile(mFolder / "real" / "new.LIN"), Written(*model.objects[0]) + Written(*model.objects[2]));
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"link.LIN", "real"}));
}

}  // namespace
}  // namespace writer_test

namespace writer_test {
namespace {

// An object whose record runs out of memory half-way through its writing.
class RunsOutOfMemoryWhileWriting final : public ZuLines {
 public:
  // Writes a header line and then throws, so a partial record is already in the new file when the
  // error occurs.
  void WriteRecord(std::ostream& out, ProgressWindow* /*progress*/) override {
    out << "\"Torvek\",\"LIN\",3,4,1,6\r\n";
    throw std::bad_alloc();
  }
};

TEST_F(SaveModelTest, MemoryThatRunsOutWhileWritingLeavesTheOldFileAndSaysSo) {
  const fs::path path = mFolder / "kept.LIN";
  WriteFile(path, "before");
  Model model;
  FillDrawnModel(model);
  // Added after the drawn objects, so their records are written before the throw.
  model.AddObject(std::make_unique<RunsOutOfMemoryWhileWriting>());
  FakeHost host;
  EXPECT_FALSE(projectfile::SaveModel(model, path.string(), host));
  // Running out of memory has its own message, distinct from the one for a file that cannot be
  // written.
  EXPECT_EQ(host.messages, (std::vector<std::wstring>{L"Not enough memory to save that file."}));
  EXPECT_EQ(host.windowsOpenAtMessage, (std::vector<int>{0})) << "the progress window closes first";
  EXPECT_EQ(ReadFile(path), "before");
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"kept.LIN"})) << "no file is left beside it";
}

}  // namespace
}  // namespace writer_test
