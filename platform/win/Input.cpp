/*
 * Keeps mouse capture, the key table and the cursor in the shared state returned by
 * detail::State(). When capture changes, the losing window has its cursor reset to the arrow and
 * then gets WM_CAPTURECHANGED.
 */
#include "platform/win/Input.h"

#include <QCursor>

#include "platform/win/UiState.h"

namespace win {

void SetCapture(Window& window) {
  auto& state = detail::State();
  Window* previous = state.capture;
  // The new holder is stored before the message is sent, so GetCapture in the handler already
  // returns it.
  state.capture = &window;
  // Capturing the same window again sends nothing.
  if (previous && previous != &window) {
    previous->SetClientCursor(Cursor::Arrow);
    Message message;
    message.kind = WM_CAPTURECHANGED;
    message.window = previous;
    message.captureWindow = &window;
    previous->Send(message);
  }
}

void ReleaseCapture() {
  auto& state = detail::State();
  Window* previous = state.capture;
  if (!previous) return;
  state.capture = nullptr;
  previous->SetClientCursor(Cursor::Arrow);
  Message message;
  message.kind = WM_CAPTURECHANGED;
  message.window = previous;
  previous->Send(message);
}

Window* GetCapture() { return detail::State().capture; }

bool KeyIsDown(std::uint32_t virtualKey) {
  const auto& keys = detail::State().keyDown;
  switch (virtualKey) {
    // NoteKey records only the sided codes, so the generic Shift and Control codes combine both
    // sides.
    case VK_SHIFT: return keys[VK_LSHIFT] || keys[VK_RSHIFT];
    case VK_CONTROL: return keys[VK_LCONTROL] || keys[VK_RCONTROL];
    // Codes beyond the table read as up instead of indexing past its end.
    default: return virtualKey < keys.size() && keys[virtualKey];
  }
}

Point CursorPos() {
  const auto& state = detail::State();
  if (state.haveCursorPos) return Point{state.cursorX, state.cursorY};
  const QPoint pos = QCursor::pos();
  return Point{pos.x(), pos.y()};
}

void SetCursor(Cursor cursor) {
  auto& state = detail::State();
  // Without capture, the window last under the mouse takes the cursor; if there is none, nothing
  // changes.
  Window* target = state.capture ? state.capture : state.lastMouseWindow;
  if (target) target->SetClientCursor(cursor);
}

}  // namespace win
