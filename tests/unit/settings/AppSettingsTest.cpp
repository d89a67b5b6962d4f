/*
 * Checks AppSettings against a settings file in a temporary working folder. Load is expected to
 * take the value attribute of each known element directly under the first top-level element. It
 * reads numbers from a leading decimal integer, clamps out-of-range ones, and leaves every field
 * unchanged when the file cannot be read. Save is expected to rewrite only attributes of elements
 * already in the file and to refuse files it cannot read or would print unreadable. It must leave
 * nothing behind on failure and keep links, byte-order mark and mode. Pipes, devices, folders, a
 * file size limit and a read-only mode cover the failure paths.
 */
#include "Others/AppSettings.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "tests/support/files/FileBytes.h"
#include "tests/support/files/NotRegularFiles.h"

namespace {

namespace fs = std::filesystem;

// Out-of-range numbers are expected to clamp to these, and Save must round-trip both.
constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();

// Runs each test in a folder of its own, where "appconfig.xml" is written.
class AppSettingsFile : public ::testing::Test {
 protected:
  // The folder name joins test name and process id, so two processes running the same test do not
  // share a folder. Leftovers from an earlier run are removed first.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    mFolder = fs::temp_directory_path() /
              ("settings-" + std::string(info->name()) + "-" + std::to_string(getpid()));
    fs::remove_all(mFolder);
    fs::create_directories(mFolder);
    mPrevious = fs::current_path();
    // The tests address the settings file by AppSettings::FileName relative to the working
    // directory, so that directory must be the test folder.
    fs::current_path(mFolder);
  }
  void TearDown() override {
    // Leave the folder before removing it: on Linux the path of a deleted working directory cannot
    // be read, so the next SetUp's fs::current_path would throw.
    fs::current_path(mPrevious);
    fs::remove_all(mFolder);
  }

  static void Write(const std::string& text, const fs::path& path = AppSettings::FileName) {
    // Binary mode writes the bytes exactly, so byte-order marks and missing final newlines reach
    // the file as given.
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string Read(const fs::path& path = AppSettings::FileName) { return FileBytes(path); }
  // Overlapping occurrences count too, since each search restarts one character after the last
  // match.
  static int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }

  fs::path mFolder;
  fs::path mPrevious;
};

// Defaults a fresh AppSettings is expected to hold. Each case overrides only the fields its file
// sets.
struct Expected {
  std::string language = "SP";
  std::string projection;
  std::int32_t width = 1280, height = 720, x = 0, y = 0, background = 0;
};

void ExpectSettings(const AppSettings& s, const Expected& e) {
  EXPECT_EQ(s.Language(), e.language);
  EXPECT_EQ(s.ProjectionType(), e.projection);
  EXPECT_EQ(s.WindowWidth, e.width);
  EXPECT_EQ(s.WindowHeight, e.height);
  EXPECT_EQ(s.WindowPosX, e.x);
  EXPECT_EQ(s.WindowPosY, e.y);
  EXPECT_EQ(s.BackGroundColour, e.background);
}

TEST_F(AppSettingsFile, LoadReadsElementsOfTheRoot) {
  struct Case {
    const char* name;
    const char* xml;
    Expected expected;
  };
  // Numbers follow a leading-integer parse: 12abc gives 12; abc, an empty value, "- 5" and 0x1F
  // give 0; " \t+42" gives 42; 3.9 gives 3; and 99999999999 clamps to kIntMax. A later duplicate
  // wins only when it carries a value, so WindowHeight keeps 300. The WindowWidth nested inside
  // Other is not read.
  const Case cases[] = {
      {"complete",
       "<Config><AppLanguage value=\"EN\"/><WindowWidth value=\"800\"/>"
       "<WindowHeight value=\"600\"/><WindowPosX value=\"10\"/><WindowPosY value=\"-20\"/>"
       "<ProjectionType value=\"Perspective\"/><BackGroundColour value=\"16711680\"/></Config>",
       {"EN", "Perspective", 800, 600, 10, -20, 16711680}},
      {"root without children", "<Settings/>", {}},
      {"missing or without value",
       "<r><WindowWidth/><WindowHeight value=\"480\"/><AppLanguage other=\"EN\"/></r>",
       {"SP", "", 1280, 480, 0, 0, 0}},
      {"last occurrence wins",
       "<r><WindowWidth value=\"100\"/><WindowWidth value=\"200\"/><AppLanguage value=\"EN\"/>"
       "<AppLanguage value=\"XX\"/><WindowHeight value=\"300\"/><WindowHeight/></r>",
       {"XX", "", 200, 300, 0, 0, 0}},
      {"numbers read as atoi",
       "<r><WindowWidth value=\"12abc\"/><WindowHeight value=\"abc\"/><WindowPosX value=\"-5\"/>"
       "<WindowPosY value=\" \t+42\"/><BackGroundColour value=\"99999999999\"/></r>",
       {"SP", "", 12, 0, -5, 42, kIntMax}},
      {"more numbers",
       "<r><WindowWidth value=\"3.9\"/><WindowHeight value=\"\"/><WindowPosX value=\"- 5\"/>"
       "<WindowPosY value=\"-99999999999\"/><BackGroundColour value=\"0x1F\"/></r>",
       {"SP", "", 3, 0, 0, kIntMin, 0}},
      {"names exact and case-sensitive",
       "<r><windowwidth value=\"5\"/><WindowWidth2 value=\"6\"/>"
       "<projectiontype value=\"Perspective\"/></r>",
       {}},
      {"strings as they are",
       "<r><AppLanguage value=\"en\"/><ProjectionType value=\"Perspective \"/></r>",
       {"en", "Perspective ", 1280, 720, 0, 0, 0}},
      {"only children of the root, other content ignored",
       "<?xml version=\"1.0\"?><!-- settings --><r><Other value=\"1\"><WindowWidth value=\"9\"/>"
       "</Other><!-- x --><WindowHeight value=\"7\" extra=\"y\">text</WindowHeight></r>",
       {"SP", "", 1280, 7, 0, 0, 0}},
      {"first top-level element is the root",
       "<a><AppLanguage value=\"EN\"/></a><b><AppLanguage value=\"XX\"/></b>",
       {"EN", "", 1280, 720, 0, 0, 0}},
  };
  // One file is rewritten per case and a fresh AppSettings is built each time, so every case
  // starts from the defaults.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(c.xml);
    AppSettings settings;
    ASSERT_TRUE(settings.Load());
    ExpectSettings(settings, c.expected);
  }
}

TEST_F(AppSettingsFile, LoadFailsOnUnreadableFiles) {
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  for (int i = 0; i < 100000; ++i) deep += "</a>";
  struct Case {
    const char* name;
    std::string xml;
  };
  // Every case must fail to load: an empty file, broken nesting, no element at all, 100000 levels
  // of nesting, or a comment of 2 << 20 = 2097152 bytes.
  const Case cases[] = {
      {"empty file", ""},
      {"malformed", "<r><AppLanguage value=\"EN\"></r>"},
      {"no element", "<?xml version=\"1.0\"?><!-- nothing -->"},
      {"deeply nested", deep},
      {"oversized", "<r><AppLanguage value=\"EN\"/><!--" + std::string(2 << 20, 'x') + "--></r>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(c.xml);
    AppSettings settings;
    settings.SetLanguage("EN");
    EXPECT_FALSE(settings.Load());
    EXPECT_EQ(settings.Language(), "EN");  // a failed load changes nothing
  }
  fs::remove(AppSettings::FileName);
  // A folder under the settings name cannot be loaded either.
  fs::create_directory(AppSettings::FileName);
  EXPECT_FALSE(AppSettings().Load());
}

// Without a file Load fails and the defaults stay. Save refuses instead of creating one.
TEST_F(AppSettingsFile, MissingFileIsNotCreated) {
  AppSettings settings;
  EXPECT_FALSE(settings.Load());
  ExpectSettings(settings, {});
  EXPECT_FALSE(settings.Save());
  EXPECT_FALSE(fs::exists(AppSettings::FileName));
}

TEST_F(AppSettingsFile, SaveUpdatesExistingElementsOnly) {
  // The file has a duplicated WindowWidth, a WindowHeight without value, a lower-case windowposy,
  // an unknown element, an extra attribute and a comment. WindowPosY and BackGroundColour are
  // absent.
  Write(
      "<?xml version=\"1.0\" ?>\n<!-- editor settings -->\n<AppConfig>\n"
      "  <AppLanguage value=\"SP\" />\n  <WindowWidth value=\"1280\" note=\"outer\" />\n"
      "  <WindowWidth value=\"1\" />\n  <WindowHeight />\n  <WindowPosX value=\"0\" />\n"
      "  <Unknown value=\"keep\">text</Unknown>\n  <windowposy value=\"3\" />\n"
      "  <ProjectionType value=\"Perspective\" />\n</AppConfig>\n");
  AppSettings settings;
  ASSERT_TRUE(settings.Load());
  settings.SetLanguage("EN");
  settings.SetProjectionType("Orthogonal");
  settings.WindowWidth = 1024;
  settings.WindowHeight = 768;
  settings.WindowPosX = -8;
  settings.WindowPosY = 20;
  settings.BackGroundColour = 0x00332211;
  // A stale temporary file from an earlier save must neither block this save nor survive it.
  Write("left from an interrupted save", std::string(AppSettings::FileName) + ".tmp");
  ASSERT_TRUE(settings.Save());

  const std::string saved = Read();
  EXPECT_EQ(Count(saved, "<WindowWidth value=\"1024\""), 2);  // every occurrence
  EXPECT_EQ(Count(saved, "<WindowHeight value=\"768\""), 1);  // attribute created
  EXPECT_EQ(Count(saved, "<WindowPosX value=\"-8\""), 1);
  EXPECT_EQ(Count(saved, "<AppLanguage value=\"EN\""), 1);
  EXPECT_EQ(Count(saved, "<ProjectionType value=\"Orthogonal\""), 1);
  // Nothing added, the rest kept.
  EXPECT_EQ(Count(saved, "WindowPosY"), 0);
  EXPECT_EQ(Count(saved, "BackGroundColour"), 0);
  EXPECT_EQ(Count(saved, "<windowposy value=\"3\""), 1);
  EXPECT_EQ(Count(saved, "<Unknown value=\"keep\">text</Unknown>"), 1);
  EXPECT_EQ(Count(saved, "note=\"outer\""), 1);
  EXPECT_EQ(Count(saved, "<!-- editor settings -->"), 1);
  EXPECT_EQ(Count(saved, "<AppConfig>"), 1);
  EXPECT_FALSE(fs::exists(std::string(AppSettings::FileName) + ".tmp"));

  // What was not stored comes back as the default.
  AppSettings reloaded;
  ASSERT_TRUE(reloaded.Load());
  ExpectSettings(reloaded, {"EN", "Orthogonal", 1024, 768, -8, 0, 0});
}

// Characters XML must escape in an attribute, and both int32 extremes, must survive a save and
// reload.
TEST_F(AppSettingsFile, SaveRoundTripsEveryField) {
  Write(
      "<c><AppLanguage value=\"SP\"/><WindowWidth value=\"1\"/><WindowHeight value=\"2\"/>"
      "<WindowPosX value=\"3\"/><WindowPosY value=\"4\"/><ProjectionType value=\"\"/>"
      "<BackGroundColour value=\"5\"/></c>");
  AppSettings settings;
  ASSERT_TRUE(settings.Load());
  settings.SetLanguage("A&B \"<'>");
  settings.SetProjectionType("Perspective");
  settings.WindowWidth = kIntMax;
  settings.WindowHeight = kIntMin;
  settings.WindowPosX = -32000;
  settings.WindowPosY = 0;
  settings.BackGroundColour = 0x00FFFFFF;
  ASSERT_TRUE(settings.Save());
  AppSettings reloaded;
  ASSERT_TRUE(reloaded.Load());
  ExpectSettings(reloaded, {"A&B \"<'>", "Perspective", kIntMax, kIntMin, -32000, 0, 0xFFFFFF});
}

// Malformed, element-less and empty files: Save fails and leaves every byte as it was.
TEST_F(AppSettingsFile, SaveLeavesUnreadableFilesAlone) {
  const std::string contents[] = {
      "<r><AppLanguage value=\"EN\"></r>",
      "<?xml version=\"1.0\"?><!-- no element -->",
      "",
  };
  for (const std::string& text : contents) {
    SCOPED_TRACE(text);
    Write(text);
    AppSettings settings;
    settings.SetLanguage("EN");
    EXPECT_FALSE(settings.Save());
    EXPECT_EQ(Read(), text);
  }
}

// A settings name that is no regular file: nothing is read or written, and nothing waits.
TEST_F(AppSettingsFile, APipeADeviceOrAFolderIsNeitherReadNorWritten) {
  fs::create_directory("kinds");
  NotRegularFiles unreadable("kinds", ".xml");
  for (const fs::path& path : unreadable.Paths()) {
    SCOPED_TRACE(path.filename().string());
    fs::remove(AppSettings::FileName);
    fs::create_symlink(fs::absolute(path), AppSettings::FileName);
    // fs::status follows the link, so this records the kind of the target, compared again after
    // Save.
    const auto kind = fs::status(AppSettings::FileName).type();
    AppSettings settings;
    settings.SetLanguage("EN");
    EXPECT_FALSE(unreadable.WithinSeconds(path.string(), [&] { return settings.Load(); }));
    EXPECT_EQ(settings.Language(), "EN");
    EXPECT_FALSE(unreadable.WithinSeconds(path.string(), [&] { return settings.Save(); }));
    // Save must not have replaced the link with a regular file.
    EXPECT_TRUE(fs::is_symlink(AppSettings::FileName));
    EXPECT_EQ(fs::status(AppSettings::FileName).type(), kind);
  }
}

// Limits the size of the files this process writes, for the object's life; a write
// past the limit fails (EFBIG) instead of raising SIGXFSZ.
class FileSizeLimit {
 public:
  // Only the soft limit changes and the hard limit stays, so the destructor may raise the soft
  // limit back. SIGXFSZ is ignored before the limit takes effect.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &mPrevious);
    mPreviousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = mPrevious;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // The old limit returns before the old handler, so no write in between can still meet the
    // small limit under the default signal action.
    setrlimit(RLIMIT_FSIZE, &mPrevious);
    std::signal(SIGXFSZ, mPreviousHandler);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit mPrevious{};
  void (*mPreviousHandler)(int) = SIG_DFL;
};

// The 4096-byte language alone outgrows the 1024-byte limit, so any full rewrite breaks off
// partway.
TEST_F(AppSettingsFile, ASaveThatCannotBeWrittenWholeKeepsTheOldFile) {
  const std::string old = "<r><AppLanguage value=\"SP\"/><WindowWidth value=\"800\"/></r>";
  Write(old);
  AppSettings settings;
  ASSERT_TRUE(settings.Load());
  // The new text outgrows what the process may write: the write breaks off.
  settings.SetLanguage(std::string(4096, 'E'));
  {
    // The limit ends with this block, before the file is read back.
    const FileSizeLimit limit(1024);
    EXPECT_FALSE(settings.Save());
  }
  EXPECT_EQ(Read(), old);
  EXPECT_EQ(std::distance(fs::directory_iterator(mFolder), fs::directory_iterator()), 1);  // nothing left beside it
}

TEST_F(AppSettingsFile, SaveLeavesAReadOnlyFileAlone) {
  // Read-only by its mode bits alone: a process running as root may write anything.
  const std::string text = "<r><AppLanguage value=\"SP\"/></r>";
  Write(text);
  // Mode 0444: read for owner, group and others, write for nobody.
  const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  fs::permissions(AppSettings::FileName, readOnly);
  AppSettings settings;
  ASSERT_TRUE(settings.Load());
  settings.SetLanguage("EN");
  EXPECT_FALSE(settings.Save());
  EXPECT_EQ(Read(), text);
  // The refused save must also leave the mode as it was.
  EXPECT_EQ(fs::status(AppSettings::FileName).permissions() & fs::perms::all, readOnly);
  std::size_t files = 0;
  // Only regular files are counted, so a leftover temporary file would show as a second one.
  for (const auto& entry : fs::directory_iterator(".")) files += entry.is_regular_file();
  EXPECT_EQ(files, 1u);
}

TEST_F(AppSettingsFile, SaveKeepsSignatureModeAndLink) {
  // The real file lives elsewhere and "appconfig.xml" links to it.
  fs::create_directory("real");
  const fs::path real = fs::path("real") / "settings.xml";
  // The real file starts with a UTF-8 byte-order mark and has mode 0640.
  Write("\xEF\xBB\xBF<r><AppLanguage value=\"SP\"/></r>", real);
  fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink(fs::path("real") / "settings.xml", AppSettings::FileName);

  AppSettings settings;
  ASSERT_TRUE(settings.Load());
  settings.SetLanguage("EN");
  ASSERT_TRUE(settings.Save());

  EXPECT_TRUE(fs::is_symlink(AppSettings::FileName));
  const std::string saved = Read(real);
  // rfind from position 0 matches only at the start, so the mark must still open the file.
  EXPECT_EQ(saved.rfind("\xEF\xBB\xBF", 0), 0u);
  EXPECT_EQ(Count(saved, "<AppLanguage value=\"EN\""), 1);
  EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// TinyXML prints the declaration's values as it decoded them: this file reads, but
// printed back it would not, and the next start would find no settings.
TEST_F(AppSettingsFile, SaveLeavesAFileItWouldPrintUnreadableAlone) {
  // Save must refuse this fixture and keep its bytes, and a later Load must still read the old
  // values.
  const fs::path fixture = fs::path(TEST_SOURCE_DIR) / "unit" / "settings" / "files" / "quoted-declaration.xml";
  fs::copy_file(fixture, AppSettings::FileName);
  const std::string text = Read();
  AppSettings settings;
  ASSERT_TRUE(settings.Load());
  ExpectSettings(settings, {"EN", "", 1024, 720, 0, 0, 0});
  settings.WindowWidth = 800;
  EXPECT_FALSE(settings.Save());
  EXPECT_EQ(Read(), text);
  AppSettings again;
  ASSERT_TRUE(again.Load());
  ExpectSettings(again, {"EN", "", 1024, 720, 0, 0, 0});
}

}  // namespace
