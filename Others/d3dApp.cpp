/*
 * Runs the application frame. Start-up reads the settings, makes the main window with its menu and
 * clear colour, then makes the device, swap chain and views. The message loop dispatches messages
 * or draws frames until WM_QUIT, then writes the window geometry back. MainWindowProc reaches the
 * object only through ActiveApp, which the constructor sets and the destructor clears. OnResize
 * rebuilds target, depth buffer and viewport and needs the device, context and swap chain that
 * UseDevice makes first. Running out of memory in a message, frame or command ends in
 * ReportOutOfMemory, which shows one box at a time.
 */
#include "Others/d3dApp.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <thread>
#include <utility>

#include "Others/MenuCommands.h"
#include "Others/MenuResources.h"
#include "platform/text/Utf8.h"
#include "platform/win/Application.h"
#include "platform/win/Dialogs.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/Screen.h"
#include "platform/win/WindowDevice.h"

D3DApp* ActiveApp = nullptr;

namespace {

constexpr const wchar_t* kMainWindowClass = L"mainWindow";

// Stops the program with the failing expression named, as an assertion does.
void Require(bool holds, const char* expression) {
  if (holds) return;
  std::fprintf(stderr, "Assertion failed: %s\n", expression);
  std::abort();
}

void ShowError(const wchar_t* text) {
  win::MessageBox(nullptr, text, std::nullopt, win::MessageBoxButtons::Ok);
}

// A float channel as a byte: times 255, truncated, low 8 bits.
std::uint32_t ChannelByte(float channel) {
  // 0.5f gives 127.5, truncated to 127 (0x7F); 1.0f gives 255.
  return static_cast<std::uint32_t>(static_cast<int>(channel * 255.0f)) & 0xFFu;
}

}  // namespace

math::float4 BackgroundFromSetting(std::int32_t c) {
  // The channels come from the signed value: the divisions truncate towards zero.
  const auto channel = [](std::int32_t part) { return static_cast<float>(part & 0xFF) / 255.0f; };
  // 0x00FF8000 gives red 0, green 128/255 and blue 1. The value -1 gives red 1, green 0 and blue
  // 0, because both divisions truncate to zero.
  return math::float4{channel(c), channel(c / 256), channel(c / 65536), 1.0f};
}

// Fewer than two arguments give an empty string; {"prog", "a", "b c"} gives "a b c", the same as
// three separate arguments.
std::string JoinCommandLine(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return line;
}

win::MessageResult MainWindowProc(const win::Message& message) {
  // Messages before the constructor or after the destructor get default handling.
  if (ActiveApp == nullptr) return win::DefaultHandling(message);
  try {
    return ActiveApp->HandleMessage(message);
  } catch (const std::bad_alloc&) {
    ActiveApp->ReportOutOfMemory();
    // The message counts as handled, so nothing is thrown into the window system.
    return 0;
  }
}

D3DApp::D3DApp(InstanceHandle instance) : mInstance(instance) { ActiveApp = this; }

D3DApp::~D3DApp() {
  // The device goes first. The menu pointer is cleared before the window that owns the menu is
  // destroyed.
  ReleaseDevice();
  mProgressWindow.reset();
  mMenu = nullptr;
  mMainWindow.reset();
  if (ActiveApp == this) ActiveApp = nullptr;
}

void D3DApp::ReleaseDevice() {
  // Views and buffers first: their GL names go while the device's context is current.
  mRenderTargetView.reset();
  mDepthStencilView.reset();
  mDepthStencilBuffer.reset();
  mSwapChain.reset();
  // Unbinds everything, so the context keeps no pointers to the released objects. The context
  // pointer is nulled before the device that owns it goes.
  if (md3dImmediateContext != nullptr) md3dImmediateContext->ClearState();
  md3dImmediateContext = nullptr;
  md3dDevice.reset();
}

// The && stops at the first failure, so there is no window without settings and no device without
// a window.
bool D3DApp::Initialize() { return LoadSettings() && CreateMainWindow() && InitDevice(); }

bool D3DApp::LoadSettings() {
  if (mSettings.Load()) return true;
  // The file is looked for in the current folder: say which one that was.
  std::error_code error;
  // The error_code overload does not throw; a failure prints "(unknown)".
  const std::filesystem::path folder = std::filesystem::current_path(error);
  const std::string text = std::string("The settings file \"") + AppSettings::FileName +
                           "\" is missing or cannot be read; the program cannot start.\nFolder searched: " +
                           (error ? std::string("(unknown)") : folder.string());
  std::cerr << text << '\n';
  ShowError(text::WidenUtf8(text).c_str());
  return false;
}

// Alpha is left out and byte 3 stays zero. For (1.0, 0.5, 0.0) this gives 0xFF | 0x7F << 8 =
// 0x00007FFF.
std::uint32_t D3DApp::PackedBackgroundColour() const {
  return ChannelByte(mBackgroundColour.x) | ChannelByte(mBackgroundColour.y) << 8 |
         ChannelByte(mBackgroundColour.z) << 16;
}

// Byte 3 of the packed value is zero, so alpha comes out 0xFF. A black background, 0, gives
// 0xFFFFFFFF, which is white text.
void D3DApp::UpdateTextColour() { mTextColour = ~PackedBackgroundColour(); }

bool D3DApp::CreateMainWindow() {
  if (!win::RegisterWindowClass(kMainWindowClass)) {
    ShowError(L"RegisterClass Failed.");
    return false;
  }
  // The stored size is the outer size; the first WM_SIZE brings the client size. As
  // Win32 does, the window is kept within what the screen allows.
  mClientWidth = mSettings.WindowWidth;
  mClientHeight = mSettings.WindowHeight;
  // A screen that reports no size leaves the settings size uncut.
  if (const win::Size screen = win::AvailableScreenSize(); screen.width > 0 && screen.height > 0) {
    mClientWidth = std::min(mClientWidth, screen.width);
    mClientHeight = std::min(mClientHeight, screen.height);
  }

  const std::string language = mSettings.Language();
  std::unique_ptr<win::Menu> menu;
  if (language == "SP") {
    menu = LoadMenuResource(MenuResourceSpanish);
  } else if (language == "EN") {
    menu = LoadMenuResource(MenuResourceEnglish);
  }
  // Any language other than "SP" or "EN" gives no menu bar. mMenu then stays null and
  // CheckMenuCommand does nothing.
  if (menu) {
    // Any projection other than "Perspective" checks Orthogonal.
    const bool perspective = mSettings.ProjectionType() == "Perspective";
    menu->Check(cmd::Perspective, perspective);
    menu->Check(cmd::Orthogonal, !perspective);
  }

  mBackgroundColour = BackgroundFromSetting(mSettings.BackGroundColour);
  // Needs mBackgroundColour set on the line above.
  UpdateTextColour();

  win::WindowDesc desc;
  desc.className = kMainWindowClass;
  desc.caption = mCaption;
  desc.x = mSettings.WindowPosX;
  desc.y = mSettings.WindowPosY;
  desc.width = mClientWidth;
  desc.height = mClientHeight;
  desc.menu = std::move(menu);
  desc.handler = MainWindowProc;
  mMainWindow = win::Window::Create(std::move(desc));
  if (!mMainWindow) {
    ShowError(L"CreateWindow Failed.");
    return false;
  }
  // The window owns the menu moved into desc; mMenu only borrows it.
  mMenu = mMainWindow->GetMenu();
  mMainWindow->Show();
  // Handles the events that showing queued before InitDevice reads the window.
  win::ProcessPendingEvents();
  return true;
}

bool D3DApp::InitDevice() {
  // The outer rectangle places the progress popup and is written back to the settings on exit.
  mWindowRect = mMainWindow->OuterRect();
  return UseDevice(win::CreateWindowDevice(*mMainWindow));
}

bool D3DApp::UseDevice(gpu::DeviceCreation creation) {
  if (creation.status == gpu::CreateStatus::TooOld) {
    // The box keeps its fixed text; the log says what was found and what is needed.
    std::cerr << "GPU device: found " << (creation.detail.empty() ? std::string("an older OpenGL") : creation.detail)
              << "; needed: OpenGL 3.3 core profile\n";
    ShowError(L"Direct3D Feature Level 11 unsupported.");
    return false;
  }
  // A Created status without a device also counts as failure.
  if (creation.status != gpu::CreateStatus::Created || !creation.device) {
    if (!creation.detail.empty()) std::cerr << "GPU device: " << creation.detail << '\n';
    ShowError(L"D3D11CreateDevice Failed.");
    return false;
  }
  md3dDevice = std::move(creation.device);
  // Borrowed: it stays valid only while md3dDevice lives.
  md3dImmediateContext = &md3dDevice->ImmediateContext();

  unsigned quality = 0;
  // The quality is what the check is for; Require below stops on none.
  gpu::IgnoreResult(md3dDevice->CheckMultisampleQualityLevels(gpu::Format::R8G8B8A8_UNorm, 4, &quality));
  m4xMsaaQuality = quality;
  // Aborts when the format has no 4x quality level, whether or not mUse4xMsaa is set. This also
  // keeps m4xMsaaQuality - 1 below from wrapping.
  Require(m4xMsaaQuality > 0, "m4xMsaaQuality > 0");

  FitClientToDevice();
  gpu::SwapChainDesc swapDesc;
  swapDesc.width = static_cast<unsigned>(std::max(1, mClientWidth));
  swapDesc.height = static_cast<unsigned>(std::max(1, mClientHeight));
  swapDesc.format = gpu::Format::R8G8B8A8_UNorm;
  // Takes the highest quality level: a count of 1 gives index 0.
  swapDesc.sampleDesc = mUse4xMsaa ? gpu::SampleDesc{4, m4xMsaaQuality - 1} : gpu::SampleDesc{1, 0};
  swapDesc.windowed = true;
  // OnResize requires the swap chain.
  gpu::IgnoreResult(md3dDevice->CreateSwapChain(swapDesc, mSwapChain));

  OnResize();
  return true;
}

void D3DApp::FitClientToDevice() {
  // With a limit of 16384, a window 20000 wide is drawn 16384 wide.
  const int largest = static_cast<int>(md3dDevice->MaxRenderTargetSize());
  mClientWidth = std::min(mClientWidth, largest);
  mClientHeight = std::min(mClientHeight, largest);
}

void D3DApp::OnResize() {
  Require(md3dImmediateContext != nullptr, "md3dImmediateContext");
  Require(md3dDevice != nullptr, "md3dDevice");
  Require(mSwapChain != nullptr, "mSwapChain");
  FitClientToDevice();

  // Unbinds before the views go, so the context never refers to released ones while the buffers
  // are resized.
  md3dImmediateContext->OMSetRenderTargets(nullptr, nullptr);
  mRenderTargetView.reset();
  mDepthStencilView.reset();
  mDepthStencilBuffer.reset();

  // A minimised window can report an empty client area; buffers keep at least one pixel.
  const unsigned width = static_cast<unsigned>(std::max(1, mClientWidth));
  const unsigned height = static_cast<unsigned>(std::max(1, mClientHeight));
  // Views that cannot be made stay empty: frames then draw into nothing until the next resize.
  gpu::IgnoreResult(mSwapChain->ResizeBuffers(width, height));
  gpu::IgnoreResult(md3dDevice->CreateRenderTargetView(mSwapChain->GetBuffer(), mRenderTargetView));

  gpu::Texture2DDesc depthDesc;
  depthDesc.width = width;
  depthDesc.height = height;
  depthDesc.mipLevels = 1;
  depthDesc.format = gpu::Format::D24_UNorm_S8_UInt;
  // Uses the same sample description as the swap chain, which the depth buffer has to match.
  depthDesc.sampleDesc = mUse4xMsaa ? gpu::SampleDesc{4, m4xMsaaQuality - 1} : gpu::SampleDesc{1, 0};
  depthDesc.bindFlags = gpu::BindDepthStencil;
  gpu::IgnoreResult(md3dDevice->CreateTexture2D(depthDesc, nullptr, mDepthStencilBuffer));
  gpu::IgnoreResult(md3dDevice->CreateDepthStencilView(mDepthStencilBuffer.get(), mDepthStencilView));

  md3dImmediateContext->OMSetRenderTargets(mRenderTargetView.get(), mDepthStencilView.get());

  // The viewport uses the true client size, which can be 0 while the buffers keep 1 pixel.
  mViewport = gpu::Viewport{0.0f, 0.0f, static_cast<float>(mClientWidth), static_cast<float>(mClientHeight),
                            0.0f, 1.0f};
  md3dImmediateContext->RSSetViewport(mViewport);
  // The scene's rasterizer states test the scissor; the rectangle covers the viewport.
  md3dImmediateContext->RSSetScissorRect(gpu::Rect{0, 0, mClientWidth, mClientHeight});
}

int D3DApp::RunMessageLoop() {
  win::Message message;
  mTimer.Reset();
  while (message.kind != win::WM_QUIT) {
    // Drains every queued message before it draws a frame.
    if (win::PeekMessage(message)) {
      win::DispatchMessage(message);
      continue;
    }
    // The timer ticks even while paused. A paused turn sleeps 100 ms instead of drawing.
    mTimer.Tick();
    if (mPaused) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } else {
      DrawFrame();
    }
  }

  mSettings.WindowPosX = mWindowRect.left;
  mSettings.WindowPosY = mWindowRect.top;
  // A rectangle from 100 to 1380 stores a width of 1280.
  mSettings.WindowWidth = mWindowRect.right - mWindowRect.left;
  mSettings.WindowHeight = mWindowRect.bottom - mWindowRect.top;
  // The packed value is at most 0x00FFFFFF, so the signed setting is never negative here.
  mSettings.BackGroundColour = static_cast<std::int32_t>(PackedBackgroundColour());
  static_cast<void>(mSettings.Save());  // a file that cannot be written keeps its old settings
  return message.exitCode;
}

// After a frame fails, the run of failing frames that follows is not reported again. A frame that
// succeeds resets the flag.
void D3DApp::DrawFrame() {
  try {
    UpdateFrameStats();
    UpdateScene(static_cast<float>(mTimer.DeltaTime()));
    DrawScene();
    mFrameOutOfMemory = false;
  } catch (const std::bad_alloc&) {
    if (mFrameOutOfMemory) return;
    mFrameOutOfMemory = true;
    ReportOutOfMemory();
  }
}

void D3DApp::ReportOutOfMemory() {
  // The message box lets messages through, so a failure inside them could re-enter here. The flag
  // shows only the box that is already open.
  if (mReportingOutOfMemory) return;
  mReportingOutOfMemory = true;
  try {
    ShowError(OutOfMemoryMessage);
  } catch (const std::bad_alloc&) {
    // Not even the box: the log at least says it.
    std::fprintf(stderr, "%ls\n", OutOfMemoryMessage);
  }
  mReportingOutOfMemory = false;
}

int D3DApp::RunAfterStartUp(bool startedUp) { return startedUp ? RunMessageLoop() : StartUpFailureExitCode; }

void D3DApp::UpdateFrameStats() {
  ++mFrameCount;
  // mElapsedSeconds grows by one whole second each time. After a 3-second stall, the title updates
  // on the next few frames until it catches up. mFrameCount is at least 1, so fps is never zero.
  if (static_cast<float>(mTimer.TotalTime()) - mElapsedSeconds >= 1.0f) {
    const float fps = static_cast<float>(mFrameCount);
    const float ms = 1000.0f / fps;
    std::wostringstream title;
    title.precision(6);
    // At 60 frames this shows "FPS: 60" and "Frame Time: 16.6667 (ms)".
    title << mCaption << L"    " << L"FPS: " << fps << L"    " << L"Frame Time: " << ms << L" (ms)";
    if (mMainWindow) mMainWindow->SetTitle(title.str());
    mFrameCount = 0;
    mElapsedSeconds += 1.0f;
  }
}

bool D3DApp::CreateProgressWindow(const std::wstring& caption) {
  win::ProgressDesc desc;
  desc.caption = caption;
  // Uses the outer rectangle's corner and half the client size. With left 100 and width 1280, x is
  // 565, so the 350-wide bar is centred at 740.
  desc.x = mWindowRect.left + mClientWidth / 2 - 175;
  desc.y = mWindowRect.top + mClientHeight / 2 - 25;
  desc.width = 350;
  desc.height = 50;
  mProgressWindow = ProgressBar::Create(desc);
  if (!mProgressWindow) {
    ShowError(L"CreateWindow Failed.");
    return false;
  }
  // Matches the 0 to 10000 positions that the scene sends through SetPosition.
  mProgressWindow->Window().SetRange(0, 10000);
  mProgressWindow->Window().SetBarColour(0x0000FF00u);  // green
  return true;
}

void D3DApp::CheckMenuCommand(std::uint32_t command, bool checked) {
  if (mMenu != nullptr) mMenu->Check(command, checked);
}
