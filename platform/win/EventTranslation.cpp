// Qt events of a window's frame and client area become its messages.
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "platform/win/Input.h"
#include "platform/win/KeyCodes.h"
#include "platform/win/UiState.h"
#include "platform/win/WindowImpl.h"

namespace win {

namespace {

// Mouse buttons and Shift and Control become MK_ flags; Alt has no flag here.
std::uint32_t KeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  std::uint32_t flags = 0;
  if (buttons & Qt::LeftButton) flags |= MK_LBUTTON;
  if (buttons & Qt::RightButton) flags |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) flags |= MK_MBUTTON;
  if (buttons & Qt::XButton1) flags |= MK_XBUTTON1;
  if (buttons & Qt::XButton2) flags |= MK_XBUTTON2;
  if (modifiers & Qt::ShiftModifier) flags |= MK_SHIFT;
  if (modifiers & Qt::ControlModifier) flags |= MK_CONTROL;
  return flags;
}

MessageKind ButtonMessage(Qt::MouseButton button, bool down) {
  switch (button) {
    case Qt::LeftButton: return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case Qt::RightButton: return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case Qt::MiddleButton: return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    // The X buttons and any other buttons give WM_NULL, and such presses send no message.
    default: return WM_NULL;
  }
}

// The global position is truncated to whole pixels and kept in the shared state.
void NoteCursor(const QPointF& global) {
  auto& state = detail::State();
  state.haveCursorPos = true;
  state.cursorX = static_cast<int>(global.x());
  state.cursorY = static_cast<int>(global.y());
}

}  // namespace

// Builds WM_SIZE from the frame's state and the client area's size; a minimized frame sets no
// width or height. Because it compares against the last values sent, both a client resize and a
// frame state change can call it without sending the same size twice.
void Window::Impl::EmitSize() {
  QMainWindow* const mainFrame = frame.data();
  QWidget* const area = client.data();
  if (!mainFrame || !area) return;
  Message message;
  message.kind = WM_SIZE;
  message.window = self;
  if (mainFrame->isMinimized()) {
    message.sizeType = SIZE_MINIMIZED;
  } else {
    message.sizeType = mainFrame->isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED;
    message.width = area->width();
    message.height = area->height();
  }
  if (haveLastSize && lastSizeType == message.sizeType && lastWidth == message.width &&
      lastHeight == message.height) {
    return;
  }
  haveLastSize = true;
  lastSizeType = message.sizeType;
  lastWidth = message.width;
  lastHeight = message.height;
  self->Send(message);
}

bool Window::Impl::Translate(QObject* source, QEvent* event) {
  // After destruction a Close event is swallowed so the frame cannot close on its own; other
  // events go on to Qt.
  if (destroyed) {
    if (event->type() == QEvent::Close) {
      event->ignore();
      return true;
    }
    return false;
  }
  auto& state = detail::State();
  QMainWindow* const mainFrame = frame.data();
  // Events of the GL window count as events of the client area.
  const bool fromClient = source == client.data() || source == glWindow.data();
  const bool fromFrame = mainFrame && source == mainFrame;

  // Runs once, after the window is shown. The margins stay zero until the window system reports
  // the frame: an 800x600 desc with margins of 16x39 becomes 784x561.
  if (fromFrame && !outerSizeFitted && shown &&
      (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
    // The stored size is the outer size: once the frame margins are known, take them off.
    const QSize margins = mainFrame->frameGeometry().size() - mainFrame->geometry().size();
    if (margins.width() > 0 || margins.height() > 0) {
      outerSizeFitted = true;
      mainFrame->resize(std::max(1, desc.width - margins.width()), std::max(1, desc.height - margins.height()));
    }
  }

  switch (event->type()) {
    case QEvent::Close:
      if (!fromFrame) return false;
      // Ignored so the frame stays open; the program decides what WM_CLOSE does.
      event->ignore();
      {
        Message message;
        message.kind = WM_CLOSE;
        message.window = self;
        self->Send(message);
      }
      return true;
    case QEvent::Move:
      if (!fromFrame) return false;
      {
        Message message;
        message.kind = WM_MOVE;
        message.window = self;
        QWidget* const area = client.data();
        // The position sent is the client area's origin in screen coordinates, or the frame
        // position when there is no client area.
        const QPoint origin = area ? area->mapToGlobal(QPoint(0, 0)) : mainFrame->pos();
        message.x = origin.x();
        message.y = origin.y();
        self->Send(message);
      }
      // Returning false lets Qt go on handling the event.
      return false;
    case QEvent::Resize:
      // Only the client area's resize counts; the frame's own resize does not send WM_SIZE.
      if (source == client.data()) EmitSize();
      return false;
    case QEvent::WindowStateChange:
      if (fromFrame) EmitSize();
      return false;
    case QEvent::ActivationChange:
      if (!fromFrame) return false;
      {
        const bool active = mainFrame->isActiveWindow();
        // On losing activation, all keys are marked up and this window's capture is released, so
        // no key or button stays held.
        if (!active) {
          state.keyDown.fill(false);
          if (state.capture == self) ReleaseCapture();
        }
        Message message;
        message.kind = WM_ACTIVATE;
        message.window = self;
        message.activation = active ? WA_ACTIVE : WA_INACTIVE;
        self->Send(message);
      }
      return false;
    case QEvent::Paint:
    case QEvent::Expose:
      // Paint and Expose both become WM_PAINT, so one change can send it twice.
      if (fromClient) {
        Message message;
        message.kind = WM_PAINT;
        message.window = self;
        self->Send(message);
      }
      return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
      if (!fromClient) return false;
      // A press gives the view the keys at once, so that the keys sent after it go to the
      // window even when the window system's focus change comes later.
      if (event->type() == QEvent::MouseButtonPress) GiveKeysToView();
      auto* mouse = static_cast<QMouseEvent*>(event);
      NoteCursor(mouse->globalPosition());
      detail::NoteModifiers(mouse->modifiers());
      state.lastMouseWindow = self;
      Message message;
      message.window = self;
      message.keyFlags = KeyFlags(mouse->buttons(), mouse->modifiers());
      // floor rounds fractional positions downwards, so -0.5 gives -1 rather than 0.
      message.x = static_cast<int>(std::floor(mouse->position().x()));
      message.y = static_cast<int>(std::floor(mouse->position().y()));
      if (event->type() == QEvent::MouseMove) {
        message.kind = WM_MOUSEMOVE;
        // Without the capture, every move sets the cursor back to the arrow.
        if (state.capture != self && cursor != Cursor::Arrow) {
          cursor = Cursor::Arrow;
          ApplyCursor();
        }
      } else {
        message.kind = ButtonMessage(mouse->button(), event->type() != QEvent::MouseButtonRelease);
      }
      if (message.kind != WM_NULL) self->Send(message);
      // Mouse events of the client area are used up here and do not reach Qt.
      return true;
    }
    case QEvent::Wheel: {
      if (!fromClient) return false;
      auto* wheel = static_cast<QWheelEvent*>(event);
      NoteCursor(wheel->globalPosition());
      detail::NoteModifiers(wheel->modifiers());
      const int delta = wheel->angleDelta().y();
      // Events with only a horizontal delta are used up without a message.
      if (delta == 0) return true;
      Message message;
      message.kind = WM_MOUSEWHEEL;
      message.window = self;
      message.keyFlags = KeyFlags(wheel->buttons(), wheel->modifiers());
      message.wheelDelta = delta;
      // Unlike the button messages, the wheel message carries screen coordinates.
      message.x = static_cast<int>(wheel->globalPosition().x());
      message.y = static_cast<int>(wheel->globalPosition().y());
      self->Send(message);
      return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      // Keys count from both the frame and the client area.
      if (!fromClient && !fromFrame) return false;
      auto* key = static_cast<QKeyEvent*>(event);
      const bool down = event->type() == QEvent::KeyPress;
      detail::NoteKey(*key, down);
      // A release only updates the key state.
      if (!down) return true;
      // Alt without Control sends the typed character as WM_MENUCHAR instead of a key message; an
      // Alt key without text sends nothing.
      const bool alt = (key->modifiers() & Qt::AltModifier) && !(key->modifiers() & Qt::ControlModifier);
      if (alt) {
        if (key->text().isEmpty()) return true;
        Message message;
        message.kind = WM_MENUCHAR;
        message.window = self;
        message.character = key->text().toUcs4().value(0);
        self->Send(message);
        return true;
      }
      const std::uint32_t virtualKey = detail::VirtualKeyOf(*key);
      // Keys without a virtual key are used up without a message.
      if (virtualKey == 0) return true;
      Message message;
      message.kind = WM_KEYDOWN;
      message.window = self;
      message.virtualKey = virtualKey;
      self->Send(message);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace win
