// Saves of every writer of the programs killed at each system call, on kernels and
// filesystems with and without files that have no name; what earlier killed saves
// left beside a target; the order of syncs that lets a save outlast a power loss;
// and saves onto symbolic links that name no file yet. The saves run in child
// processes traced by this one (ptrace), which may end them at any of their stops;
// the kernel refuses a child what a filesystem or an older kernel would not give
// (seccomp).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "ProgramWriters.h"
#include "platform/files/ReplacingFile.h"
#include "tests/support/files/FileBytes.h"
#include "tests/support/files/HangGuard.h"

namespace {

namespace fs = std::filesystem;

using program_writers::WriteBytes;

// The names in the folder, sorted.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// What the kernel refuses a child, as a filesystem or an older kernel would.
enum class Refused {
  Nothing,
  LinkByDescriptor,  // linkat(AT_EMPTY_PATH): older kernels without the capability
  UnnamedFiles,  // O_TMPFILE: filesystems without unnamed files
};

struct Kernel {
  const char* what;
  Refused refused;
};

constexpr Kernel kKernels[] = {
    {"unnamed files, named by their descriptor", Refused::Nothing},
    {"unnamed files, named through /proc", Refused::LinkByDescriptor},
    {"no unnamed files", Refused::UnnamedFiles},
};

#if defined(__x86_64__)
constexpr std::uint32_t kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t kArch = AUDIT_ARCH_AARCH64;
#else
#error "the seccomp filter of these tests knows x86-64 and AArch64"
#endif

// From now on in this process the system call fails with the error where the bit is
// set in the argument.
bool RefuseWithBit(long call, unsigned argument, std::uint32_t bit, int error) {
  sock_filter program[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 0, 5),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(call), 0, 3),
      // the low half of the argument (little-endian)
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, static_cast<std::uint32_t>(offsetof(seccomp_data, args) + 8 * argument)),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, bit, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | static_cast<std::uint32_t>(error)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog filter{static_cast<unsigned short>(std::size(program)), program};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &filter) == 0;
}

bool Refuse(Refused refused) {
  switch (refused) {
    case Refused::Nothing:
      return true;
    case Refused::LinkByDescriptor:
      return RefuseWithBit(SYS_linkat, 4, AT_EMPTY_PATH, ENOENT);
    case Refused::UnnamedFiles:
      return RefuseWithBit(SYS_openat, 2, O_TMPFILE & ~O_DIRECTORY, EOPNOTSUPP);
  }
  return false;
}

constexpr int kChildSetupFailed = 90;

// The exit code of the body run in a child process with that refusal; -1 when it did not end by itself.
int RunInChild(Refused refused, const std::function<bool()>& body) {
  const pid_t child = ::fork();
  if (child == 0) _exit(!Refuse(refused) ? kChildSetupFailed : body() ? 0 : 1);
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool IsRename(std::uint64_t call) {
#ifdef SYS_rename
  if (call == SYS_rename) return true;
#endif
  return call == SYS_renameat || call == SYS_renameat2;
}

// A child process that runs the body under ptrace with that refusal: it stops at each
// entry to and exit from a system call, where the test may end it.
class TracedChild {
 public:
  TracedChild(Refused refused, const std::function<bool()>& body) {
    mPid = ::fork();
    if (mPid == 0) {
      if (!Refuse(refused) || ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(kChildSetupFailed);
      ::raise(SIGSTOP);
      _exit(body() ? 0 : 1);
    }
    int status = 0;
    if (mPid < 0 || ::waitpid(mPid, &status, 0) != mPid || !WIFSTOPPED(status) ||
        ::ptrace(PTRACE_SETOPTIONS, mPid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL) != 0) {
      Kill();
    }
  }
  ~TracedChild() { Kill(); }
  TracedChild(const TracedChild&) = delete;
  TracedChild& operator=(const TracedChild&) = delete;

  // Lets it run to its next system-call stop; false once it has ended.
  bool Next() {
    int signal = 0;
    while (!mEnded) {
      int status = 0;
      if (::ptrace(PTRACE_SYSCALL, mPid, nullptr, signal) != 0 || ::waitpid(mPid, &status, 0) != mPid) {
        Kill();
        return false;
      }
      if (WIFEXITED(status) || WIFSIGNALED(status)) {
        mEnded = true;
        mExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return false;
      }
      signal = 0;
      if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
        signal = WSTOPSIG(status);  // delivered on
        continue;
      }
      if (::ptrace(PTRACE_GET_SYSCALL_INFO, mPid, sizeof mInfo, &mInfo) <= 0) {
        Kill();
        return false;
      }
      if (mInfo.op == PTRACE_SYSCALL_INFO_ENTRY) {
        mCall = mInfo.entry.nr;
        mArguments.assign(std::begin(mInfo.entry.args), std::end(mInfo.entry.args));
      }
      return true;
    }
    return false;
  }

  void Kill() {
    if (mEnded) return;
    mEnded = true;
    if (mPid <= 0) return;
    ::kill(mPid, SIGKILL);
    int status = 0;
    ::waitpid(mPid, &status, 0);
  }

  pid_t Pid() const { return mPid; }
  // The system call of the last stop, its arguments, and at its exit its result.
  std::uint64_t Call() const { return mCall; }
  std::uint64_t Argument(std::size_t index) const { return mArguments.at(index); }
  bool AtExit() const { return mInfo.op == PTRACE_SYSCALL_INFO_EXIT; }
  std::int64_t Result() const { return mInfo.exit.rval; }
  // The exit code once it ended by itself; -1 when it was killed.
  int ExitCode() const { return mExitCode; }

 private:
  pid_t mPid = -1;
  bool mEnded = false;
  int mExitCode = -1;
  __ptrace_syscall_info mInfo{};
  std::uint64_t mCall = ~std::uint64_t{0};
  std::vector<std::uint64_t> mArguments;
};

// A writer of the programs: its file, the old bytes there, and its save into a folder
// (run in a child process: no test assertion in it).
struct Writer {
  const char* name;
  const char* fileName;
  std::string oldBytes;
  std::function<bool(const fs::path& folder)> save;
};

const std::vector<Writer>& Writers() {
  // About 100 KB: more text than the writer sends in one write.
  static const std::unique_ptr<Model> drawing = program_writers::DrawnLines(1500);
  static const std::vector<Writer> writers{
      {"the editor's Save", "drawn.LIN", "\"Torvek\",\"LIN\",3,4,0,6\r\n",
       [](const fs::path& folder) {
         program_writers::QuietHost host;
         return program_writers::SaveDrawing(*drawing, folder, host);
       }},
      {"the settings file", AppSettings::FileName,
       R"(<?xml version="1.0" ?><AppConfig><AppLanguage value="EN"/><WindowWidth value="1"/>)"
       R"(<WindowHeight value="1"/><WindowPosX value="1"/><ProjectionType value="Perspective"/>)"
       R"(<BackGroundColour value="0"/></AppConfig>)",
       &program_writers::SaveSettings},
      {"Pentaro's settings file", "config.cfg",
       "color_r : 0\r\ncolor_g : 0\r\ncolor_b : 0\r\nwidth : 1\r\nheight : 1\r\nposx : 0\r\nposy : 0\r\nidioma : 2",
       &program_writers::SaveConfig},
  };
  return writers;
}

std::string NewFileStem(const Writer& writer) { return "." + std::string(writer.fileName) + ".saving-"; }

class KilledSaves : public ::testing::Test {
 protected:
  // A folder holding only the writer's file with its old bytes.
  fs::path FreshFolder(const Writer& writer) {
    const fs::path folder = mBase / "saves";
    fs::remove_all(folder);
    fs::create_directories(folder);
    WriteBytes(folder / writer.fileName, writer.oldBytes);
    return folder;
  }

  const TemporaryFolder mTemporary{"killed-saves"};
  const fs::path mBase = mTemporary.Path();
};

// Killed at every stop of its system calls, a save leaves the old file or the new
// one; a new file by the name of a save only between its link and its rename (or
// where the filesystem has no unnamed files), and the next save removes it.
TEST_F(KilledSaves, AKilledSaveLeavesTheOldFileOrTheNewOneAndTheNextSaveNoLeftover) {
  for (const Writer& writer : Writers()) {
    for (const Kernel& kernel : kKernels) {
      SCOPED_TRACE(std::string(writer.name) + ", " + kernel.what);
      const fs::path folder = FreshFolder(writer);
      const fs::path target = folder / writer.fileName;
      ASSERT_EQ(RunInChild(kernel.refused, [&] { return writer.save(folder); }), 0);
      const std::string newBytes = FileBytes(target);
      ASSERT_NE(newBytes, writer.oldBytes);
      ASSERT_EQ(Names(folder), std::vector<std::string>{writer.fileName});

      int oldKept = 0, newFound = 0, leftBehind = 0;
      for (int stop = 0;; ++stop) {
        FreshFolder(writer);
        TracedChild child(kernel.refused, [&] { return writer.save(folder); });
        bool named = false;  // the new file has a name beside the target
        bool reached = true;
        for (int k = 0; k <= stop && reached; ++k) {
          reached = child.Next();
          if (!reached || !child.AtExit()) continue;
          if (child.Call() == SYS_linkat && child.Result() == 0) named = true;
          if (IsRename(child.Call())) named = false;
        }
        if (!reached) {
          EXPECT_EQ(child.ExitCode(), 0) << "the save that was not killed";
          EXPECT_EQ(FileBytes(target), newBytes);
          EXPECT_EQ(Names(folder), std::vector<std::string>{writer.fileName});
          EXPECT_GT(stop, 20);
          break;
        }
        const std::uint64_t call = child.Call();
        const bool atExit = child.AtExit();
        child.Kill();
        SCOPED_TRACE("killed at stop " + std::to_string(stop) + ", the " + (atExit ? "exit" : "entry") +
                     " of system call " + std::to_string(call));

        const std::string bytes = FileBytes(target);
        EXPECT_TRUE(bytes == writer.oldBytes || bytes == newBytes) << "the target holds " << bytes.size() << " bytes";
        oldKept += bytes == writer.oldBytes;
        newFound += bytes == newBytes;
        std::vector<std::string> others = Names(folder);
        std::erase(others, writer.fileName);
        for (const std::string& name : others) {
          EXPECT_TRUE(name.starts_with(NewFileStem(writer))) << name;
        }
        if (kernel.refused != Refused::UnnamedFiles && !named) {
          EXPECT_EQ(others, std::vector<std::string>{}) << "a new file has a name before it is complete";
        }
        leftBehind += !others.empty();

        EXPECT_EQ(RunInChild(kernel.refused, [&] { return writer.save(folder); }), 0) << "the next save";
        EXPECT_EQ(Names(folder), std::vector<std::string>{writer.fileName}) << "after the next save";
        EXPECT_EQ(FileBytes(target), newBytes) << "after the next save";
        if (::testing::Test::HasFailure()) return;
      }
      EXPECT_GT(oldKept, 0);
      EXPECT_GT(newFound, 0);
      EXPECT_GT(leftBehind, 0) << "some kill came after the new file had a name and before it took the target's place";
    }
  }
}

// The leftovers of a target are removed by its next save: files of the new files'
// names for that target that are regular files of this user which no save holds.
// Other names, other owners, links, folders, pipes, files with a second name and a
// file that a running save holds stay.
TEST_F(KilledSaves, ASaveRemovesWhatEarlierKilledSavesOfItsTargetLeftAndNothingElse) {
  enum class Kind { Regular, Foreign, Held, SecondName, Link, Folder, Pipe };
  struct Entry {
    std::string name;  // NAME: the target's
    Kind kind;
    bool removed;
  };
  const std::vector<Entry> entries{
      {".NAME.saving-123456789", Kind::Regular, true},
      {".NAME.saving-42", Kind::Regular, true},  // as earlier versions named them
      {".NAME.saving-000000007", Kind::Regular, true},
      {".NAME.saving-1234567890", Kind::Regular, false},
      {".NAME.saving-12a", Kind::Regular, false},
      {".NAME.saving-", Kind::Regular, false},
      {".NAME.saving-123456789.bak", Kind::Regular, false},
      {".NAME.saving-777777777", Kind::Foreign, false},
      {".NAME.saving-888888888", Kind::Held, false},
      {".NAME.saving-999999999", Kind::SecondName, false},
      {".NAME.saving-555555555", Kind::Link, false},
      {".NAME.saving-666666666", Kind::Folder, false},
      {".NAME.saving-111111111", Kind::Pipe, false},
      {".other.NAME.saving-123456789", Kind::Regular, false},
      {"NAME.saving-123456789", Kind::Regular, false},
      {".NAME.tmp", Kind::Regular, false},
  };
  for (const Writer& writer : Writers()) {
    SCOPED_TRACE(writer.name);
    const fs::path folder = FreshFolder(writer);
    const fs::path elsewhere = mBase / "elsewhere";
    fs::remove_all(elsewhere);
    fs::create_directories(elsewhere);
    WriteBytes(elsewhere / "kept", "kept");
    std::vector<std::string> staying{writer.fileName};
    std::vector<int> holds;
    for (const Entry& entry : entries) {
      std::string name = entry.name;
      name.replace(name.find("NAME"), 4, writer.fileName);
      const fs::path path = folder / name;
      switch (entry.kind) {
        case Kind::Regular:
        case Kind::Held:
        case Kind::Foreign:
          WriteBytes(path, "left over");
          break;
        case Kind::SecondName:
          fs::create_hard_link(elsewhere / "kept", path);
          break;
        case Kind::Link:
          fs::create_symlink(elsewhere / "kept", path);
          break;
        case Kind::Folder:
          fs::create_directory(path);
          break;
        case Kind::Pipe:
          ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
          break;
      }
      if (entry.kind == Kind::Foreign && ::chown(path.c_str(), ::geteuid() + 1, static_cast<gid_t>(-1)) != 0) {
        fs::remove(path);  // no other owner can be given: nothing to show
        continue;
      }
      if (entry.kind == Kind::Held) {
        holds.push_back(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_EQ(::flock(holds.back(), LOCK_EX), 0);
      }
      if (!entry.removed) staying.push_back(name);
    }
    std::sort(staying.begin(), staying.end());

    EXPECT_TRUE(writer.save(folder));
    for (const int hold : holds) ::close(hold);
    EXPECT_EQ(Names(folder), staying);
    EXPECT_NE(FileBytes(folder / writer.fileName), writer.oldBytes);
    EXPECT_EQ(FileBytes(elsewhere / "kept"), "kept");
    EXPECT_TRUE(fs::is_symlink(folder / (NewFileStem(writer) + "555555555")));
  }
}

// A save that says it saved has put the new file's text on the disk before the file
// took the target's place, and the folder's new entry after: in that order a power
// loss keeps the old file or the new one.
TEST_F(KilledSaves, ASaveSyncsItsFileThenRenamesThenSyncsTheFolder) {
  for (const Writer& writer : Writers()) {
    for (const Kernel& kernel : kKernels) {
      SCOPED_TRACE(std::string(writer.name) + ", " + kernel.what);
      const fs::path folder = FreshFolder(writer);
      struct Step {
        enum { SyncFile, Rename, SyncFolder } what;
        ino_t file = 0;
      };
      std::vector<Step> steps;
      TracedChild child(kernel.refused, [&] { return writer.save(folder); });
      while (child.Next()) {
        const std::uint64_t call = child.Call();
        if (!child.AtExit() && (call == SYS_fsync || call == SYS_fdatasync)) {
          struct stat synced {};
          const std::string descriptor =
              "/proc/" + std::to_string(child.Pid()) + "/fd/" + std::to_string(child.Argument(0));
          ASSERT_EQ(::stat(descriptor.c_str(), &synced), 0);
          steps.push_back({S_ISDIR(synced.st_mode) ? Step::SyncFolder : Step::SyncFile, synced.st_ino});
        }
        if (child.AtExit() && IsRename(call) && child.Result() == 0) steps.push_back({Step::Rename});
      }
      ASSERT_EQ(child.ExitCode(), 0);
      struct stat target {};
      struct stat holder {};
      ASSERT_EQ(::stat((folder / writer.fileName).c_str(), &target), 0);
      ASSERT_EQ(::stat(folder.c_str(), &holder), 0);
      const auto renamed = std::find_if(steps.begin(), steps.end(), [](const Step& s) { return s.what == Step::Rename; });
      ASSERT_NE(renamed, steps.end()) << "the new file took the target's place";
      EXPECT_EQ(std::count_if(steps.begin(), steps.end(), [](const Step& s) { return s.what == Step::Rename; }), 1);
      EXPECT_TRUE(std::any_of(steps.begin(), renamed, [&](const Step& s) {
        return s.what == Step::SyncFile && s.file == target.st_ino;
      })) << "the new file synced before the rename";
      EXPECT_TRUE(std::any_of(renamed, steps.end(), [&](const Step& s) {
        return s.what == Step::SyncFolder && s.file == holder.st_ino;
      })) << "the folder synced after the rename";
    }
  }
}

// Links to a file that does not exist yet: the named file is made and the links stay;
// links that go round fail the save.
TEST_F(KilledSaves, ASaveOntoALinkToNoFileYetMakesTheFileItNames) {
  struct LinkCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // name in the folder, what it holds ("@" is the folder)
    std::string saved;  // the name the file is made by; empty when the save fails
  };
  const std::vector<LinkCase> cases{
      {"an absolute link", {{"link.LIN", "@/real/new.LIN"}}, "real/new.LIN"},
      {"a relative link, read from its own folder", {{"sub/link.LIN", "new.LIN"}}, "sub/new.LIN"},
      {"a relative link up and down", {{"sub/link.LIN", "../real/new.LIN"}}, "real/new.LIN"},
      {"a chain of links",
       {{"link.LIN", "sub/next.LIN"}, {"sub/next.LIN", "../real/last.LIN"}, {"real/last.LIN", "@/real/new.LIN"}},
       "real/new.LIN"},
      {"a link to itself", {{"link.LIN", "link.LIN"}}, ""},
      {"a loop of two links", {{"link.LIN", "sub/next.LIN"}, {"sub/next.LIN", "../link.LIN"}}, ""},
      {"a link into a missing folder", {{"link.LIN", "@/missing/new.LIN"}}, ""},
  };
  const fs::path outside = mBase / "current";
  fs::create_directories(outside / "sub");
  const CurrentFolder in(outside);  // relative links must not be read from here
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = mBase / "links";
    fs::remove_all(folder);
    fs::create_directories(folder / "sub");
    fs::create_directories(folder / "real");
    for (const auto& [name, text] : c.links) {
      fs::create_symlink(text.starts_with('@') ? folder.string() + text.substr(1) : text, folder / name);
    }
    std::vector<fs::path> before;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) before.push_back(entry.path());

    bool saved = false;
    {
      const HangGuard guard;  // links that go round must not keep the save going
      saved = files::ReplaceContent(folder / c.links.front().first, "the new text\n");
    }

    EXPECT_EQ(saved, !c.saved.empty());
    std::vector<fs::path> expected = before;
    if (saved) {
      expected.push_back(folder / c.saved);
      EXPECT_EQ(FileBytes(folder / c.saved), "the new text\n");
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / c.saved)));
    }
    std::vector<fs::path> after;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) after.push_back(entry.path());
    std::sort(expected.begin(), expected.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, expected);
    for (const auto& [name, text] : c.links) {
      EXPECT_TRUE(fs::is_symlink(folder / name)) << name;
      EXPECT_EQ(fs::read_symlink(folder / name).string(),
                text.starts_with('@') ? folder.string() + text.substr(1) : text);
    }
    EXPECT_EQ(Names(outside), std::vector<std::string>{"sub"});
    EXPECT_EQ(Names(outside / "sub"), std::vector<std::string>{});
  }
}

}  // namespace
