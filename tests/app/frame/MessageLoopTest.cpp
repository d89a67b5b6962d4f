// The message loop: frames while active, sleep while paused, and at the end
// the settings written back and the quit code returned.
#include <gtest/gtest.h>

#include <QDialog>
#include <QTimer>

#include "FrameTestSupport.h"
#include "Others/MenuCommands.h"
#include "platform/win/Dialogs.h"
#include "platform/win/MessageLoop.h"
#include "tests/support/win/WhenModal.h"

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

// New's chain of real dialogs (its box, the Open dialog, the box that Cancel there gives)
// pauses the loop while they are up; once the last has closed, the window is active again
// and the loop draws on, with nothing else done.
TEST(MessageLoop, DrawingGoesOnAfterAChainOfDialogs) {
  TempRunFolder folder(SettingsFile{}.Xml());
  RecordingApp app;
  ASSERT_TRUE(StartUp(app));
  const auto cancelled = [] {
    win::test::WhenModal<QDialog>([](QDialog& dialog) { dialog.reject(); });
  };
  int drawsAfterChain = -1;
  bool activeAfterChain = false;
  QTimer limit;  // a paused loop draws no more: Escape ends it all the same
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, [&app] { PressEscape(app); });
  app.onDraw = [&](RecordingApp& running) {
    if (running.draws == 2) {
      cancelled();
      win::MessageBox(nullptr, L"Are you sure? Previous things will be deleted...", std::wstring(L"Warning"),
                      win::MessageBoxButtons::OkCancel, win::MessageBoxIcon::Warning);
      cancelled();
      win::GetOpenFileName(win::FileDialogRequest{running.GetMainWindow(), {{L"*.*", L"*.*"}}, 1, 0});
      cancelled();
      win::MessageBox(nullptr, L"Model's archive not found.", std::nullopt);
      drawsAfterChain = running.draws;
      limit.start(2000);
    } else if (drawsAfterChain >= 0 && running.draws == drawsAfterChain + 3) {
      activeAfterChain = running.GetMainWindow()->FrameWidget()->isActiveWindow();
      PressEscape(running);
    }
  };
  EXPECT_EQ(app.RunMessageLoop(), 0);
  ASSERT_GE(drawsAfterChain, 0);
  EXPECT_EQ(app.draws, drawsAfterChain + 3);
  EXPECT_FALSE(app.mPaused);
  EXPECT_TRUE(activeAfterChain);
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
