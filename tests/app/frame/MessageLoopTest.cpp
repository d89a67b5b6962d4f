// The message loop: frames while active, sleep while paused, and at the end
// the settings written back and the quit code returned.
#include <gtest/gtest.h>

#include <QTimer>

#include "FrameTestSupport.h"
#include "Others/MenuCommands.h"
#include "platform/win/MessageLoop.h"

namespace frame_test {
namespace {

void PressEscape(RecordingApp& app) {
  win::Message key;
  key.kind = win::WM_KEYDOWN;
  key.virtualKey = win::VK_ESCAPE;
  app.Send(key);
}

TEST(MessageLoop, EscapeEndsItWithCodeZeroAndTheSettingsAreWrittenBack) {
  SettingsFile settings;
  settings.language = "EN";
  settings.projection = "Perspective";
  TempRunFolder folder(settings.Xml());
  win::DialogScript script;
  RecordingApp app;
  ASSERT_TRUE(StartUp(app));
  app.Command(cmd::Spanish);
  app.Command(cmd::Orthogonal);
  app.mBackgroundColour = math::float4{1.0f, 0.5f, 0.25f, 1.0f};
  app.onDraw = [](RecordingApp& running) {
    if (running.draws == 3) PressEscape(running);
  };

  EXPECT_EQ(app.RunMessageLoop(), 0);
  EXPECT_EQ(app.draws, 3);
  EXPECT_EQ(app.updates, 3);

  AppSettings written;
  ASSERT_TRUE(written.Load());
  EXPECT_EQ(written.Language(), "SP");
  EXPECT_EQ(written.ProjectionType(), "Orthogonal");
  EXPECT_EQ(written.WindowPosX, app.mWindowRect.left);
  EXPECT_EQ(written.WindowPosY, app.mWindowRect.top);
  EXPECT_EQ(written.WindowWidth, app.mWindowRect.Width());
  EXPECT_EQ(written.WindowHeight, app.mWindowRect.Height());
  EXPECT_EQ(written.WindowPosX, settings.x);
  EXPECT_EQ(written.WindowWidth, settings.width);
  EXPECT_EQ(written.BackGroundColour, 0x3F7FFF);  // 255, 127, 63: truncated bytes
}

TEST(MessageLoop, NothingIsDrawnWhileInactiveOrMinimised) {
  for (const bool minimise : {false, true}) {
    SCOPED_TRACE(minimise ? "minimised" : "inactive");
    TempRunFolder folder(SettingsFile{}.Xml());
    win::DialogScript script;
    RecordingApp app;
    ASSERT_TRUE(StartUp(app));
    app.onDraw = [minimise](RecordingApp& running) {
      if (running.draws != 2) return;
      win::Message pause;
      if (minimise) {
        pause.kind = win::WM_SIZE;
        pause.sizeType = win::SIZE_MINIMIZED;
      } else {
        pause.kind = win::WM_ACTIVATE;
        pause.activation = win::WA_INACTIVE;
      }
      running.Send(pause);
      QTimer::singleShot(250, [&running] { PressEscape(running); });
    };
    EXPECT_EQ(app.RunMessageLoop(), 0);
    EXPECT_TRUE(app.mPaused);
    EXPECT_EQ(app.draws, 2);
    EXPECT_EQ(app.updates, 2);
  }
}

TEST(MessageLoop, ExitCodeIsTheQuitMessages) {
  TempRunFolder folder(SettingsFile{}.Xml());
  win::DialogScript script;
  RecordingApp app;
  ASSERT_TRUE(StartUp(app));
  app.onDraw = [](RecordingApp&) { win::PostQuitMessage(3); };
  EXPECT_EQ(app.RunMessageLoop(), 3);
  EXPECT_EQ(app.draws, 1);
}

}  // namespace
}  // namespace frame_test
