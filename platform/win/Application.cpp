#include "platform/win/Application.h"

#include <QApplication>
#include <set>
#include <string>

#include "platform/win/UiProbe.h"
#include "platform/win/UiState.h"

namespace win {

Application::Application(int argc, char** argv) : argc_(argc) {
  if (!QApplication::instance()) {
    app_ = std::make_unique<QApplication>(argc_, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    StartLayoutProbe(app_.get());
  }
}

Application::~Application() {
  detail::State().registeredClasses.clear();
  detail::DeleteRetired();
  app_.reset();
}

bool UiAvailable() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

bool OffscreenPlatform() { return UiAvailable() && QGuiApplication::platformName() == QLatin1String("offscreen"); }

bool RegisterWindowClass(std::wstring_view className) {
  if (!UiAvailable() || className.empty()) return false;
  detail::State().registeredClasses.insert(std::wstring(className));
  return true;
}

bool WindowClassRegistered(std::wstring_view className) {
  return detail::State().registeredClasses.count(std::wstring(className)) != 0;
}

}  // namespace win
