#pragma once
// The running program: the state record with the main window, its menu bar until
// it is attached, the unused screen font and the window's view for the reader.
#include <functional>
#include <memory>
#include <string>

#include "legacy/ErrorBox.h"
#include "legacy/ViewerState.h"
#include "platform/gpu/Device.h"
#include "platform/win/Messages.h"

namespace text {
class ScreenFont;
}
namespace win {
class Menu;
class Window;
}  // namespace win

namespace pentaro {

class MainWindowView;

struct Pentaro {
  Pentaro();
  Pentaro(const Pentaro&) = delete;
  Pentaro& operator=(const Pentaro&) = delete;
  ~Pentaro();

  ViewerState state;
  std::unique_ptr<win::Window> window;
  std::unique_ptr<MainWindowView> view;      // state.windowHandle
  std::unique_ptr<win::Menu> menuBar;        // built on WM_CREATE, attached by the entry
  std::unique_ptr<text::ScreenFont> font;    // made at start-up, never drawn with
  std::string iconFile;                      // icon 107, an absolute path
  ShowMessageBox showMessage;                // message boxes without owner, OK only
  // One attempt of the device set-up with a driver type: the GL device on the
  // window, or Mesa's software renderer for the reference driver.
  std::function<gpu::DeviceCreation(Pentaro&, DriverType)> createDevice;
  bool reportingOutOfMemory = false;  // the out-of-memory box is shown
  bool frameOutOfMemory = false;      // the last frame ran out of memory
};

inline constexpr wchar_t MainWindowClass[] = L"MainWindowClass";
inline constexpr char IconFileName[] = "Pentaro107.xpm";
// Where the device-failure advice sends the user.
inline constexpr wchar_t ProductWebAddress[] = L"https://pentaro.example.org/support";

// The box of a command or frame that ran out of memory.
inline constexpr wchar_t OutOfMemoryText[] = L"Not enough memory for that command.";

// Every message of the main window. A message whose handling runs out of memory
// is reported (ReportOutOfMemory) and handled as done.
win::MessageResult ViewerWindowProc(Pentaro& program, const win::Message& message);
// The box OutOfMemoryText with the caption "Error", one at a time.
void ReportOutOfMemory(Pentaro& program);

// Builds the menu bar of the captions into program.menuBar and the state's menu members.
void BuildMenus(Pentaro& program);
// File > New: object items out of the menus, view checks and scene state reset.
void NewScene(Pentaro& program);

}  // namespace pentaro
