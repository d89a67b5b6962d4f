#pragma once
// Start-up, the message loop and the end of Pentaro.
#include <string>

#include "legacy/Pentaro.h"

namespace pentaro {

// A device creation that finds the driver too old, as DXGI reports an unsupported feature.
inline constexpr HResult DxgiErrorUnsupported = static_cast<HResult>(0x887A0004u);

// Registers "MainWindowClass"; 0 or E_Fail (no window session).
HResult RegisterMainWindowClass();
// The class, the start directory, "config.cfg", the captions, then the main window
// (its WM_CREATE builds the menus), shown. 0 or E_Fail.
HResult InitWindow(Pentaro& program);
// The device on the window (the GL device, then Mesa's software renderer), the
// views, states, effect and input layout, the font, then the first open. The
// failing code, after its message boxes; when no device can be made, the code
// of the reference-driver attempt.
HResult InitDeviceAndEffect(Pentaro& program);
// Draws a frame whenever no message waits, until WM_QUIT; its exit code.
int RunMessageLoop(Pentaro& program);
// Font and GPU objects released.
void ReleaseDevice(Pentaro& program);

// The program entry: the whole command line is the first file to open. Always 0.
int wWinMain(Pentaro& program, const std::wstring& commandLine);

// The error box of the last system error, shown with the window layer.
void ShowLastErrorBox(const std::wstring& what, bool exitProcess);

}  // namespace pentaro
