// The whole entry: start-up, the message loop, the end and the settings file.
#include <QTimer>
#include <sys/stat.h>

#include <fstream>

#include "PentaroFixture.h"
#include "legacy/DeviceObjects.h"
#include "legacy/MenuTexts.h"
#include "legacy/Program.h"
#include "legacy/Widen.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"
#include "tests/support/files/HangGuard.h"

namespace pentaro::testing {
namespace {

// Adds to the fixture a timer that presses Escape once the program can draw, a reader for files in
// the test folder, and a settings text with a comment line and an unknown key. The tests check
// that both survive a rewrite.
class StartUpTest : public PentaroTest {
 protected:
  // Presses Escape once the program draws frames.
  void EscapeWhenRunning() {
    // The timer is a member, so it outlives the lambda's captures until the fixture ends. With an
    // interval of 0 it fires whenever the event loop run inside wWinMain is idle.
    mEscapeTimer = std::make_unique<QTimer>();
    QTimer* const timer = mEscapeTimer.get();
    QObject::connect(timer, &QTimer::timeout, [this, timer] {
      // Returning the void result of stop both stops the timer and leaves the lambda.
      if (!program) return timer->stop();  // the start-up failed and the test is ending
      // Until the window, the device objects and their effect all exist, each timeout returns and
      // the timer keeps firing. Escape is sent exactly once, after drawing can begin.
      if (!program->window || !State().deviceObjects || !State().deviceObjects->effect) return;
      win::Message key;
      key.kind = win::WM_KEYDOWN;
      key.virtualKey = win::VK_ESCAPE;
      Send(key);
      timer->stop();
    });
    timer->start(0);
  }
  std::string ReadFile(const std::string& name) const {
    const std::filesystem::path path = folder / name;
    // The buffer is sized from file_size, which throws for a missing file. The binary read keeps
    // "\r\n" line ends, so the settings can be compared byte for byte.
    std::string bytes(static_cast<std::size_t>(std::filesystem::file_size(path)), '\0');
    std::ifstream(path, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
  }
  std::unique_ptr<QTimer> mEscapeTimer;
  const std::string mConfig = Lines({"# my settings", "width : 700", "height : 500", "posx : 20", "posy : 30",
                                     "idioma : 2", "other : kept"});
};

TEST_F(StartUpTest, RunsUntilEscapeAndRewritesTheSettings) {
  WriteFile("config.cfg", mConfig);
  const auto scene = WriteFile("scene.kvx", ThreeKindsFile());
  EscapeWhenRunning();
  // Escape ends the message loop, and wWinMain then returns 0.
  EXPECT_EQ(wWinMain(*program, scene.wstring()), 0);
  EXPECT_EQ(State().objectCount, 3);
  EXPECT_TRUE(State().commandLine.empty());
  // At the end the device objects are released, and the command line is cleared.
  EXPECT_EQ(State().deviceObjects, nullptr);
  const std::string written = ReadFile("config.cfg");
  // rfind with position 0 only matches at the start, so this is a starts-with check. The comment
  // line stays first, and the width is replaced by the window's final width.
  EXPECT_EQ(written.rfind("# my settings\r\nwidth : " + std::to_string(State().windowWidth) + "\r\n", 0), 0u)
      << written;
  EXPECT_NE(written.find("idioma : 2\r\nother : kept\r\n"), std::string::npos);
  // A width above zero keeps the width line checked above from matching a window that never got a
  // size.
  EXPECT_GT(State().windowWidth, 0u);
}

// Without "config.cfg" the window is asked for at 0 x 0: the program still starts,
// shows the file and at the end leaves an empty settings file.
TEST_F(StartUpTest, MissingSettingsFileStartsAndIsCreatedEmpty) {
  const auto scene = WriteFile("scene.kvx", ThreeKindsFile());
  EscapeWhenRunning();
  EXPECT_EQ(wWinMain(*program, scene.wstring()), 0);
  EXPECT_EQ(State().objectCount, 3);
  // A missing settings file shows no message box.
  for (const win::ShownDialog& shown : script->Shown()) EXPECT_NE(shown.kind, win::DialogKind::MessageBox);
  ASSERT_TRUE(std::filesystem::exists(folder / "config.cfg"));
  EXPECT_EQ(ReadFile("config.cfg"), "");
}

// A stored size beyond the screen (a window once widened past it) opens a window within
// the screen, as the window system keeps it there: the program starts and writes the
// size it had.
TEST_F(StartUpTest, OversizedWindowIsKeptWithinTheScreen) {
  WriteFile("config.cfg", Lines({"width : 20000", "height : 20000", "idioma : 2"}));
  const auto scene = WriteFile("scene.kvx", RedTriangleFile());
  EscapeWhenRunning();
  EXPECT_EQ(wWinMain(*program, scene.wstring()), 0);
  EXPECT_EQ(State().objectCount, 1);
  const win::Size screen = win::AvailableScreenSize();
  // A zero screen width would make the bounds below meaningless, so the test stops there.
  ASSERT_GT(screen.width, 0);
  EXPECT_LE(State().windowWidth, static_cast<std::uint32_t>(screen.width));
  EXPECT_LE(State().windowHeight, static_cast<std::uint32_t>(screen.height));
  // Only the three given keys are written back, with width and height replaced by what the window
  // really had.
  EXPECT_EQ(ReadFile("config.cfg"), Lines({"width : " + std::to_string(State().windowWidth),
                                           "height : " + std::to_string(State().windowHeight), "idioma : 2"}));
}

TEST_F(StartUpTest, CancelledFirstDialogStartsWithAnEmptyScene) {
  // The first width wins and is below 200: the window is 500 wide, and both width lines say so at the end.
  WriteFile("config.cfg", Lines({"width : 150", "height : 400", "width : 1200", "idioma : 2"}));
  // The empty command line makes the program ask for a file; cancelling that first dialog leaves
  // the scene empty.
  script->Push(win::DialogAnswer::Cancel());
  EscapeWhenRunning();
  EXPECT_EQ(wWinMain(*program, L""), 0);
  ASSERT_EQ(script->Shown().size(), 1u);
  const win::ShownDialog& dialog = script->Shown()[0];
  EXPECT_EQ(dialog.kind, win::DialogKind::OpenFile);
  ASSERT_EQ(dialog.filters.size(), 2u);
  EXPECT_EQ(dialog.filters[1].description, L"Torvek(*.KVX)");
  // filterIndex 2 preselects the second filter, which is the .KVX one checked just above.
  EXPECT_EQ(dialog.filterIndex, 2);
  EXPECT_EQ(dialog.flags, win::OFN_PATHMUSTEXIST | win::OFN_FILEMUSTEXIST);
  EXPECT_EQ(State().objectCount, 0);
  EXPECT_EQ(ReadFile("config.cfg"), Lines({"width : 500", "height : 400", "width : 500", "idioma : 2"}));
}

TEST_F(StartUpTest, PathWithLettersBeyondAsciiAndBlanksOpensAtStartAndFromTheMenu) {
  WriteFile("config.cfg", mConfig);
  std::filesystem::create_directories(folder / "Espa\xC3\xB1" "a minas");
  const std::string utf8 = (folder / "Espa\xC3\xB1" "a minas" / "ca\xC3\xB1\xC3\xB3n 1.kvx").string();
  WriteFile("Espa\xC3\xB1" "a minas/ca\xC3\xB1\xC3\xB3n 1.kvx", ThreeKindsFile());
  // The second file comes through the Open dialog once the program runs.
  script->Push(win::DialogAnswer::Path(utf8));
  // This timer lives on the heap and frees itself through deleteLater after its single firing.
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [this, timer] {
    if (!program->window || !State().deviceObjects || !State().deviceObjects->effect) return;
    timer->stop();
    // Open is sent before Escape, so the second load, through the scripted dialog, finishes before
    // the loop ends. Two loads of three objects give six.
    timer->deleteLater();
    win::Message open;
    open.kind = win::WM_COMMAND;
    open.command = cmd::Open;
    Send(open);
    win::Message key;
    key.kind = win::WM_KEYDOWN;
    key.virtualKey = win::VK_ESCAPE;
    Send(key);
  });
  timer->start(0);
  EXPECT_EQ(wWinMain(*program, WidenUtf8(utf8)), 0);
  EXPECT_EQ(State().objectCount, 6);
  for (const win::ShownDialog& shown : script->Shown()) EXPECT_NE(shown.kind, win::DialogKind::MessageBox);
}

TEST_F(StartUpTest, WithoutADeviceTheStartUpFailsWithTheReferenceAttemptsCode) {
  struct Case {
    gpu::CreateStatus hardware;
    gpu::CreateStatus reference;
    HResult expected;
  };
  // The hardware attempt always comes first and the reference attempt second. The code returned is
  // the reference attempt's: TooOld gives DxgiErrorUnsupported, and Failed gives E_Fail.
  for (const Case c : {Case{gpu::CreateStatus::Failed, gpu::CreateStatus::TooOld, DxgiErrorUnsupported},
                       Case{gpu::CreateStatus::TooOld, gpu::CreateStatus::Failed, gpu::E_Fail}}) {
    // Each case destroys the old program and drains its pending messages before building a new
    // one, so the cases do not share state.
    program.reset();
    DrainMessages();
    program = std::make_unique<Pentaro>();
    script->ClearShown();
    WriteConfig(2);
    std::vector<DriverType> attempts;
    // The fake device creation records each driver type asked for and returns that type's status
    // for this case.
    program->createDevice = [&](Pentaro&, DriverType type) {
      attempts.push_back(type);
      gpu::DeviceCreation creation;
      creation.status = type == DriverType::Hardware ? c.hardware : c.reference;
      return creation;
    };
    ASSERT_EQ(InitWindow(*program), 0);
    EXPECT_EQ(InitDeviceAndEffect(*program), c.expected);
    EXPECT_EQ(attempts, (std::vector<DriverType>{DriverType::Hardware, DriverType::Reference}));
    ASSERT_EQ(script->Shown().size(), 2u);
    EXPECT_EQ(script->Shown()[1].text.rfind(L"Error in D3D10CreateDeviceAndSwapChain, may need", 0), 0u);
    EXPECT_EQ(State().objectCount, 0);  // no open was tried
  }
}

// Also a first file that is no regular file: a device or a pipe ends the program at once.
TEST_F(StartUpTest, UnreadableFirstFileEndsWithoutTouchingTheSettings) {
  WriteFile("config.cfg", mConfig);
  std::filesystem::create_symlink("/dev/zero", folder / "zero.kvx");
  // A FIFO with no writer blocks an open for reading, and the /dev/zero link never reaches end of
  // file. Neither is a regular file.
  ASSERT_EQ(::mkfifo((folder / "pipe.kvx").c_str(), 0600), 0);
  const std::filesystem::path scenes[] = {WriteFile("scene.kvx", "\"Torvex\",\"T3\"\r\n"), folder / "zero.kvx",
                                          folder / "pipe.kvx"};
  for (const std::filesystem::path& scene : scenes) {
    SCOPED_TRACE(scene.filename().string());
    program.reset();
    DrainMessages();
    program = std::make_unique<Pentaro>();
    script->ClearShown();
    {
      // The guard is held only around the wWinMain call that might block.
      const HangGuard guard;
      EXPECT_EQ(wWinMain(*program, scene.wstring()), 0);
    }
    ASSERT_EQ(script->Shown().size(), 1u);
    EXPECT_EQ(script->Shown()[0].text, L"Error en la lectura del fichero.");
    EXPECT_EQ(script->Shown()[0].caption, L"Error");
    EXPECT_EQ(State().deviceObjects, nullptr);
    EXPECT_EQ(State().objectCount, 0);
    // An unreadable first file ends the program before the settings are rewritten, so the file
    // stays byte for byte as written.
    EXPECT_EQ(ReadFile("config.cfg"), mConfig);
  }
}

TEST_F(StartUpTest, MissingEffectFileShowsBothBoxesAndEnds) {
  WriteFile("config.cfg", mConfig);
  // Without the effect file, device setup shows two boxes and the program ends before any file is
  // opened.
  std::filesystem::remove(folder / "Pentaro.fx");
  const auto scene = WriteFile("scene.kvx", RedTriangleFile());
  EXPECT_EQ(wWinMain(*program, scene.wstring()), 0);
  ASSERT_EQ(script->Shown().size(), 2u);
  EXPECT_EQ(script->Shown()[0].text.rfind(L"Open Pentaro.fx failed with error ", 0), 0u);
  EXPECT_EQ(script->Shown()[1].text,
            L"The FX file cannot be located.  Please run this executable from the directory that contains the FX "
            L"file.");
  EXPECT_EQ(State().objectCount, 0);  // no open was tried
  EXPECT_EQ(ReadFile("config.cfg"), mConfig);
}

TEST_F(StartUpTest, WindowTakesItsPlaceAndSizeFromTheSettings) {
  WriteFile("config.cfg", mConfig);
  WriteFile("scene.kvx", RedTriangleFile());
  // Only the window is created here, so the window and the settings can be checked without a
  // message loop.
  ASSERT_EQ(InitWindow(*program), 0);
  EXPECT_EQ(program->window->Title(), L"Pentaro");
  const win::Rect outer = program->window->OuterRect();
  // The outer rectangle takes posx, posy, width and height straight from the settings.
  EXPECT_EQ(outer.left, 20);
  EXPECT_EQ(outer.top, 30);
  EXPECT_EQ(outer.Width(), 700);
  EXPECT_EQ(outer.Height(), 500);
  EXPECT_EQ(State().startDirectory, folder.string());
  EXPECT_NE(program->menuBar, nullptr);  // built on WM_CREATE, not yet attached
  EXPECT_EQ(State().menuBar, program->menuBar.get());
}

}  // namespace
}  // namespace pentaro::testing
