/*
 * Registers a global gtest environment that, before any test runs, selects Qt's offscreen
 * platform, creates the Application and registers the "testWindow" class. After all tests it
 * drains pending events and destroys the application. RecordingWindow creates a window of that
 * class whose handler appends each message, calls onMessage, posts quit code 7 on WM_DESTROY, and
 * returns default handling or 0.
 */
#include "UiTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/win/Application.h"
#include "platform/win/MessageLoop.h"

namespace win::test {

namespace {

class UiEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Static storage, because Qt requires argc and argv to stay valid for the application's
    // lifetime.
    static char name[] = "win_unit_tests";
    static char* argv[] = {name, nullptr};
    mApp = std::make_unique<Application>(1, argv);
    ASSERT_TRUE(RegisterWindowClass(L"testWindow"));
  }
  void TearDown() override {
    // Events still queued are handled while the application exists, before it is destroyed.
    ProcessPendingEvents();
    mApp.reset();
  }

 private:
  std::unique_ptr<Application> mApp;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new UiEnvironment);

}  // namespace

RecordingWindow::RecordingWindow(std::unique_ptr<Menu> menu, int width, int height) {
  WindowDesc desc;
  desc.className = L"testWindow";
  desc.caption = L"Test window";
  desc.x = 10;
  desc.y = 20;
  desc.width = width;
  desc.height = height;
  desc.menu = std::move(menu);
  desc.handler = [this](const Message& message) -> MessageResult {
    messages.push_back(message);
    if (onMessage) onMessage(message);
    if (message.kind == WM_DESTROY) PostQuitMessage(7);
    return useDefaultHandling ? DefaultHandling(message) : 0;
  };
  window = Window::Create(std::move(desc));
}

std::vector<Message> RecordingWindow::Take(MessageKind kind) const {
  std::vector<Message> result;
  for (const Message& m : messages) {
    if (m.kind == kind) result.push_back(m);
  }
  return result;
}

std::vector<MessageKind> RecordingWindow::Kinds() const {
  std::vector<MessageKind> result;
  for (const Message& m : messages) result.push_back(m.kind);
  return result;
}

}  // namespace win::test
