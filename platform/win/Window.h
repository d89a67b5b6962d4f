#pragma once
// A top-level window: caption, outer rectangle, client area, optional menu bar
// and a message handler that receives the window's messages. The client area
// is what lies below the menu bar; mouse coordinates are relative to it.
#include <memory>
#include <string>
#include <string_view>

#include "platform/win/Menu.h"
#include "platform/win/Messages.h"

class QMenuBar;
class QWidget;

namespace gpu {
class Surface;
}

namespace win {

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

struct Size {
  int width = 0, height = 0;
};

enum class Cursor { Arrow, SizeAll };

struct WindowDesc {
  std::wstring className;  // must be registered (RegisterWindowClass)
  std::wstring caption;
  int x = 0, y = 0;                // outer top-left, screen coordinates
  int width = 640, height = 480;   // outer size
  std::unique_ptr<Menu> menu;      // optional menu bar
  std::string iconFile;            // image file; empty: the standard application icon
  MessageHandler handler;
};

struct GlSurfaceCreation {
  std::unique_ptr<gpu::Surface> surface;
  bool tooOld = false;  // a context was made, but not OpenGL 3.3 core
  std::string detail;   // why it failed
};

class Window {
 public:
  // Sends WM_GETMINMAXINFO and WM_CREATE before it returns; null when the class is not
  // registered or no session exists. The window is hidden until Show.
  static std::unique_ptr<Window> Create(WindowDesc desc);
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  // Releases the window without sending WM_DESTROY.
  ~Window();

  void Show();
  void SetTitle(std::wstring_view title);
  std::wstring Title() const;
  // Outer rectangle in screen coordinates.
  Rect OuterRect() const;
  Size ClientSize() const;

  // Sends WM_DESTROY and hides the window; afterwards it receives nothing.
  void Destroy();
  bool IsDestroyed() const;

  // Sends a message to the handler at once; the handler's result (0 after Destroy).
  MessageResult Send(const Message& message);

  Menu* GetMenu() const;
  // Attaches a menu bar (null: none) and returns the previous one.
  std::unique_ptr<Menu> SetMenu(std::unique_ptr<Menu> menu);
  // Repaints the menu bar; its items follow every change of the menu as it is made.
  void DrawMenuBar();

  bool IsFullscreen() const;
  void SetFullscreen(bool fullscreen);

  void SetClientCursor(Cursor cursor);

  // An OpenGL 3.3 core context on a native child window that fills the client area
  // (swap interval 0). Fails on the offscreen platform.
  GlSurfaceCreation CreateGlSurface();

  // The Qt objects, for tests and for dialogs owned by the window.
  QWidget* FrameWidget() const;
  QWidget* ClientWidget() const;
  QMenuBar* QtMenuBar() const;  // null without a menu

  class Impl;

 private:
  explicit Window(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> mImpl;
};

}  // namespace win
