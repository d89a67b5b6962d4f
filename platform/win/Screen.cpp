/*
 * Reads the primary screen's available area from Qt; with no primary screen the size stays zero by
 * zero.
 */
#include "platform/win/Screen.h"

#include <QGuiApplication>
#include <QScreen>

namespace win {

Size AvailableScreenSize() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return {};
  const QRect area = screen->availableGeometry();
  return {area.width(), area.height()};
}

}  // namespace win
