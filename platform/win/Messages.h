#pragma once
// Window messages as the handlers receive them: one record per message, with
// the fields of its kind filled in. Kinds and flag values are those of Win32.
#include <cstdint>
#include <functional>

namespace win {

class Window;

enum MessageKind : std::uint32_t {
  WM_NULL = 0x0000,
  WM_CREATE = 0x0001,
  WM_DESTROY = 0x0002,
  WM_MOVE = 0x0003,
  WM_SIZE = 0x0005,
  WM_ACTIVATE = 0x0006,
  WM_PAINT = 0x000F,
  WM_CLOSE = 0x0010,
  WM_QUIT = 0x0012,
  WM_GETMINMAXINFO = 0x0024,
  WM_KEYDOWN = 0x0100,
  WM_COMMAND = 0x0111,
  WM_MENUCHAR = 0x0120,
  WM_MOUSEMOVE = 0x0200,
  WM_LBUTTONDOWN = 0x0201,
  WM_LBUTTONUP = 0x0202,
  WM_RBUTTONDOWN = 0x0204,
  WM_RBUTTONUP = 0x0205,
  WM_MBUTTONDOWN = 0x0207,
  WM_MBUTTONUP = 0x0208,
  WM_MOUSEWHEEL = 0x020A,
  WM_CAPTURECHANGED = 0x0215,
  WM_ENTERSIZEMOVE = 0x0231,
  WM_EXITSIZEMOVE = 0x0232,
};

// Button and key flags of mouse and wheel messages.
inline constexpr std::uint32_t MK_LBUTTON = 0x0001;
inline constexpr std::uint32_t MK_RBUTTON = 0x0002;
inline constexpr std::uint32_t MK_SHIFT = 0x0004;
inline constexpr std::uint32_t MK_CONTROL = 0x0008;
inline constexpr std::uint32_t MK_MBUTTON = 0x0010;
inline constexpr std::uint32_t MK_XBUTTON1 = 0x0020;
inline constexpr std::uint32_t MK_XBUTTON2 = 0x0040;

// Virtual-key codes; letters and digits are their upper-case ASCII codes.
inline constexpr std::uint32_t VK_BACK = 0x08;
inline constexpr std::uint32_t VK_TAB = 0x09;
inline constexpr std::uint32_t VK_RETURN = 0x0D;
inline constexpr std::uint32_t VK_SHIFT = 0x10;
inline constexpr std::uint32_t VK_CONTROL = 0x11;
inline constexpr std::uint32_t VK_ESCAPE = 0x1B;
inline constexpr std::uint32_t VK_SPACE = 0x20;
inline constexpr std::uint32_t VK_PRIOR = 0x21;
inline constexpr std::uint32_t VK_NEXT = 0x22;
inline constexpr std::uint32_t VK_END = 0x23;
inline constexpr std::uint32_t VK_HOME = 0x24;
inline constexpr std::uint32_t VK_LEFT = 0x25;
inline constexpr std::uint32_t VK_UP = 0x26;
inline constexpr std::uint32_t VK_RIGHT = 0x27;
inline constexpr std::uint32_t VK_DOWN = 0x28;
inline constexpr std::uint32_t VK_INSERT = 0x2D;
inline constexpr std::uint32_t VK_DELETE = 0x2E;
inline constexpr std::uint32_t VK_F1 = 0x70;
inline constexpr std::uint32_t VK_LSHIFT = 0xA0;
inline constexpr std::uint32_t VK_RSHIFT = 0xA1;
inline constexpr std::uint32_t VK_LCONTROL = 0xA2;
inline constexpr std::uint32_t VK_RCONTROL = 0xA3;

inline constexpr int WHEEL_DELTA = 120;

// WM_SIZE kinds.
inline constexpr std::uint32_t SIZE_RESTORED = 0;
inline constexpr std::uint32_t SIZE_MINIMIZED = 1;
inline constexpr std::uint32_t SIZE_MAXIMIZED = 2;

// WM_ACTIVATE states.
inline constexpr std::uint32_t WA_INACTIVE = 0;
inline constexpr std::uint32_t WA_ACTIVE = 1;

// WM_MENUCHAR: a handler's result with this in the high word closes the menu quietly.
inline constexpr std::uint32_t MNC_CLOSE = 1;

// Message-box results.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

struct MinMaxInfo {
  int minTrackWidth = 0;  // smallest outer size the user may size the window to
  int minTrackHeight = 0;
};

struct Message {
  MessageKind kind = WM_NULL;
  Window* window = nullptr;          // receiver; null for WM_QUIT
  std::uint32_t keyFlags = 0;        // MK_ flags: mouse and wheel messages
  int x = 0, y = 0;                  // mouse: client coordinates; wheel: screen coordinates;
                                     // WM_MOVE: client origin in screen coordinates
  int wheelDelta = 0;                // WM_MOUSEWHEEL: signed, WHEEL_DELTA per notch, positive away from the user
  std::uint32_t virtualKey = 0;      // WM_KEYDOWN
  char32_t character = 0;            // WM_MENUCHAR
  std::uint32_t command = 0;         // WM_COMMAND: 32-bit command number
  std::uint32_t sizeType = 0;        // WM_SIZE: SIZE_
  int width = 0, height = 0;         // WM_SIZE: client size
  std::uint32_t activation = 0;      // WM_ACTIVATE: WA_
  Window* captureWindow = nullptr;   // WM_CAPTURECHANGED: the window gaining the capture, or null
  MinMaxInfo* minMaxInfo = nullptr;  // WM_GETMINMAXINFO: to be filled in by the handler
  int exitCode = 0;                  // WM_QUIT
};

using MessageResult = std::intptr_t;
using MessageHandler = std::function<MessageResult(const Message&)>;

// What a handler returns for messages it leaves alone: WM_CLOSE destroys the window.
MessageResult DefaultHandling(const Message& message);

}  // namespace win
