// Start-up of the frame: settings, main window and menu, device and views,
// progress bar, frame timer and frame statistics.
#include <gtest/gtest.h>

#include <QWidget>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "FrameTestSupport.h"
#include "Others/MenuCommands.h"
#include "platform/win/Application.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/Screen.h"

namespace frame_test {
namespace {

// Each unreadable form of the settings file must make LoadSettings fail, write the file name and
// the searched folder to stderr, show exactly one message box with no owner and no caption, and
// leave Initialize failing with no main window.
TEST(StartUp, UnreadableSettingsStopTheProgramWithAMessageAndAFailureCode) {
  struct Case {
    const char* what;
    std::optional<std::string> file;
    bool directory = false;
  };
  // The four cases are no file at all, malformed XML with an unterminated closing tag, a
  // well-formed document with no root element, and a folder standing where the file should be.
  const Case cases[] = {
      {"missing", std::nullopt},
      {"malformed", std::string("<Settings><AppLanguage value=\"EN\"></Settings")},
      {"no element", std::string("<?xml version=\"1.0\" ?>\n<!-- nothing -->\n")},
      {"a folder", std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempRunFolder folder(c.file);
    // The folder takes the file's name, so the path exists but cannot be read as a file.
    // TempRunFolder got nullopt here, so no file is written beside it.
    if (c.directory) std::filesystem::create_directory(folder.Path() / "appconfig.xml");
    win::DialogScript script;
    RecordingApp app;
    // Capture covers only LoadSettings, so the log checks see nothing but its output.
    testing::internal::CaptureStderr();
    const bool loaded = app.LoadSettings();
    const std::string stderrText = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(loaded);
    EXPECT_NE(stderrText.find("appconfig.xml"), std::string::npos) << stderrText;
    // ASSERT rather than EXPECT, because the next line indexes the first dialog.
    ASSERT_EQ(script.Shown().size(), 1u);
    const win::ShownDialog& box = script.Shown()[0];
    EXPECT_EQ(box.kind, win::DialogKind::MessageBox);
    // rfind with a start position of 0 can only match at the very beginning, so this checks that
    // the text starts with the sentence. The folder name comes later in the same text.
    EXPECT_EQ(box.text.rfind(L"The settings file \"appconfig.xml\" is missing or cannot be read; the program "
                             L"cannot start.",
                             0),
              0u);
    // The folder it looked in is named, in the box and in the log.
    const std::string searched = folder.Path().string();
    // The narrow path is widened one char at a time so that it can be searched for in the wide
    // text of the box.
    EXPECT_NE(box.text.find(std::wstring(searched.begin(), searched.end())), std::wstring::npos);
    EXPECT_NE(stderrText.find(searched), std::string::npos) << stderrText;
    EXPECT_FALSE(box.hasOwner);
    EXPECT_FALSE(box.caption.has_value());
    EXPECT_EQ(app.GetMainWindow(), nullptr);
    EXPECT_FALSE(app.Initialize());  // stops at the settings: still no window
    EXPECT_EQ(app.GetMainWindow(), nullptr);
  }
  // The start-up failure code must be nonzero, so that whatever ran the program can tell that
  // start-up failed.
  EXPECT_NE(StartUpFailureExitCode, 0);
}

// Reads the settings file that ships in resources, found relative to TEST_SOURCE_DIR, and checks
// that it names all seven settings. It then starts the app from that text and checks the defaults:
// English, perspective, 1280 by 720, a menu that starts with File, and no dialogs.
TEST(StartUp, DefaultSettingsFileIsCompleteAndLaidOutInTheRunFolder) {
  // The tests start in the run folder.
  EXPECT_TRUE(std::filesystem::is_regular_file("appconfig.xml"));
  std::ifstream source(std::filesystem::path(TEST_SOURCE_DIR) / ".." / "resources" / "appconfig.xml");
  ASSERT_TRUE(source);
  std::ostringstream contents;
  contents << source.rdbuf();
  const std::string text = contents.str();
  for (const char* name : {"AppLanguage", "WindowWidth", "WindowHeight", "WindowPosX", "WindowPosY",
                           "ProjectionType", "BackGroundColour"}) {
    // The search is textual: each name must appear as "<Name value=\"", so an element with other
    // attributes before value would not be found.
    EXPECT_NE(text.find(std::string("<") + name + " value=\""), std::string::npos) << name;
  }
  // The shipped contents are written into a fresh TempRunFolder, and the start-up reads them from
  // there.
  TempRunFolder folder(text);
  win::DialogScript script;
  RecordingApp app;
  ASSERT_TRUE(StartUp(app));
  EXPECT_EQ(app.GetSettings().Language(), "EN");
  EXPECT_EQ(app.GetSettings().ProjectionType(), "Perspective");
  EXPECT_EQ(app.GetMainWindow()->OuterRect().Width(), 1280);
  EXPECT_EQ(app.GetMainWindow()->OuterRect().Height(), 720);
  EXPECT_EQ(app.GetMenu()->ItemAt(0)->text, L"File");
  EXPECT_TRUE(script.Shown().empty());
}

// Language matching is exact and case-sensitive. Only "SP" and "EN" produce a menu, while "DE",
// lowercase "en" and the empty string produce none, and start-up still succeeds with no dialog.
TEST(StartUp, MenuFollowsTheLanguageSettingExactly) {
  struct Case {
    const char* language;
    const wchar_t* firstPopup;  // null: no menu
  };
  // A null firstPopup marks the cases where no menu may exist.
  for (const Case c : {Case{"SP", L"Archivo"}, Case{"EN", L"File"}, Case{"DE", nullptr}, Case{"en", nullptr},
                       Case{"", nullptr}}) {
    SCOPED_TRACE(c.language);
    SettingsFile settings;
    settings.language = c.language;
    TempRunFolder folder(settings.Xml());
    win::DialogScript script;
    RecordingApp app;
    ASSERT_TRUE(StartUp(app));
    EXPECT_TRUE(script.Shown().empty());
    if (c.firstPopup == nullptr) {
      EXPECT_EQ(app.GetMenu(), nullptr);
      EXPECT_EQ(app.GetMainWindow()->GetMenu(), nullptr);
      // Commands that touch menu items still work without one.
      app.Command(cmd::Wire);
      EXPECT_EQ(app.mFillMode, FillMode::Wireframe);
      app.Command(cmd::English);
      app.Command(cmd::Spanish);
      EXPECT_EQ(app.GetSettings().Language(), c.language);
      EXPECT_EQ(app.GetMenu(), nullptr);
    } else {
      ASSERT_NE(app.GetMenu(), nullptr);
      // The app's menu pointer and the window's menu pointer must be the same object, not two
      // separate menus.
      EXPECT_EQ(app.GetMenu(), app.GetMainWindow()->GetMenu());
      EXPECT_EQ(app.GetMenu()->ItemAt(0)->text, c.firstPopup);
    }
  }
}

// The stored x, y, width and height become the outer window rectangle, not the client area.
// mWindowRect holds the same rectangle.
TEST(StartUp, WindowTakesTheStoredGeometryCaptionAndColours) {
  SettingsFile settings;
  settings.x = 120;
  settings.y = 90;
  settings.width = 900;
  settings.height = 650;
  settings.colour = 0x336699;
  TempRunFolder folder(settings.Xml());
  win::DialogScript script;
  RecordingApp app;
  ASSERT_TRUE(StartUp(app));
  const win::Rect outer = app.GetMainWindow()->OuterRect();
  EXPECT_EQ(outer.left, 120);
  EXPECT_EQ(outer.top, 90);
  EXPECT_EQ(outer.Width(), 900);
  EXPECT_EQ(outer.Height(), 650);
  EXPECT_EQ(app.mWindowRect.left, outer.left);
  EXPECT_EQ(app.mWindowRect.bottom, outer.bottom);
  EXPECT_EQ(app.GetMainWindow()->Title(), L"D3D11 Application");
  // The client size came with the first WM_SIZE, before the device.
  const win::Size client = app.GetMainWindow()->ClientSize();
  EXPECT_EQ(app.mClientWidth, client.width);
  EXPECT_EQ(app.mClientHeight, client.height);

  // The colour setting is read as 0xBBGGRR. For 0x336699, red is the low byte 0x99, green is 0x66
  // and blue is 0x33, each divided by 255, and alpha is 1.
  EXPECT_FLOAT_EQ(app.mBackgroundColour.x, 0x99 / 255.0f);
  EXPECT_FLOAT_EQ(app.mBackgroundColour.y, 0x66 / 255.0f);
  EXPECT_FLOAT_EQ(app.mBackgroundColour.z, 0x33 / 255.0f);
  EXPECT_FLOAT_EQ(app.mBackgroundColour.w, 1.0f);
  // mTextColour is packed as 0xAABBGGRR. The complement of 0x00336699 is 0xFFCC9966: red 0x66,
  // green 0x99, blue 0xCC, alpha 0xFF.
  EXPECT_EQ(app.mTextColour, 0xFFCC9966u);  // the inverse of the background, alpha 0xFF
}

TEST(StartUp, BackgroundChannelsAreTakenFromTheSignedSetting) {
  // Green and blue are the value divided by 256 and by 65536, truncated towards
  // zero, so a negative value keeps its sign through both divisions.
  struct Case {
    int setting;
    std::uint8_t red, green, blue;
  };
  // Worked case for -257 (0xFFFFFEFF): the low byte is 255 for red. -257/256 truncates to -1,
  // whose byte is 255 for green. -257/65536 truncates to 0 for blue. Likewise -1 gives red 255
  // only, because both divisions truncate to 0.
  for (const Case c : {Case{0x336699, 0x99, 0x66, 0x33}, Case{-256, 0, 255, 0}, Case{-1, 255, 0, 0},
                       Case{-65536, 0, 0, 255}, Case{-257, 255, 255, 0}}) {
    SCOPED_TRACE(c.setting);
    SettingsFile settings;
    settings.colour = c.setting;
    TempRunFolder folder(settings.Xml());
    win::DialogScript script;
    RecordingApp app;
    ASSERT_TRUE(StartUp(app));
    EXPECT_FLOAT_EQ(app.mBackgroundColour.x, c.red / 255.0f);
    EXPECT_FLOAT_EQ(app.mBackgroundColour.y, c.green / 255.0f);
    EXPECT_FLOAT_EQ(app.mBackgroundColour.z, c.blue / 255.0f);
    // red and green promote to int before the shift, and blue is cast so its shift to bit 16 is
    // unsigned. The complement sets the top byte to 0xFF.
    EXPECT_EQ(app.mTextColour, ~(c.red | c.green << 8 | static_cast<std::uint32_t>(c.blue) << 16));

    // The back buffer cleared to it reads back in those channels.
    app.GetImmediateContext()->ClearRenderTargetView(app.mRenderTargetView.get(), &app.mBackgroundColour.x);
    // Bytes 0, 1 and 2 of a pixel are red, green and blue. The centre pixel is read back and must
    // match the channels exactly.
    const gpu::Image image = app.GetImmediateContext()->ReadPixels(*app.mRenderTargetView);
    const std::uint8_t* pixel = image.Pixel(image.width / 2, image.height / 2);
    EXPECT_EQ(pixel[0], c.red);
    EXPECT_EQ(pixel[1], c.green);
    EXPECT_EQ(pixel[2], c.blue);
  }
}

// Only the exact string "Perspective" checks the Perspective item. Lowercase, a trailing space,
// empty and "Orthogonal" all check Orthogonal instead, so exactly one of the two items is checked
// in every case.
TEST(StartUp, ProjectionChecksFollowTheSetting) {
  struct Case {
    const char* projection;
    bool perspective;
  };
  for (const Case c : {Case{"Perspective", true}, Case{"perspective", false}, Case{"Perspective ", false},
                       Case{"", false}, Case{"Orthogonal", false}}) {
    SCOPED_TRACE(c.projection);
    SettingsFile settings;
    settings.projection = c.projection;
    TempRunFolder folder(settings.Xml());
    win::DialogScript script;
    RecordingApp app;
    // Only the settings and the main window are needed, because the check marks are set when the
    // window and its menu are made, before any device exists.
    ASSERT_TRUE(app.LoadSettings() && app.CreateMainWindow());
    EXPECT_EQ(app.GetMenu()->IsChecked(cmd::Perspective), c.perspective);
    EXPECT_EQ(app.GetMenu()->IsChecked(cmd::Orthogonal), !c.perspective);
  }
}

TEST(StartUp, DeviceViewsAndViewportCoverTheClientArea) {
  SettingsFile settings;
  settings.colour = 0x336699;
  TempRunFolder folder(settings.Xml());
  win::DialogScript script;
  RecordingApp app;
  ASSERT_TRUE(StartUp(app));
  ASSERT_NE(app.GetDevice(), nullptr);
  ASSERT_NE(app.GetImmediateContext(), nullptr);
  // The device must report a nonzero quality level for 4x multisampling.
  EXPECT_GT(app.m4xMsaaQuality, 0u);
  EXPECT_EQ(app.calls, std::vector<std::string>{"OnResize"});  // once, by InitDevice
  ASSERT_NE(app.mRenderTargetView, nullptr);
  ASSERT_NE(app.mDepthStencilView, nullptr);
  const auto width = static_cast<unsigned>(app.mClientWidth);
  const auto height = static_cast<unsigned>(app.mClientHeight);
  EXPECT_EQ(app.mRenderTargetView->Width(), width);
  EXPECT_EQ(app.mRenderTargetView->Height(), height);
  EXPECT_EQ(app.mDepthStencilView->Width(), width);
  // The depth view uses 24-bit depth with 8-bit stencil.
  EXPECT_EQ(app.mDepthStencilView->DepthFormat(), gpu::Format::D24_UNorm_S8_UInt);
  EXPECT_FLOAT_EQ(app.mViewport.width, static_cast<float>(width));
  EXPECT_FLOAT_EQ(app.mViewport.height, static_cast<float>(height));
  EXPECT_FLOAT_EQ(app.mViewport.maxDepth, 1.0f);
  EXPECT_FLOAT_EQ(app.GetImmediateContext()->RSGetViewport().width, static_cast<float>(width));

  // The bound target is the back buffer: a clear to the background colour reads back.
  app.GetImmediateContext()->ClearRenderTargetView(app.mRenderTargetView.get(), &app.mBackgroundColour.x);
  const gpu::Image image = app.GetImmediateContext()->ReadPixels(*app.mRenderTargetView);
  ASSERT_EQ(image.width, width);
  const std::uint8_t* pixel = image.Pixel(width / 2, height / 2);
  // A tolerance of 1 allows for rounding when the float channels are stored as 8-bit values.
  EXPECT_NEAR(pixel[0], 0x99, 1);
  EXPECT_NEAR(pixel[1], 0x66, 1);
  EXPECT_NEAR(pixel[2], 0x33, 1);
}

// A stored size beyond the screen (as left by a window widened past it) opens a window
// within the screen; a client area beyond the device's largest render target gets
// views as large as the device allows, and the frame still draws.
TEST(StartUp, OversizedWindowsAreKeptWithinTheScreenAndTheDevice) {
  SettingsFile settings;
  settings.width = 17000;
  settings.height = 20000;
  TempRunFolder folder(settings.Xml());
  win::DialogScript script;
  RecordingApp app;
  ASSERT_TRUE(StartUp(app));
  // The clamp can only be seen if the available screen is narrower than 17000, so the asserts stop
  // the test where it is not.
  const win::Size screen = win::AvailableScreenSize();
  ASSERT_GT(screen.width, 0);
  ASSERT_LT(screen.width, 17000);
  EXPECT_LE(app.GetMainWindow()->OuterRect().Width(), screen.width);
  EXPECT_LE(app.GetMainWindow()->OuterRect().Height(), screen.height);
  ASSERT_NE(app.mRenderTargetView, nullptr);

  // In the same way, the device's largest render target must be under 17000 for the width clamp to
  // show.
  const auto largest = static_cast<int>(app.GetDevice()->MaxRenderTargetSize());
  ASSERT_LT(largest, 17000);
  // A restored WM_SIZE of 17000 by 300 is sent straight to the app. The width is clamped to the
  // device's largest render target and the height stays 300, and the views and viewport follow the
  // clamped width.
  win::Message size;
  size.kind = win::WM_SIZE;
  size.sizeType = win::SIZE_RESTORED;
  size.width = 17000;
  size.height = 300;
  app.Send(size);
  EXPECT_EQ(app.mClientWidth, largest);
  EXPECT_EQ(app.mClientHeight, 300);
  ASSERT_NE(app.mRenderTargetView, nullptr);
  EXPECT_EQ(app.mRenderTargetView->Width(), static_cast<unsigned>(largest));
  EXPECT_EQ(app.mDepthStencilView->Width(), static_cast<unsigned>(largest));
  EXPECT_FLOAT_EQ(app.mViewport.width, static_cast<float>(largest));
  app.GetImmediateContext()->ClearRenderTargetView(app.mRenderTargetView.get(), &app.mBackgroundColour.x);
  const gpu::Image image = app.GetImmediateContext()->ReadPixels(*app.mRenderTargetView);
  ASSERT_EQ(image.width, static_cast<unsigned>(largest));
  // Reading the last column of the middle row (150 of 300) shows that the clear reached the full
  // clamped width.
  EXPECT_NEAR(image.Pixel(largest - 1, 150)[0], 0x99, 1);
}

// UseDevice takes a DeviceCreation whose status and detail the test fills in, so each failure is
// reported without a real device failing.
TEST(StartUp, DeviceFailuresAreReportedAndStopTheStartUp) {
  struct Case {
    gpu::CreateStatus status;
    const wchar_t* text;
    const char* detail;  // as the device layer reports it
  };
  // Each status has its own box text. The detail is the device layer's own wording and must appear
  // in the log.
  for (const Case c : {Case{gpu::CreateStatus::Failed, L"D3D11CreateDevice Failed.", "no OpenGL context could be made"},
                       Case{gpu::CreateStatus::TooOld, L"Direct3D Feature Level 11 unsupported.",
                            "OpenGL 3.1 without the 3.3 core profile"}}) {
    TempRunFolder folder(SettingsFile{}.Xml());
    win::DialogScript script;
    RecordingApp app;
    ASSERT_TRUE(app.LoadSettings() && app.CreateMainWindow());
    gpu::DeviceCreation creation;
    creation.status = c.status;
    creation.detail = c.detail;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(app.UseDevice(std::move(creation)));
    const std::string log = testing::internal::GetCapturedStderr();
    // The log says what the device layer found and what the program needs.
    EXPECT_NE(log.find(c.detail), std::string::npos) << log;
    if (c.status == gpu::CreateStatus::TooOld) {
      // Only TooOld adds the required OpenGL version to the log.
      EXPECT_NE(log.find("needed: OpenGL 3.3 core"), std::string::npos) << log;
    }
    EXPECT_EQ(app.GetDevice(), nullptr);
    // With no device, OnResize and every other recorded call are skipped.
    EXPECT_TRUE(app.calls.empty());
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].text, c.text);
    EXPECT_FALSE(script.Shown()[0].hasOwner);
    EXPECT_FALSE(script.Shown()[0].caption.has_value());
  }
}

// The bar's range is 0 to 10000, and its top-left lies 175 left of and 25 above the client centre,
// measured from mWindowRect. For example, left 0 and client width 1264 give x = 0 + 632 - 175 =
// 457.
TEST(StartUp, ProgressWindowIsCentredOnTheClientAreaWithTheSavingRange) {
  TempRunFolder folder(SettingsFile{}.Xml());
  win::DialogScript script;
  RecordingApp app;
  ASSERT_TRUE(StartUp(app));
  ASSERT_TRUE(app.CreateProgressWindow(L"Loading model... Please wait."));
  ASSERT_NE(app.mProgressWindow, nullptr);
  const win::ProgressWindow& bar = app.mProgressWindow->Window();
  EXPECT_EQ(bar.Caption(), L"Loading model... Please wait.");
  EXPECT_EQ(bar.Minimum(), 0);
  EXPECT_EQ(bar.Maximum(), 10000);
  const QWidget* widget = bar.Widget();
  EXPECT_EQ(widget->x(), app.mWindowRect.left + app.mClientWidth / 2 - 175);
  EXPECT_EQ(widget->y(), app.mWindowRect.top + app.mClientHeight / 2 - 25);

  // The scene moves it through its own interface.
  ProgressWindow& sceneView = *app.mProgressWindow;
  // A position inside the range is kept. 20000 is past the maximum, so it is clamped to 10000.
  sceneView.SetPosition(2500);
  EXPECT_EQ(app.mProgressWindow->Window().Pos(), 2500);
  sceneView.SetPosition(20000);
  EXPECT_EQ(app.mProgressWindow->Window().Pos(), 10000);
  // Destroying the progress window resets mProgressWindow to null.
  app.DestroyProgressWindow();
  EXPECT_EQ(app.mProgressWindow, nullptr);
}

// DeltaTime is -1 before the first Tick. While the timer is stopped, a Tick gives a delta of 0 and
// leaves TotalTime frozen at its value from Stop.
TEST(StartUpFrameTimer, StoppedTimeDoesNotCount) {
  FrameTimer timer;
  EXPECT_EQ(timer.DeltaTime(), -1.0);
  timer.Reset();
  timer.Tick();
  EXPECT_GE(timer.DeltaTime(), 0.0);
  timer.Stop();
  const double stoppedAt = timer.TotalTime();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  timer.Tick();
  EXPECT_EQ(timer.DeltaTime(), 0.0);
  EXPECT_EQ(timer.TotalTime(), stoppedAt);
  timer.Start();
  timer.Tick();
  // The 20 ms while stopped are not in the total.
  EXPECT_LT(timer.TotalTime() - stoppedAt, 0.02);
}

// The loop resets the timer as it starts. A dialog before it (the Open dialog of an
// empty command line) stopped and started the timer: that time lies before the reset
// and is not taken off the time after it.
TEST(StartUpFrameTimer, ResetCountsFromItselfWhateverWasStoppedBefore) {
  FrameTimer timer;
  timer.Reset();
  timer.Stop();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  timer.Start();
  // The 50 ms paused before this Reset must not be taken off the time after it. If it were,
  // TotalTime would come out negative and fail the check below.
  timer.Reset();
  timer.Tick();
  EXPECT_GE(timer.TotalTime(), 0.0);
}

// UpdateFrameStats counts its calls and rewrites the title only once a whole second of TotalTime
// has passed since the last rewrite. The 59 calls inside the first second leave the caption alone.
// The 60th call after one second gives FPS 60 and a frame time of 1000/60 = 16.6667 ms.
TEST(StartUpFrameStats, TitleShowsTheFramesOfTheLastSecondAndTheirReciprocal) {
  TempRunFolder folder(SettingsFile{}.Xml());
  win::DialogScript script;
  RecordingApp app;
  ASSERT_TRUE(StartUp(app));
  app.mTimer.Reset();
  for (int i = 0; i < 59; ++i) app.UpdateFrameStats();
  EXPECT_EQ(app.GetMainWindow()->Title(), L"D3D11 Application");
  // The timer is ticked on each pass, so TotalTime keeps up with the time slept.
  while (app.mTimer.TotalTime() < 1.0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    app.mTimer.Tick();
  }
  app.UpdateFrameStats();
  EXPECT_EQ(app.GetMainWindow()->Title(), L"D3D11 Application    FPS: 60    Frame Time: 16.6667 (ms)");
  // The count starts again and the next title waits for the next whole second.
  app.mCaption = L"Velmora 2014";
  for (int i = 0; i < 10; ++i) app.UpdateFrameStats();
  EXPECT_EQ(app.GetMainWindow()->Title(), L"D3D11 Application    FPS: 60    Frame Time: 16.6667 (ms)");
}

}  // namespace
}  // namespace frame_test
