// Window messages: mouse and keys reach the application's operations, size and
// activation keep the pause state and the views, Escape ends the program.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "FrameTestSupport.h"
#include "platform/win/MessageLoop.h"

namespace frame_test {
namespace {

// Members are built in declaration order, so the folder with default settings is current before
// the app exists, and the app is destroyed before the folder. SetUp clears calls so start-up work
// such as the first OnResize does not count.
class FrameMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(StartUp(app));
    app.calls.clear();
  }
  void TearDown() override {
    // Drains the queue so that anything posted during a test, such as a quit, does not stay behind
    // for the next one.
    win::Message message;
    while (win::PeekMessage(message)) {
    }
  }

  static win::Message Make(win::MessageKind kind) {
    win::Message message;
    message.kind = kind;
    return message;
  }
  // The button mask travels in keyFlags; the frame passes it on as the buttons argument of the
  // mouse operations.
  static win::Message Mouse(win::MessageKind kind, std::uint32_t buttons, int x, int y) {
    win::Message message = Make(kind);
    message.keyFlags = buttons;
    message.x = x;
    message.y = y;
    return message;
  }
  static win::Message Size(std::uint32_t type, int width, int height) {
    win::Message message = Make(win::WM_SIZE);
    message.sizeType = type;
    message.width = width;
    message.height = height;
    return message;
  }
  static win::Message Activate(std::uint32_t state) {
    win::Message message = Make(win::WM_ACTIVATE);
    message.activation = state;
    return message;
  }
  static win::Message Key(std::uint32_t key) {
    win::Message message = Make(win::WM_KEYDOWN);
    message.virtualKey = key;
    return message;
  }

  TempRunFolder folder{SettingsFile{}.Xml()};
  win::DialogScript script;
  RecordingApp app;
};

TEST_F(FrameMessages, MouseAndKeysReachTheApplication) {
  win::Message wheel = Make(win::WM_MOUSEWHEEL);
  wheel.wheelDelta = -240;
  struct Case {
    win::Message message;
    std::vector<std::string> calls;
  };
  // The expected strings fix the masks as numbers: MK_LBUTTON | MK_SHIFT gives 5, MK_MBUTTON 16,
  // MK_CONTROL 8. WM_PAINT and WM_CAPTURECHANGED must record nothing.
  const Case cases[] = {
      {Mouse(win::WM_MOUSEMOVE, win::MK_LBUTTON | win::MK_SHIFT, 10, -5), {"OnMouseMove 5 10 -5"}},
      {Mouse(win::WM_LBUTTONDOWN, win::MK_LBUTTON, 1, 2), {"OnMouseDown 1 1 2"}},
      {Mouse(win::WM_RBUTTONDOWN, win::MK_RBUTTON, -3, 4), {"OnMouseDown 2 -3 4"}},
      {Mouse(win::WM_MBUTTONDOWN, win::MK_MBUTTON, 5, 6), {"OnMouseDown 16 5 6"}},
      {Mouse(win::WM_LBUTTONUP, 0, 7, 8), {"OnMouseUp 0 7 8"}},
      {Mouse(win::WM_RBUTTONUP, 0, 9, 10), {"OnMouseUp 0 9 10"}},
      {Mouse(win::WM_MBUTTONUP, win::MK_CONTROL, 11, 12), {"OnMouseUp 8 11 12"}},
      {wheel, {"OnMouseWheel -240"}},
      // Keys other than Escape go the way of a command with their key code.
      {Key('A'), {"VisibilityCommand 65"}},
      {Key(win::VK_SPACE), {"VisibilityCommand 32"}},
      {Make(win::WM_PAINT), {}},
      {Make(win::WM_CAPTURECHANGED), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message.kind);
    app.calls.clear();
    EXPECT_EQ(app.Send(c.message), 0);
    EXPECT_EQ(app.calls, c.calls);
  }
  // None of the messages above, including the non-Escape keys, may destroy the window.
  EXPECT_FALSE(app.GetMainWindow()->IsDestroyed());
}

TEST_F(FrameMessages, MenuCharClosesTheMenuAndMinimumTrackSizeIs200) {
  // WM_MENUCHAR must return 0x10000, and WM_GETMINMAXINFO writes a 200 by 200 minimum into the
  // structure it is given.
  EXPECT_EQ(app.Send(Make(win::WM_MENUCHAR)), 0x10000);
  win::MinMaxInfo info;
  win::Message minMax = Make(win::WM_GETMINMAXINFO);
  minMax.minMaxInfo = &info;
  EXPECT_EQ(app.Send(minMax), 0);
  EXPECT_EQ(info.minTrackWidth, 200);
  EXPECT_EQ(info.minTrackHeight, 200);
}

TEST_F(FrameMessages, MoveAndSizeTakeTheWindowRectangle) {
  const win::Rect outer = app.GetMainWindow()->OuterRect();
  for (const win::MessageKind kind : {win::WM_MOVE, win::WM_SIZE}) {
    // The rectangle is set to dummy values first, so matching OuterRect afterwards shows that the
    // message itself reread it.
    app.mWindowRect = win::Rect{1, 2, 3, 4};
    app.Send(kind == win::WM_MOVE ? Make(kind) : Size(win::SIZE_RESTORED, 640, 480));
    EXPECT_EQ(app.mWindowRect.left, outer.left);
    EXPECT_EQ(app.mWindowRect.top, outer.top);
    EXPECT_EQ(app.mWindowRect.right, outer.right);
    EXPECT_EQ(app.mWindowRect.bottom, outer.bottom);
  }
}

TEST_F(FrameMessages, SizeAndActivationKeepThePauseStateAndResizeTheViewsWhenTheyShould) {
  struct Step {
    const char* what;
    win::Message message;
    bool paused, minimised, maximised, sizing;
    int resizes;                // OnResize calls for this step
    int viewWidth, viewHeight;  // the render-target view afterwards
  };
  // Steps run in order on one app, each starting from the last one's state. While dragging,
  // WM_SIZE updates the client size but the views stay 700 by 500 until the drop resizes them once
  // to the last size, 720 by 520. Size kind 3 changes only the client size.
  const Step steps[] = {
      {"minimise", Size(win::SIZE_MINIMIZED, 0, 0), true, true, false, false, 0, -1, -1},
      {"restore from minimised", Size(win::SIZE_RESTORED, 640, 480), false, false, false, false, 1, 640, 480},
      {"maximise", Size(win::SIZE_MAXIMIZED, 1000, 700), false, false, true, false, 1, 1000, 700},
      {"restore from maximised", Size(win::SIZE_RESTORED, 700, 500), false, false, false, false, 1, 700, 500},
      {"start dragging", Make(win::WM_ENTERSIZEMOVE), true, false, false, true, 0, 700, 500},
      {"drag", Size(win::SIZE_RESTORED, 710, 510), true, false, false, true, 0, 700, 500},
      {"drag on", Size(win::SIZE_RESTORED, 720, 520), true, false, false, true, 0, 700, 500},
      {"drop", Make(win::WM_EXITSIZEMOVE), false, false, false, false, 1, 720, 520},
      {"deactivate", Activate(win::WA_INACTIVE), true, false, false, false, 0, 720, 520},
      {"activate", Activate(win::WA_ACTIVE), false, false, false, false, 0, 720, 520},
      {"plain resize", Size(win::SIZE_RESTORED, 300, 200), false, false, false, false, 1, 300, 200},
      {"other size kind", Size(3, 400, 300), false, false, false, false, 0, 300, 200},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const std::size_t before = app.calls.size();
    // The view width is taken before sending, so a step with -1 expects it unchanged.
    const int viewWidth = static_cast<int>(app.mRenderTargetView->Width());
    EXPECT_EQ(app.Send(step.message), 0);
    EXPECT_EQ(app.mPaused, step.paused);
    EXPECT_EQ(app.mMinimised, step.minimised);
    EXPECT_EQ(app.mMaximised, step.maximised);
    EXPECT_EQ(app.mSizing, step.sizing);
    // The added calls are counted as resizes; none of these messages record anything but OnResize.
    EXPECT_EQ(static_cast<int>(app.calls.size() - before), step.resizes);
    if (step.message.kind == win::WM_SIZE) {
      EXPECT_EQ(app.mClientWidth, step.message.width);
      EXPECT_EQ(app.mClientHeight, step.message.height);
    }
    EXPECT_EQ(static_cast<int>(app.mRenderTargetView->Width()), step.viewWidth < 0 ? viewWidth : step.viewWidth);
    if (step.viewHeight >= 0) {
      EXPECT_EQ(static_cast<int>(app.mRenderTargetView->Height()), step.viewHeight);
      EXPECT_FLOAT_EQ(app.mViewport.height, static_cast<float>(step.viewHeight));
    }
  }
}

TEST_F(FrameMessages, DeactivationAndDraggingStopTheTimer) {
  // Each stop message must freeze the timer: after 15 ms of sleep, TotalTime is unchanged and
  // DeltaTime is 0. The matching resume message lets time run again.
  for (const win::Message& stop : {Activate(win::WA_INACTIVE), Make(win::WM_ENTERSIZEMOVE)}) {
    app.mTimer.Reset();
    app.mTimer.Tick();
    app.Send(stop);
    app.mTimer.Tick();
    const double total = app.mTimer.TotalTime();
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    app.mTimer.Tick();
    EXPECT_EQ(app.mTimer.TotalTime(), total);
    EXPECT_EQ(app.mTimer.DeltaTime(), 0.0);
    app.Send(stop.kind == win::WM_ACTIVATE ? Activate(win::WA_ACTIVE) : Make(win::WM_EXITSIZEMOVE));
    app.mTimer.Tick();
    EXPECT_GT(app.mTimer.TotalTime(), total);
  }
}

TEST(FrameMessagesQuit, EscapeAndExitDestroyTheWindowAndQuitWithCodeZero) {
  for (const bool escape : {true, false}) {
    SCOPED_TRACE(escape ? "Escape" : "Exit");
    TempRunFolder folder(SettingsFile{}.Xml());
    win::DialogScript script;
    RecordingApp app;
    ASSERT_TRUE(StartUp(app));
    // The queue is drained first, so a WM_QUIT found later can only come from this Escape key or
    // the Exit command 40014.
    win::Message message;
    while (win::PeekMessage(message)) {
    }
    if (escape) {
      win::Message key;
      key.kind = win::WM_KEYDOWN;
      key.virtualKey = win::VK_ESCAPE;
      app.Send(key);
    } else {
      app.Command(40014);
    }
    EXPECT_TRUE(app.GetMainWindow()->IsDestroyed());
    bool quit = false;
    while (win::PeekMessage(message)) {
      if (message.kind == win::WM_QUIT) {
        quit = true;
        EXPECT_EQ(message.exitCode, 0);
        break;
      }
    }
    EXPECT_TRUE(quit);
  }
}

// Before InitDevice, WM_SIZE of any kind only stores the client size: the pause, minimised and
// maximised flags stay false and no OnResize runs. Adding type to 500 gives each step its own
// width.
TEST(FrameMessagesBeforeDevice, SizeOnlyTakesTheClientSize) {
  TempRunFolder folder(SettingsFile{}.Xml());
  win::DialogScript script;
  RecordingApp app;
  ASSERT_TRUE(app.LoadSettings() && app.CreateMainWindow());
  for (const std::uint32_t type : {win::SIZE_MINIMIZED, win::SIZE_MAXIMIZED, win::SIZE_RESTORED}) {
    win::Message size;
    size.kind = win::WM_SIZE;
    size.sizeType = type;
    size.width = 500 + static_cast<int>(type);
    size.height = 400;
    app.Send(size);
    EXPECT_EQ(app.mClientWidth, 500 + static_cast<int>(type));
    EXPECT_EQ(app.mClientHeight, 400);
    EXPECT_FALSE(app.mPaused);
    EXPECT_FALSE(app.mMinimised);
    EXPECT_FALSE(app.mMaximised);
  }
  EXPECT_TRUE(app.calls.empty());
}

}  // namespace
}  // namespace frame_test
