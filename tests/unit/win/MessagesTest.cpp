/*
 * Drives windows with Qt events and checks the Win32-style messages their handlers receive:
 * creation order, mouse, wheel, key and command fields, size kinds, closing and quitting, capture,
 * key state, cursor, fullscreen, activation, and a handler that drops its own window. Events go
 * synchronously into the client widget through QCoreApplication::sendEvent, and RecordingWindow
 * keeps every message in order for later comparison. The Messages fixture shows its window, runs
 * pending events and then clears the record, so each test sees only its own messages. Its TearDown
 * drains the queue so that a leftover message such as WM_QUIT cannot reach the next test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QWheelEvent>

#include "UiTestEnvironment.h"
#include "platform/gpu/Surface.h"
#include "platform/win/Application.h"
#include "platform/win/Input.h"
#include "platform/win/MessageLoop.h"

namespace {

using namespace win;
using win::test::RecordingWindow;

// Builds a mouse event at a client position with its matching global position and delivers it
// synchronously, so the resulting message is already recorded when the call returns.
void SendMouse(QWidget* target, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), button, buttons, modifiers);
  QCoreApplication::sendEvent(target, &event);
}

// nativeVirtualKey carries the platform key code that tells left Shift from right, and text
// carries the typed character that WM_MENUCHAR reports.
void SendKey(QWidget* target, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
             quint32 nativeVirtualKey = 0, const QString& text = {}) {
  QKeyEvent event(type, key, modifiers, 0, nativeVirtualKey, 0, text);
  QCoreApplication::sendEvent(target, &event);
}

class Messages : public ::testing::Test {
 protected:
  // The window is shown and pending events are run before the record is cleared, so creation,
  // sizing and activation messages never appear in a test's expectations.
  void SetUp() override {
    mW = std::make_unique<RecordingWindow>();
    ASSERT_TRUE(mW->window);
    mW->window->Show();
    ProcessPendingEvents();
    mClient = mW->window->ClientWidget();
    mW->messages.clear();
  }
  // The window is destroyed first, and then every message it left queued is drained, so the next
  // test's PeekMessage starts from an empty queue.
  void TearDown() override {
    mW.reset();
    Message drain;
    while (PeekMessage(drain)) {
    }
  }
  std::unique_ptr<RecordingWindow> mW;
  QWidget* mClient = nullptr;
};

// WM_GETMINMAXINFO must come before WM_CREATE. The 400 by 300 size is that of the outer frame,
// while WM_SIZE reports the client size.
TEST(MessagesWindowCreation, SendsMinMaxInfoThenCreateAndKeepsCaptionAndOuterSize) {
  RecordingWindow w;
  ASSERT_TRUE(w.window);
  ASSERT_GE(w.messages.size(), 2u);
  EXPECT_EQ(w.messages[0].kind, WM_GETMINMAXINFO);
  EXPECT_EQ(w.messages[1].kind, WM_CREATE);
  EXPECT_EQ(w.window->Title(), L"Test window");
  w.window->SetTitle(L"Test window    FPS: 60");
  EXPECT_EQ(w.window->Title(), L"Test window    FPS: 60");
  w.window->Show();
  ProcessPendingEvents();
  const Rect outer = w.window->OuterRect();
  EXPECT_EQ(outer.Width(), 400);
  EXPECT_EQ(outer.Height(), 300);
  const auto sizes = w.Take(WM_SIZE);
  ASSERT_FALSE(sizes.empty());
  EXPECT_EQ(sizes.back().sizeType, SIZE_RESTORED);
  EXPECT_EQ(sizes.back().width, w.window->ClientSize().width);
  EXPECT_EQ(sizes.back().height, w.window->ClientSize().height);
}

TEST(MessagesWindowCreation, FailsForAClassThatIsNotRegistered) {
  WindowDesc desc;
  desc.className = L"neverRegistered";
  // Create yields nullptr for an unregistered class name, whereas "testWindow" is the class the
  // other tests use.
  EXPECT_EQ(Window::Create(std::move(desc)), nullptr);
}

TEST(MessagesWindowCreation, AppliesTheMinimumTrackingSizeOfTheHandler) {
  WindowDesc desc;
  desc.className = L"testWindow";
  // The handler fills in the minimum tracking size during creation, and the frame widget then
  // carries 200 by 200 as its minimum size.
  desc.handler = [](const Message& m) -> MessageResult {
    if (m.kind == WM_GETMINMAXINFO) {
      m.minMaxInfo->minTrackWidth = 200;
      m.minMaxInfo->minTrackHeight = 200;
    }
    return 0;
  };
  auto window = Window::Create(std::move(desc));
  ASSERT_TRUE(window);
  EXPECT_EQ(window->FrameWidget()->minimumSize(), QSize(200, 200));
}

TEST_F(Messages, MouseWheelKeyAndCommandArriveInOrderWithTheirFields) {
  SendMouse(mClient, QEvent::MouseButtonPress, {30, 40}, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
  SendMouse(mClient, QEvent::MouseMove, {35, 38}, Qt::NoButton, Qt::LeftButton);
  SendMouse(mClient, QEvent::MouseButtonRelease, {35, 38}, Qt::LeftButton, Qt::NoButton);
  SendMouse(mClient, QEvent::MouseButtonPress, {1, 2}, Qt::RightButton, Qt::RightButton, Qt::ShiftModifier);
  SendMouse(mClient, QEvent::MouseButtonRelease, {1, 2}, Qt::RightButton, Qt::NoButton);
  SendMouse(mClient, QEvent::MouseButtonPress, {3, 4}, Qt::MiddleButton, Qt::MiddleButton);
  SendMouse(mClient, QEvent::MouseButtonRelease, {3, 4}, Qt::MiddleButton, Qt::NoButton);
  // A double click is recorded as another WM_LBUTTONDOWN, the eighth entry in the expected list.
  SendMouse(mClient, QEvent::MouseButtonDblClick, {5, 6}, Qt::LeftButton, Qt::LeftButton);
  {
    // A vertical angle delta of -240 is two notches of 120 each, so the message carries -2 *
    // WHEEL_DELTA.
    QWheelEvent wheel(QPointF(10, 10), QPointF(mClient->mapToGlobal(QPoint(10, 10))), QPoint(), QPoint(0, -240),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(mClient, &wheel);
  }
  // The G release adds no entry to the expected list, so only the two presses, G and Escape,
  // appear as WM_KEYDOWN at indices 9 and 10.
  SendKey(mClient, QEvent::KeyPress, Qt::Key_G);
  SendKey(mClient, QEvent::KeyRelease, Qt::Key_G);
  SendKey(mClient, QEvent::KeyPress, Qt::Key_Escape);
  Message command;
  command.kind = WM_COMMAND;
  command.window = mW->window.get();
  command.command = 123456;
  // Send hands the message straight to the handler, so it is recorded last, after all the input
  // before it.
  mW->window->Send(command);

  const std::vector<MessageKind> expected = {WM_LBUTTONDOWN, WM_MOUSEMOVE,  WM_LBUTTONUP,  WM_RBUTTONDOWN,
                                             WM_RBUTTONUP,   WM_MBUTTONDOWN, WM_MBUTTONUP, WM_LBUTTONDOWN,
                                             WM_MOUSEWHEEL,  WM_KEYDOWN,     WM_KEYDOWN,   WM_COMMAND};
  ASSERT_EQ(mW->Kinds(), expected);
  const auto& m = mW->messages;
  // keyFlags combine the buttons held and the modifiers active at the event, so the left press
  // with Control gives MK_LBUTTON | MK_CONTROL.
  EXPECT_EQ(m[0].keyFlags, MK_LBUTTON | MK_CONTROL);
  EXPECT_EQ(m[0].x, 30);
  EXPECT_EQ(m[0].y, 40);
  EXPECT_EQ(m[1].keyFlags, MK_LBUTTON);
  EXPECT_EQ(m[1].x, 35);
  EXPECT_EQ(m[2].keyFlags, 0u);  // the released button is not held any more
  EXPECT_EQ(m[3].keyFlags, MK_RBUTTON | MK_SHIFT);
  EXPECT_EQ(m[5].keyFlags, MK_MBUTTON);
  EXPECT_EQ(m[8].wheelDelta, -2 * WHEEL_DELTA);
  EXPECT_EQ(m[8].keyFlags, MK_CONTROL);
  EXPECT_EQ(m[9].virtualKey, static_cast<std::uint32_t>('G'));
  EXPECT_EQ(m[10].virtualKey, VK_ESCAPE);
  EXPECT_EQ(m[11].command, 123456u);
}

TEST_F(Messages, AltWithALetterIsAMenuCharacterNotAKey) {
  // Alt with a letter yields only WM_MENUCHAR, which carries the typed lowercase character, and no
  // WM_KEYDOWN is recorded.
  SendKey(mClient, QEvent::KeyPress, Qt::Key_Q, Qt::AltModifier, 0, "q");
  ASSERT_EQ(mW->Kinds(), std::vector<MessageKind>{WM_MENUCHAR});
  EXPECT_EQ(mW->messages[0].character, U'q');
}

TEST_F(Messages, SizeReportsMinimisedMaximisedAndRestored) {
  // The frame is cast to QMainWindow to drive its window state, and pending events run after each
  // change so that every state gets its own WM_SIZE.
  auto* frame = static_cast<QMainWindow*>(mW->window->FrameWidget());
  frame->setWindowState(Qt::WindowMinimized);
  ProcessPendingEvents();
  frame->setWindowState(Qt::WindowNoState);
  ProcessPendingEvents();
  frame->setWindowState(Qt::WindowMaximized);
  ProcessPendingEvents();
  const auto sizes = mW->Take(WM_SIZE);
  // The count is bounded only from below, so just the first two entries and the last one are
  // checked, the last being wider than the 400-pixel frame.
  ASSERT_GE(sizes.size(), 3u);
  EXPECT_EQ(sizes[0].sizeType, SIZE_MINIMIZED);
  EXPECT_EQ(sizes[1].sizeType, SIZE_RESTORED);
  EXPECT_EQ(sizes.back().sizeType, SIZE_MAXIMIZED);
  EXPECT_EQ(sizes.back().width, mW->window->ClientSize().width);
  EXPECT_GT(sizes.back().width, 400);
}

TEST_F(Messages, ClosingDestroysThroughTheDefaultHandlingAndQuitCarriesTheExitCode) {
  // Closing the frame sends WM_CLOSE, and the default handling then destroys the window, which
  // sends WM_DESTROY and hides the frame.
  mW->window->FrameWidget()->close();
  ASSERT_EQ(mW->Kinds(), (std::vector<MessageKind>{WM_CLOSE, WM_DESTROY}));
  EXPECT_TRUE(mW->window->IsDestroyed());
  EXPECT_FALSE(mW->window->FrameWidget()->isVisible());
  Message message;
  bool quit = false;
  // The loop is capped at 100 turns so that a missing WM_QUIT fails the test instead of hanging
  // it. The exit code 7 is not set anywhere in this test.
  for (int turn = 0; turn < 100 && !quit; ++turn) {
    if (PeekMessage(message)) {
      quit = message.kind == WM_QUIT;
      DispatchMessage(message);
    }
  }
  ASSERT_TRUE(quit);
  EXPECT_EQ(message.exitCode, 7);
  EXPECT_FALSE(PeekMessage(message));  // nothing waits any more
  // A destroyed window receives nothing.
  SendMouse(mClient, QEvent::MouseButtonPress, {1, 1}, Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(mW->messages.size(), 2u);
}

TEST_F(Messages, CaptureChangesAreReportedToTheWindowLosingIt) {
  RecordingWindow other;
  // Moving the capture to the other window sends WM_CAPTURECHANGED to this window with the new
  // holder. Releasing it then sends the same message to the other window with nullptr.
  SetCapture(*mW->window);
  EXPECT_EQ(GetCapture(), mW->window.get());
  SetCapture(*other.window);
  ReleaseCapture();
  EXPECT_EQ(GetCapture(), nullptr);
  const auto lost = mW->Take(WM_CAPTURECHANGED);
  ASSERT_EQ(lost.size(), 1u);
  EXPECT_EQ(lost[0].captureWindow, other.window.get());
  const auto released = other.Take(WM_CAPTURECHANGED);
  ASSERT_EQ(released.size(), 1u);
  EXPECT_EQ(released[0].captureWindow, nullptr);
  ReleaseCapture();  // nobody holds it: nothing is sent
  EXPECT_EQ(other.Take(WM_CAPTURECHANGED).size(), 1u);
}

TEST_F(Messages, KeyStatesFollowTheKeysAndTellLeftShiftFromRight) {
  SendKey(mClient, QEvent::KeyPress, Qt::Key_Space);
  EXPECT_TRUE(KeyIsDown(VK_SPACE));
  SendKey(mClient, QEvent::KeyRelease, Qt::Key_Space);
  EXPECT_FALSE(KeyIsDown(VK_SPACE));

  // Native key 0xffe2 is right Shift. The generic VK_SHIFT reads as down for either side, while
  // only VK_RSHIFT reads as down for this one.
  SendKey(mClient, QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier, 0xffe2);  // right Shift
  EXPECT_TRUE(KeyIsDown(VK_SHIFT));
  EXPECT_TRUE(KeyIsDown(VK_RSHIFT));
  EXPECT_FALSE(KeyIsDown(VK_LSHIFT));
  SendKey(mClient, QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier, 0xffe2);
  SendKey(mClient, QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier, 0xffe1);  // left Shift
  EXPECT_TRUE(KeyIsDown(VK_LSHIFT));
  SendKey(mClient, QEvent::KeyPress, Qt::Key_Control, Qt::ShiftModifier | Qt::ControlModifier, 0xffe3);
  EXPECT_TRUE(KeyIsDown(VK_CONTROL));
  // A mouse event without modifiers shows that both were let go meanwhile.
  SendMouse(mClient, QEvent::MouseMove, {2, 2}, Qt::NoButton, Qt::NoButton);
  EXPECT_FALSE(KeyIsDown(VK_SHIFT));
  EXPECT_FALSE(KeyIsDown(VK_CONTROL));
}

TEST_F(Messages, CursorPositionIsInScreenCoordinates) {
  SendMouse(mClient, QEvent::MouseMove, {12, 34}, Qt::NoButton, Qt::NoButton);
  const QPoint global = mClient->mapToGlobal(QPoint(12, 34));
  // CursorPos matches the mapToGlobal result, so it is given in screen coordinates and not in
  // client coordinates.
  EXPECT_EQ(CursorPos().x, global.x());
  EXPECT_EQ(CursorPos().y, global.y());
}

TEST_F(Messages, TheSizeAllCursorLastsWhileTheCaptureIsHeld) {
  SendMouse(mClient, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
  SetCapture(*mW->window);
  // The SizeAll cursor survives mouse moves while the capture is held, and ReleaseCapture restores
  // the arrow.
  SetCursor(Cursor::SizeAll);
  SendMouse(mClient, QEvent::MouseMove, {6, 6}, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(mClient->cursor().shape(), Qt::SizeAllCursor);
  ReleaseCapture();
  EXPECT_EQ(mClient->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(Messages, FullScreenStateFollowsTheRequests) {
  mW->window->SetFullscreen(true);
  ProcessPendingEvents();
  EXPECT_TRUE(mW->window->IsFullscreen());
  const QSize screen = mW->window->FrameWidget()->screen()->size();
  // Take leaves the record intact, so calling it a second time returns the same WM_SIZE list whose
  // last entry is read.
  ASSERT_FALSE(mW->Take(WM_SIZE).empty());
  EXPECT_EQ(mW->Take(WM_SIZE).back().width, screen.width());
  mW->window->SetFullscreen(false);
  ProcessPendingEvents();
  EXPECT_FALSE(mW->window->IsFullscreen());
  EXPECT_EQ(mW->Take(WM_SIZE).back().width, mW->window->ClientSize().width);
  EXPECT_LT(mW->window->ClientSize().width, screen.width());
}

TEST_F(Messages, TheOffscreenPlatformHasNoWindowedGl) {
  // On the offscreen platform no surface is made, tooOld stays false and detail holds a reason for
  // the failure.
  const GlSurfaceCreation gl = mW->window->CreateGlSurface();
  EXPECT_EQ(gl.surface, nullptr);
  EXPECT_FALSE(gl.tooOld);
  EXPECT_FALSE(gl.detail.empty());
}

TEST_F(Messages, LosingActivationReportsInactiveReleasesTheCaptureAndForgetsKeys) {
  SendKey(mClient, QEvent::KeyPress, Qt::Key_Space);
  SetCapture(*mW->window);
  // The record is cleared after the key press and the capture, so only the effects of losing
  // activation are counted.
  mW->messages.clear();
  RecordingWindow other;
  other.window->Show();
  ProcessPendingEvents();
  // Showing another window takes the activation away from this one. This window then gets
  // WA_INACTIVE, loses its capture and forgets the held Space key.
  ASSERT_FALSE(mW->window->FrameWidget()->isActiveWindow());
  const auto activations = mW->Take(WM_ACTIVATE);
  ASSERT_FALSE(activations.empty());
  EXPECT_EQ(activations.back().activation, WA_INACTIVE);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(mW->Take(WM_CAPTURECHANGED).size(), 1u);
  EXPECT_FALSE(KeyIsDown(VK_SPACE));
  ASSERT_FALSE(other.Take(WM_ACTIVATE).empty());
  EXPECT_EQ(other.Take(WM_ACTIVATE).back().activation, WA_ACTIVE);
}

TEST(MessagesWindowLifetime, AHandlerMayReleaseItsOwnWindow) {
  std::unique_ptr<Window> window;
  WindowDesc desc;
  desc.className = L"testWindow";
  desc.menu = LoadMenu({MenuPopup(L"File", {MenuCommand(L"Exit", 40014)})});
  // The handler resets the unique_ptr that owns its own window while the window is still
  // dispatching that message. The client widget is gone, at the latest, once pending events have
  // run.
  desc.handler = [&window](const Message& m) -> MessageResult {
    if (m.kind == WM_KEYDOWN || m.kind == WM_COMMAND) window.reset();
    return 0;
  };
  window = Window::Create(std::move(desc));
  ASSERT_TRUE(window);
  window->Show();
  ProcessPendingEvents();
  QPointer<QWidget> client = window->ClientWidget();
  SendKey(client, QEvent::KeyPress, Qt::Key_X);
  EXPECT_EQ(window, nullptr);
  ProcessPendingEvents();
  EXPECT_TRUE(client.isNull());

  // The same from a menu command.
  desc = WindowDesc{};
  desc.className = L"testWindow";
  desc.menu = LoadMenu({MenuPopup(L"File", {MenuCommand(L"Exit", 40014)})});
  desc.handler = [&window](const Message& m) -> MessageResult {
    if (m.kind == WM_COMMAND) window.reset();
    return 0;
  };
  window = Window::Create(std::move(desc));
  // Triggering the only File item sends WM_COMMAND, whose handler drops the window while the Qt
  // action is still being triggered.
  window->QtMenuBar()->actions()[0]->menu()->actions()[0]->trigger();
  EXPECT_EQ(window, nullptr);
  // Running events afterwards lets whatever cleanup was deferred past the handler finish without
  // the window.
  ProcessPendingEvents();
}

TEST(MessagesLoop, PostedQuitIsTakenWithoutBlockingAndNothingElseWaits) {
  Message message;
  // Messages left over from earlier tests are drained first, so the quit message is the only thing
  // queued.
  while (PeekMessage(message)) {
  }
  // The posted quit message is taken at once with its exit code, and PeekMessage then returns
  // false instead of waiting.
  PostQuitMessage(3);
  ASSERT_TRUE(PeekMessage(message));
  EXPECT_EQ(message.kind, WM_QUIT);
  EXPECT_EQ(message.exitCode, 3);
  EXPECT_FALSE(PeekMessage(message));
}

TEST(MessagesSession, RunsOnTheOffscreenPlatform) {
  // The suite runs on the Qt offscreen platform, which is also why the GL test above expects no
  // windowed surface.
  EXPECT_TRUE(UiAvailable());
  EXPECT_TRUE(OffscreenPlatform());
}

}  // namespace
