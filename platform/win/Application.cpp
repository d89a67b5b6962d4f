/*
 * Owns the QApplication of the session and the set of registered window class names kept in the
 * shared UI state. A QApplication is made only when no Qt application exists yet; otherwise mApp
 * stays empty and this object sets nothing up.
 */
#include "platform/win/Application.h"

#include <QApplication>
#include <set>
#include <string>

#include "platform/win/UiProbe.h"
#include "platform/win/UiState.h"

namespace win {

// argc is kept in a member because QApplication holds on to the argc it is given for its whole
// life.
Application::Application(int argc, char** argv) : mArgc(argc) {
  if (!QApplication::instance()) {
    mApp = std::make_unique<QApplication>(mArgc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    StartLayoutProbe(mApp.get());
  }
}

Application::~Application() {
  // Registrations and retired objects go first, while the QApplication still exists; it is deleted
  // last.
  detail::State().registeredClasses.clear();
  detail::DeleteRetired();
  mApp.reset();
}

// True for any QApplication instance, also one this code did not create; false for a plain
// QCoreApplication.
bool UiAvailable() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

bool OffscreenPlatform() { return UiAvailable() && QGuiApplication::platformName() == QLatin1String("offscreen"); }

bool RegisterWindowClass(std::wstring_view className) {
  if (!UiAvailable() || className.empty()) return false;
  // The names form a set, so registering a name twice keeps one entry and still returns true.
  detail::State().registeredClasses.insert(std::wstring(className));
  return true;
}

bool WindowClassRegistered(std::wstring_view className) {
  return detail::State().registeredClasses.count(std::wstring(className)) != 0;
}

}  // namespace win
