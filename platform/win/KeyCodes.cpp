/*
 * Turns Qt key events into virtual-key codes and records each key's up or down state in
 * State().keyDown. NoteKey handles one event. NoteModifiers then aligns the shift and control
 * entries with the event's modifier flags, so a release never seen as a key event is still cleared
 * by the next event that lacks the flag.
 */
#include "platform/win/KeyCodes.h"

#include "platform/win/Messages.h"
#include "platform/win/UiState.h"

namespace win::detail {

namespace {

// X11 keysyms of the right-hand modifier keys.
constexpr quint32 XK_Shift_R = 0xffe2;
// A shift or control whose native key differs from these values is recorded as the left one.
constexpr quint32 XK_Control_R = 0xffe4;

}  // namespace

std::uint32_t VirtualKeyOf(const QKeyEvent& event) {
  const int key = event.key();
  // Letters map to their upper-case ASCII codes; for example, Qt::Key_C gives 'A' + 2, which is
  // 'C'.
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<std::uint32_t>('A' + (key - Qt::Key_A));
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<std::uint32_t>('0' + (key - Qt::Key_0));
  // F-keys map to consecutive codes; for example, F5 gives VK_F1 + 4, which is 0x74.
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + static_cast<std::uint32_t>(key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    // 0 means the key has no code, and NoteKey records nothing for it.
    default: return 0;
  }
}

void NoteKey(const QKeyEvent& event, bool down) {
  // Auto-repeat releases are ignored, so a held key stays down between repeats.
  if (!down && event.isAutoRepeat()) return;
  auto& keys = State().keyDown;
  switch (event.key()) {
    case Qt::Key_Shift:
      // The shift and control keys write only their sided entry and return before NoteModifiers.
      keys[event.nativeVirtualKey() == XK_Shift_R ? VK_RSHIFT : VK_LSHIFT] = down;
      return;
    case Qt::Key_Control:
      keys[event.nativeVirtualKey() == XK_Control_R ? VK_RCONTROL : VK_LCONTROL] = down;
      return;
    default:
      break;
  }
  // The bound check keeps codes past the table from being written.
  if (const std::uint32_t vk = VirtualKeyOf(event); vk != 0 && vk < keys.size()) keys[vk] = down;
  NoteModifiers(event.modifiers());
}

void NoteModifiers(Qt::KeyboardModifiers modifiers) {
  auto& keys = State().keyDown;
  // With no shift flag, both sides are up. With the flag but neither side recorded, the left side
  // is assumed.
  if (!(modifiers & Qt::ShiftModifier)) {
    keys[VK_LSHIFT] = keys[VK_RSHIFT] = false;
  } else if (!keys[VK_LSHIFT] && !keys[VK_RSHIFT]) {
    keys[VK_LSHIFT] = true;
  }
  if (!(modifiers & Qt::ControlModifier)) {
    keys[VK_LCONTROL] = keys[VK_RCONTROL] = false;
  } else if (!keys[VK_LCONTROL] && !keys[VK_RCONTROL]) {
    keys[VK_LCONTROL] = true;
  }
}

}  // namespace win::detail
