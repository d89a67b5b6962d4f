/*
 * Keeps the window last asked to be active in the shared UI state, so that ActivationReturnTarget
 * can fall back on it before the window system reports the change.
 */
#include "platform/win/Activation.h"

#include <QApplication>
#include <QWidget>

#include "platform/win/Application.h"
#include "platform/win/UiState.h"

namespace win::detail {

void Activate(QWidget* window) {
  if (!window) return;
  // Stored before the request, so a modal window opened straight after already finds it.
  State().activationAskedFor = window;
  // Raising is left out on the offscreen platform; activation is still asked for.
  if (!OffscreenPlatform()) window->raise();
  window->activateWindow();
}

QWidget* ActivationReturnTarget(QWidget* owner) {
  if (owner) return owner;
  if (QWidget* const active = QApplication::activeWindow(); active && active->isVisible()) return active;
  QWidget* const asked = State().activationAskedFor.data();
  return asked && asked->isVisible() ? asked : nullptr;
}

}  // namespace win::detail
