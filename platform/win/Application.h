#pragma once
// The user-interface session: one per program, created before any window and
// destroyed after every window, dialog and GL surface.
#include <memory>
#include <string_view>

class QApplication;

namespace win {

class Application {
 public:
  Application(int argc, char** argv);
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;
  ~Application();

 private:
  int mArgc;
  std::unique_ptr<QApplication> mApp;
};

// True while an Application exists.
bool UiAvailable();
// True on Qt's offscreen platform (tests): no display, no windowed GL.
bool OffscreenPlatform();

// A window class must be registered before windows of it are made; false without a session.
bool RegisterWindowClass(std::wstring_view className);
bool WindowClassRegistered(std::wstring_view className);

}  // namespace win
