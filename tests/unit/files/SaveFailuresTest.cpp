// Every writer of the programs (the editor's Save, the settings file of the editor
// and the viewer, Pentaro's "config.cfg") on disks where the save must fail: no
// free inode, no free block, a file-size limit, a read-only mount, and a folder
// that takes no new file (where the file is written in place) together with a
// full disk or the limit. A failed save leaves the old bytes exactly, says that it
// failed and leaves no other file; a save that succeeds writes exactly what it
// writes on an ordinary disk. The disks are tiny tmpfs mounts in a mount namespace
// of this test process.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ProgramWriters.h"
#include "tests/support/files/FileBytes.h"
#include "tests/support/files/TinyDisk.h"

namespace {

namespace fs = std::filesystem;
using tiny_disk::TinyDisk;

using program_writers::WriteBytes;

// Equal bytes; else where they part, without printing a few kilobytes.
::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  const auto at = static_cast<std::size_t>(
      std::mismatch(actual.begin(), actual.begin() + static_cast<std::ptrdiff_t>(std::min(actual.size(), expected.size())),
                    expected.begin()).first - actual.begin());
  return ::testing::AssertionFailure() << actual.size() << " bytes where " << expected.size()
                                       << " were expected, first different at byte " << at << ": \""
                                       << actual.substr(at, 40) << "\" for \"" << expected.substr(at, 40) << "\"";
}

// The names in the folder that the test did not put there to fill the disk.
std::vector<std::string> NamesBesideFillers(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(".filler")) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A writer of the programs: its file, the old bytes there, and the real save into a
// folder. The old bytes fill less of a block than the new ones need, so that the
// new text needs more of the disk than the old file holds.
struct Writer {
  const char* name;
  const char* fileName;
  std::string oldBytes;
  // The save; true when it says it saved, false when it says it failed.
  std::function<bool(const fs::path& folder)> save;
};

bool SaveDrawnLines(const fs::path& folder) {
  const auto model = program_writers::DrawnLines(400);
  program_writers::QuietHost host;
  const bool saved = program_writers::SaveDrawing(*model, folder, host);
  EXPECT_EQ(host.messages, saved ? std::vector<std::wstring>{} : std::vector<std::wstring>{projectfile::kSaveFailedMessage});
  return saved;
}

// Settings printed back with an indent and a line per element: longer than read.
std::string CompactSettings() {
  std::string xml = R"(<?xml version="1.0" encoding="UTF-8" ?><AppConfig><AppLanguage value="EN"/>)"
                    R"(<WindowWidth value="1"/><WindowHeight value="1"/><WindowPosX value="1"/>)"
                    R"(<WindowPosY value="1"/><ProjectionType value="Perspective"/><BackGroundColour value="0"/>)";
  for (int n = 0; n < 210; ++n) xml += R"(<Note value="1"/>)";
  return xml + "</AppConfig>";
}

// One line of comment that makes the file fill most of a block.
std::string LongConfig() {
  const std::string keys = "\r\ncolor_r : 0\r\ncolor_g : 0\r\ncolor_b : 0\r\nwidth : 1\r\nheight : 1\r\n"
                           "posx : 0\r\nposy : 0\r\nidioma : 2";
  return "# " + std::string(tiny_disk::kBlockBytes - 8 - 2 - keys.size(), 'c') + keys;
}

const std::vector<Writer>& Writers() {
  static const std::vector<Writer> writers{
      {"the editor's Save", "drawn.LIN", "\"Torvek\",\"LIN\",3,4,0,6\r\n", &SaveDrawnLines},
      {"the settings file", AppSettings::FileName, CompactSettings(), &program_writers::SaveSettings},
      {"Pentaro's settings file", "config.cfg", LongConfig(), &program_writers::SaveConfig},
  };
  return writers;
}

// How the disk is set up before the save.
struct DiskCase {
  const char* what;
  bool fillInodes = false;
  bool fillBlocks = false;
  bool sizeLimit = false;  // the file-size limit just above the old size
  bool readOnly = false;
  bool lockedFolder = false;  // the folder takes no new file: written in place
  bool saves = false;
};

class SaveFailures : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string& refusal = tiny_disk::EnterPrivateMounts(); !refusal.empty()) {
      GTEST_SKIP() << "no mount namespace of its own for the tiny disks (" << refusal << ")";
    }
  }

  // What the writer saves on an ordinary disk, from its old file.
  std::string NewBytes(const Writer& writer) {
    const fs::path folder = mBase / "ordinary";
    fs::create_directories(folder);
    WriteBytes(folder / writer.fileName, writer.oldBytes);
    EXPECT_TRUE(writer.save(folder)) << writer.name << " on an ordinary disk";
    const std::string bytes = FileBytes(folder / writer.fileName);
    fs::remove_all(folder);
    return bytes;
  }

  void Run(const Writer& writer, const DiskCase& c) {
    SCOPED_TRACE(std::string(writer.name) + ", " + c.what);
    const std::string newBytes = NewBytes(writer);
    ASSERT_NE(newBytes, writer.oldBytes);
    ASSERT_GT(tiny_disk::BlocksOf(newBytes.size()), tiny_disk::BlocksOf(writer.oldBytes.size()))
        << "the new text must need more of the disk than the old file holds";

    TinyDisk disk(mBase / "disk", 16 * tiny_disk::kBlockBytes, 8);
    ASSERT_TRUE(disk.Mounted()) << disk.Error();
    const fs::path target = disk.Folder() / writer.fileName;
    WriteBytes(target, writer.oldBytes);
    ASSERT_EQ(FileBytes(target), writer.oldBytes);
    if (c.fillBlocks) disk.FillBlocks();
    if (c.fillInodes) disk.FillInodes();
    if (c.lockedFolder) {
      using fs::perms;
      fs::permissions(disk.Folder(), perms::owner_read | perms::owner_exec | perms::group_read | perms::group_exec |
                                         perms::others_read | perms::others_exec);
    }
    if (c.readOnly) {
      ASSERT_TRUE(disk.MakeReadOnly());
    }

    bool saved = false;
    {
      rlimit previous{};
      ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
      if (c.sizeLimit) {
        rlimit limited = previous;
        limited.rlim_cur = writer.oldBytes.size() + 1;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
      }
      {
        const tiny_disk::WithoutPermissionOverride asAnyUser;
        saved = writer.save(disk.Folder());
      }
      setrlimit(RLIMIT_FSIZE, &previous);
    }

    EXPECT_EQ(saved, c.saves);
    if (c.saves) {
      EXPECT_TRUE(SameBytes(FileBytes(target), newBytes)) << "the save must write the new text exactly";
    } else {
      EXPECT_TRUE(SameBytes(FileBytes(target), writer.oldBytes)) << "the failed save must leave the old bytes exactly";
    }
    EXPECT_EQ(NamesBesideFillers(disk.Folder()), std::vector<std::string>{writer.fileName})
        << "no file is left beside it";
  }

  const TemporaryFolder mTemporary{"save-failures"};
  const fs::path mBase = mTemporary.Path();
};

TEST_F(SaveFailures, EveryWriterKeepsTheOldFileWholeWhenTheDiskFailsIt) {
  const DiskCase cases[] = {
      {.what = "room to spare", .saves = true},
      {.what = "no free inode", .fillInodes = true},
      {.what = "no free block", .fillBlocks = true},
      {.what = "no free inode and no free block", .fillInodes = true, .fillBlocks = true},
      {.what = "a file-size limit below the new size", .sizeLimit = true},
      {.what = "a read-only mount", .readOnly = true},
      {.what = "a folder that takes no new file", .lockedFolder = true, .saves = true},
      {.what = "a folder that takes no new file, no free block", .fillBlocks = true, .lockedFolder = true},
      {.what = "a folder that takes no new file, a file-size limit", .sizeLimit = true, .lockedFolder = true},
      {.what = "a folder that takes no new file, no free inode and no free block",
       .fillInodes = true, .fillBlocks = true, .lockedFolder = true},
  };
  for (const Writer& writer : Writers()) {
    for (const DiskCase& c : cases) Run(writer, c);
  }
}

}  // namespace
