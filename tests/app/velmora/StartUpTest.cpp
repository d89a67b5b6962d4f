#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "VelmoraFixture.h"
#include "platform/win/MessageLoop.h"
#include "tests/support/files/FileBytes.h"
#include "viewer/ProgramEntry.h"

namespace velmora_test {
namespace {

// A fresh folder made the current directory for the object's life, holding
// whatever the test copies into it from the run folder.
class RunFolderCopy {
 public:
  // suffix: UTF-8 text that ends the folder's name.
  explicit RunFolderCopy(const std::string& suffix = "") : mPrevious(std::filesystem::current_path()) {
    std::random_device random;
    mPath = std::filesystem::temp_directory_path() / ("velmora_start_" + std::to_string(random()) + suffix);
    std::filesystem::create_directories(mPath);
    std::filesystem::current_path(mPath);
  }
  ~RunFolderCopy() {
    std::filesystem::current_path(mPrevious);
    std::error_code ignored;
    std::filesystem::remove_all(mPath, ignored);
  }
  RunFolderCopy(const RunFolderCopy&) = delete;
  RunFolderCopy& operator=(const RunFolderCopy&) = delete;

  void Take(const std::string& name) {
    std::filesystem::copy(mPrevious / name, mPath / name, std::filesystem::copy_options::recursive);
  }
  void Write(const std::string& name, const std::string& content) {
    std::filesystem::create_directories((mPath / name).parent_path());
    std::ofstream(mPath / name, std::ios::binary) << content;
  }
  std::string Read(const std::string& name) const { return FileBytes(mPath / name); }
  const std::filesystem::path& Path() const { return mPath; }

 private:
  std::filesystem::path mPrevious;
  std::filesystem::path mPath;
};

TEST(StartUpCommandLine, ArgumentsJoinedWithSingleBlanks) {
  char program[] = "velmora";
  char first[] = "\"C:\\my";
  char second[] = "files\\pit.kvx\"";
  char* argv[] = {program, first, second, nullptr};
  EXPECT_EQ(JoinCommandLine(3, argv), "\"C:\\my files\\pit.kvx\"");
  EXPECT_EQ(JoinCommandLine(1, argv), "");
}

TEST(StartUp, AMissingSettingsFileEndsWithAMessageAndAFailureCode) {
  RunFolderCopy folder;
  folder.Take("FX");
  win::DialogScript script;
  EXPECT_EQ(RunVelmora(""), StartUpFailureExitCode);
  EXPECT_NE(StartUpFailureExitCode, 0);
  ASSERT_EQ(script.Shown().size(), 1u);
  EXPECT_EQ(script.Shown()[0].kind, win::DialogKind::MessageBox);
  EXPECT_NE(script.Shown()[0].text.find(L"appconfig.xml"), std::wstring::npos);
}

// A folder name with blanks and letters beyond ASCII, and the same name widened.
constexpr char kSpanishFolder[] = " A\xC3\xB1o \xC3\xB1" "and\xC3\xBA \xE2\x82\xAC";
constexpr wchar_t kSpanishFolderWide[] = L" A\u00F1o \u00F1and\u00FA \u20AC";

// The folder's path as the message boxes must show it.
std::wstring WideFolder(const RunFolderCopy& folder) {
  const std::string path = folder.Path().string();
  const std::string ascii = path.substr(0, path.size() - std::string(kSpanishFolder).size());
  return std::wstring(ascii.begin(), ascii.end()) + kSpanishFolderWide;
}

TEST(StartUp, MessagesNameAFolderOfNonAsciiLettersAsItIsWritten) {
  {
    RunFolderCopy folder(kSpanishFolder);
    folder.Take("FX");
    win::DialogScript script;
    EXPECT_EQ(RunVelmora(""), StartUpFailureExitCode);
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_NE(script.Shown()[0].text.find(L"Folder searched: " + WideFolder(folder)), std::wstring::npos);
  }
  {
    RunFolderCopy folder(kSpanishFolder);
    folder.Take("appconfig.xml");
    win::DialogScript script;
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunVelmora(""), StartUpFailureExitCode);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_NE(script.Shown()[0].text.find(L"(current folder: " + WideFolder(folder) + L")"), std::wstring::npos);
    win::ProcessPendingEvents();
  }
}

// Settings as a user may have written them by hand: TinyXML prints them back otherwise.
constexpr char kCompactSettings[] =
    "<AppConfig><AppLanguage value=\"EN\"/><WindowWidth value=\"800\"/><WindowHeight value=\"600\"/>"
    "<WindowPosX value=\"10\"/><WindowPosY value=\"20\"/><ProjectionType value=\"Perspective\"/>"
    "<BackGroundColour value=\"0\"/></AppConfig>";

TEST(StartUp, AMissingOrBrokenEffectFileIsNamedAndEndsWithAFailureCode) {
  for (const bool present : {false, true}) {
    SCOPED_TRACE(present ? "broken" : "missing");
    RunFolderCopy folder;
    folder.Write("appconfig.xml", kCompactSettings);
    if (present) folder.Write("FX/Effects.fxo", "not an effect");
    win::DialogScript script;
    EXPECT_EQ(RunVelmora(""), StartUpFailureExitCode);
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].kind, win::DialogKind::MessageBox);
    EXPECT_NE(script.Shown()[0].text.find(L"FX/Effects.fxo"), std::wstring::npos) << std::string(
        script.Shown()[0].text.begin(), script.Shown()[0].text.end());
    // No loop, so no write-back: the settings file is as it was.
    EXPECT_EQ(folder.Read("appconfig.xml"), kCompactSettings);
    win::ProcessPendingEvents();
  }
}

// An empty command line: New shows the Open dialog at once; its Cancel fails the load,
// and the loop runs all the same and writes the settings back at the end.
TEST(StartUp, AnEmptyCommandLineOpensTheDialogAndTheLoopRunsWhateverNewGave) {
  RunFolderCopy folder;
  folder.Write("appconfig.xml", kCompactSettings);
  folder.Take("FX");
  win::DialogScript script;
  script.Push(win::DialogAnswer::Cancel());
  win::PostQuitMessage(0);
  EXPECT_EQ(RunVelmora(""), 0);
  ASSERT_EQ(script.Shown().size(), 2u);
  EXPECT_EQ(script.Shown()[0].kind, win::DialogKind::OpenFile);
  EXPECT_EQ(script.Shown()[1].kind, win::DialogKind::MessageBox);
  EXPECT_EQ(script.Shown()[1].text, L"Model's archive not found.");
  const std::string written = folder.Read("appconfig.xml");
  EXPECT_NE(written, kCompactSettings);
  EXPECT_NE(written.find("<AppLanguage value=\"EN\" />"), std::string::npos) << written;
  win::ProcessPendingEvents();
}

TEST(StartUp, OpensTheCommandLineFileRunsTheLoopAndReturnsItsExitCode) {
  RunFolderCopy folder;
  folder.Take("appconfig.xml");
  folder.Take("FX");
  folder.Write("pit.kvx", LinesRecord("Pit", {"0,0,0,10,10,10"}, 255));
  win::DialogScript script;
  win::PostQuitMessage(0);
  EXPECT_EQ(RunVelmora((folder.Path() / "pit.kvx").string()), 0);
  // No Open dialog, no message: the file was read (its progress bar shown).
  ASSERT_EQ(script.Shown().size(), 1u);
  EXPECT_EQ(script.Shown()[0].kind, win::DialogKind::Progress);
  win::ProcessPendingEvents();
}

}  // namespace
}  // namespace velmora_test
