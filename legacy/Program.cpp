/*
 * Runs the program from start to end: wWinMain registers the class, reads the config and creates
 * the window, attaches the menu bar, then makes the device, renderer, font and first project. It
 * then draws frames between messages and finally releases the GPU objects before rewriting the
 * config. The device comes through the replaceable createDevice, tried with the hardware and then
 * the reference driver. Failures are shown through showMessage, which can also be replaced.
 */
#include "legacy/Program.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <new>
#include <system_error>

#include "legacy/ConfigFile.h"
#include "legacy/DeviceObjects.h"
#include "legacy/MainWindowView.h"
#include "legacy/MenuTexts.h"
#include "legacy/ProjectReader.h"
#include "legacy/Renderer.h"
#include "platform/text/ScreenFont.h"
#include "platform/win/Application.h"
#include "platform/win/Dialogs.h"
#include "platform/win/Menu.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"
#include "platform/win/WindowDevice.h"

namespace pentaro {
namespace {

void ShowPlainBox(const std::wstring& text, const std::wstring& caption) { win::MessageBox(nullptr, text, caption); }

std::wstring DeviceAdvice(std::uint32_t language) {
  // The advice points to the support address from Pentaro.h, in Spanish for language 1 and in
  // English otherwise.
  const std::wstring address = ProductWebAddress;
  if (language == 1) {
    return L"Error en D3D10CreateDeviceAndSwapChain, posiblemente necesites intalar/actualizar DirectX 10, mira "
           L"sugerencias en " +
           address;
  }
  return L"Error in D3D10CreateDeviceAndSwapChain, may need to install/ update DirectX 10, see " + address +
         L" comments";
}

gpu::DeviceCreation CreateWindowDevice(Pentaro& program, DriverType type) {
  // The reference attempt asks Mesa for its software rasterizer.
  if (type == DriverType::Reference) ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  return win::CreateWindowDevice(*program.window);
}

// The code of a failed attempt, as the device creation reports it.
HResult CreationCode(gpu::CreateStatus status) {
  // Only a too-old driver maps to the DXGI unsupported code; every other failure becomes E_Fail.
  return status == gpu::CreateStatus::TooOld ? DxgiErrorUnsupported : E_Fail;
}

// The device of the first attempt that succeeds, else the last attempt's code.
HResult CreateDevice(Pentaro& program, std::unique_ptr<gpu::Device>& device) {
  ViewerState& state = program.state;
  HResult code = E_Fail;
  for (const DriverType type : {DriverType::Hardware, DriverType::Reference}) {
    // driverType records the attempt in progress, so after success it names the driver that
    // worked.
    state.driverType = type;
    gpu::DeviceCreation created = program.createDevice(program, type);
    // Success needs both the Created status and a non-null device.
    if (created.status == gpu::CreateStatus::Created && created.device) {
      device = std::move(created.device);
      return 0;
    }
    if (!created.detail.empty()) std::cerr << "GPU device: " << created.detail << '\n';
    code = CreationCode(created.status);
  }
  // Returned only when both attempts fail, so this is the reference attempt's code.
  return code;
}

}  // namespace

Pentaro::Pentaro() : showMessage(&ShowPlainBox), createDevice(&CreateWindowDevice) {}
Pentaro::~Pentaro() {
  // The GPU objects go first, then the progress bar that borrows the view's popup window, then the
  // view and the window it wraps.
  ReleaseDevice(*this);
  state.progressBar.reset();  // it uses the view's popup window
  state.windowHandle = nullptr;
  view.reset();
  window.reset();
}

void ShowLastErrorBox(const std::wstring& what, bool exitProcess) {
  pentaro::ShowLastErrorBox(what, exitProcess, &ShowPlainBox);
}

HResult RegisterMainWindowClass() { return win::RegisterWindowClass(MainWindowClass) ? gpu::S_Ok : E_Fail; }

HResult InitWindow(Pentaro& program) {
  if (gpu::Failed(RegisterMainWindowClass())) return E_Fail;
  ViewerState& state = program.state;
  std::error_code error;
  // The error_code overload gives an empty start directory instead of throwing when the current
  // path is unavailable.
  state.startDirectory = std::filesystem::current_path(error).string();
  ReadConfigFile(state);
  ApplyConfigSettings(state);
  SetMenuTexts(state);

  const std::filesystem::path icon = std::filesystem::path(state.startDirectory) / IconFileName;
  // The icon path is left empty when the file is absent or cannot be checked.
  program.iconFile = std::filesystem::exists(icon, error) ? icon.string() : std::string();

  win::WindowDesc desc;
  desc.className = MainWindowClass;
  desc.caption = L"Pentaro";
  desc.x = static_cast<int>(state.windowPosX);
  desc.y = static_cast<int>(state.windowPosY);
  desc.width = static_cast<int>(state.windowWidth);
  desc.height = static_cast<int>(state.windowHeight);
  // As the window system does, a new window is kept within what the screen allows: a
  // larger one could exceed the device's largest target and fail the start-up.
  if (const win::Size screen = win::AvailableScreenSize(); screen.width > 0 && screen.height > 0) {
    // For example, a config width of 3000 on a screen offering 1920 becomes 1920; an unknown
    // (zero) screen size leaves the config values.
    desc.width = std::min(desc.width, screen.width);
    desc.height = std::min(desc.height, screen.height);
  }
  desc.iconFile = program.iconFile;
  // The handler captures program by reference, so program must outlive the window; the destructor
  // resets the window last.
  desc.handler = [&program](const win::Message& message) { return ViewerWindowProc(program, message); };
  program.window = win::Window::Create(std::move(desc));
  if (!program.window) return E_Fail;
  program.view = std::make_unique<MainWindowView>(*program.window, state);
  // Other code reaches the window through this view interface held in the state.
  state.windowHandle = program.view.get();
  program.window->Show();
  return 0;
}

HResult InitDeviceAndEffect(Pentaro& program) {
  ViewerState& state = program.state;
  const WindowRect client = program.view->ClientRect();
  // The client size replaces the configured size, while windowRect keeps the outer geometry that
  // RewriteConfigFile saves.
  state.windowWidth = static_cast<std::uint32_t>(client.right - client.left);
  state.windowHeight = static_cast<std::uint32_t>(client.bottom - client.top);
  state.windowRect = program.view->OuterRect();

  std::unique_ptr<gpu::Device> device;
  if (const HResult created = CreateDevice(program, device); gpu::Failed(created)) {
    // Two boxes follow each other: the errno text under the given heading, then the advice in the
    // chosen language.
    pentaro::ShowLastErrorBox(L"Error en D3D10CreateDeviceAndSwapChain", false, program.showMessage);
    if (program.showMessage) program.showMessage(DeviceAdvice(state.language), L"Error");
    return created;
  }
  // InitRenderer takes ownership of the device.
  if (const HResult r = InitRenderer(state, std::move(device), program.showMessage); gpu::Failed(r)) return r;

  text::ScreenFontDesc font;
  font.height = 24;
  font.faceName = L"Times New Roman";
  // The font is made and never drawn with: its result changes nothing.
  gpu::IgnoreResult(text::CreateScreenFont(*state.deviceObjects->device, font, program.font));

  // CreateSceneVertexBuffer is passed in so the reader can build the scene's vertex buffer.
  const HResult opened = OpenProjectFile(state, &CreateSceneVertexBuffer);
  if (gpu::Failed(opened)) {
    if (program.showMessage) program.showMessage(L"Error en la lectura del fichero.", L"Error");
    return opened;
  }
  return 0;
}

int RunMessageLoop(Pentaro& program) {
  win::Message message;
  // PeekMessage does not wait, so a frame is drawn each time the queue is empty.
  while (message.kind != win::WM_QUIT) {
    if (win::PeekMessage(message)) {
      win::DispatchMessage(message);
      continue;
    }
    // A run of frames that run out of memory is reported once.
    try {
      RenderFrame(program.state);
      // A successful frame ends the run of failures, so the next failure is reported again.
      program.frameOutOfMemory = false;
    } catch (const std::bad_alloc&) {
      // Later failures in the same run skip the box, so it does not appear once per frame.
      if (program.frameOutOfMemory) continue;
      program.frameOutOfMemory = true;
      ReportOutOfMemory(program);
    }
  }
  // The exit code carried by the WM_QUIT message.
  return message.exitCode;
}

void ReleaseDevice(Pentaro& program) {
  // The font was made on the device, so it is released before CleanupDevice.
  program.font.reset();
  CleanupDevice(program.state);
}

int wWinMain(Pentaro& program, const std::wstring& commandLine) {
  program.state.commandLine = commandLine;
  if (gpu::Failed(InitWindow(program))) return 0;
  // The menu bar built during WM_CREATE is attached now, and pending events are processed before
  // the device reads the client size.
  program.window->SetMenu(std::move(program.menuBar));
  win::ProcessPendingEvents();
  if (gpu::Failed(InitDeviceAndEffect(program))) {
    // GPU objects made before the failure are released; the entry still returns 0.
    ReleaseDevice(program);
    return 0;
  }
  const int exitCode = RunMessageLoop(program);
  ReleaseDevice(program);
  // The config is written after the device is released, and its result is ignored.
  RewriteConfigFile(program.state);
  return exitCode;
}

}  // namespace pentaro
