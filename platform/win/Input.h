#pragma once
// Mouse capture, key states and the cursor.
#include <cstdint>

#include "platform/win/Window.h"

namespace win {

// The window gets the mouse messages until ReleaseCapture; the previous holder gets
// WM_CAPTURECHANGED.
void SetCapture(Window& window);
// The holder gets WM_CAPTURECHANGED with no window gaining the capture.
void ReleaseCapture();
Window* GetCapture();

// Whether a key is down now, as last reported to any window of the program. Knows
// VK_SHIFT, VK_LSHIFT, VK_RSHIFT, VK_CONTROL, VK_LCONTROL, VK_RCONTROL, VK_SPACE, letters, digits.
bool KeyIsDown(std::uint32_t virtualKey);

struct Point {
  int x = 0, y = 0;
};
// Cursor position in screen coordinates.
Point CursorPos();

// Cursor over the client area of the window holding the capture (else the one last under
// the mouse) until the capture is released or, without capture, until the mouse moves.
void SetCursor(Cursor cursor);

}  // namespace win
