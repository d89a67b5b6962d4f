#pragma once
// The application frame: main window and menu bar, GPU device, swap chain and
// views, the message loop, the frame timer and the state that the menu
// commands change and the drawing reads. The application class derives from
// it and supplies the scene through the virtual operations.
#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include "Others/AppSettings.h"
#include "Others/FrameTimer.h"
#include "Others/FrameTypes.h"
#include "Others/MenuIdRegistry.h"
#include "Others/ProgressBar.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Resources.h"
#include "platform/gpu/SwapChain.h"
#include "platform/gpu/Types.h"
#include "platform/math/Vector.h"
#include "platform/win/Menu.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"

// The program module; the window layer needs none, so it only travels along.
using InstanceHandle = void*;

// Exit code of both builds when a start-up step failed (settings, window, device, effect).
inline constexpr int StartUpFailureExitCode = 1;

// The box of a command or frame that ran out of memory.
inline constexpr wchar_t OutOfMemoryMessage[] = L"Not enough memory for that command.";

// The command line of both builds: the arguments after the program name joined with
// single blanks.
std::string JoinCommandLine(int argc, char** argv);

class D3DApp;

// The one application object; set by its constructor.
extern D3DApp* ActiveApp;

// The clear colour of the BackGroundColour setting, packed 0x00BBGGRR; a negative
// value keeps its sign through the divisions that take green and blue.
math::float4 BackgroundFromSetting(std::int32_t packed);

// Window procedure of the class "mainWindow": forwards to ActiveApp's HandleMessage.
// A message whose handling runs out of memory is reported (ReportOutOfMemory)
// and handled as done: nothing is thrown into the window system.
win::MessageResult MainWindowProc(const win::Message& message);

class D3DApp {
 public:
  enum class DriverType { Hardware };

  explicit D3DApp(InstanceHandle instance);
  D3DApp(const D3DApp&) = delete;
  D3DApp& operator=(const D3DApp&) = delete;

  // Virtual operations, in slot order.
  virtual ~D3DApp();
  // LoadSettings, CreateMainWindow and InitDevice, stopping at the first that fails.
  [[nodiscard]] virtual bool Initialize();
  // Views, depth buffer and viewport for the client size.
  virtual void OnResize();
  virtual void UpdateScene(float deltaSeconds) = 0;
  virtual void DrawScene() = 0;
  // Every message of the main window: pause state, geometry, mouse, keys and menu commands.
  virtual win::MessageResult HandleMessage(const win::Message& message);
  virtual void OnMouseDown(std::uint32_t /*buttons*/, int /*x*/, int /*y*/) {}
  virtual void OnMouseUp(std::uint32_t /*buttons*/, int /*x*/, int /*y*/) {}
  virtual void OnMouseMove(std::uint32_t /*buttons*/, int /*x*/, int /*y*/) {}
  virtual void OnMouseWheel(int /*wheelDelta*/) {}
  virtual void CentreTarget() {}
#ifndef VIEWER_ONLY_BUILD
  virtual void ClearSelectionCommand() {}
#endif
  virtual void VisibilityCommand(std::uint32_t /*command*/) {}
  virtual void TransparencyCommand(std::uint32_t /*command*/) {}
  virtual void RebuildObjectMenus() {}
  virtual void UpdateProjection() {}
  virtual void ApplyCameraView() {}
  virtual bool New(const std::string& /*path*/) { return true; }
  [[nodiscard]] virtual bool Open(const std::string& /*path*/) { return true; }
#ifndef VIEWER_ONLY_BUILD
  [[nodiscard]] virtual bool Save() { return true; }
#endif
  virtual void Smooth(bool /*reapply*/) {}
  virtual void PitsSmooth(bool /*reapply*/) {}

  // Start-up steps, in this order. LoadSettings reads "appconfig.xml"; when it cannot,
  // it says so on stderr and in a message box and returns false (the program then
  // ends with StartUpFailureExitCode).
  [[nodiscard]] bool LoadSettings();
  [[nodiscard]] bool CreateMainWindow();
  [[nodiscard]] bool InitDevice();

  // Runs until WM_QUIT, writes the window geometry and background colour back into
  // "appconfig.xml" and returns the quit message's exit code.
  int RunMessageLoop();
  // The program after its start-up steps, in both builds: the loop's exit code, or
  // StartUpFailureExitCode without loop or settings write-back when a step failed.
  int RunAfterStartUp(bool startedUp);
  // Frames per second and frame time in the window title, once a second.
  void UpdateFrameStats();

  // A popup bar with the caption, centred on the client area, range 0 to 10000; it goes
  // to mProgressWindow. False (after "CreateWindow Failed.") when it cannot be made.
  [[nodiscard]] bool CreateProgressWindow(const std::wstring& caption);
  // Closes the bar of the last CreateProgressWindow.
  void DestroyProgressWindow() { mProgressWindow.reset(); }

  // A command or a frame that ran out of memory and left the scene consistent:
  // the box OutOfMemoryMessage, one at a time (a box already shown is not shown
  // again from the messages it lets through).
  void ReportOutOfMemory();
  // Runs a command outside the window procedure (at start-up) as the window
  // procedure runs each: one that runs out of memory is reported and ends alone.
  template <class Command>
  void RunCommand(Command command) {
    try {
      command();
    } catch (const std::bad_alloc&) {
      ReportOutOfMemory();
    }
  }

  AppSettings& GetSettings() { return mSettings; }
  gpu::Device* GetDevice() const { return md3dDevice.get(); }
  gpu::Context* GetImmediateContext() const { return md3dImmediateContext; }
  win::Window* GetMainWindow() const { return mMainWindow.get(); }
  win::Menu* GetMenu() const { return mMenu; }

 protected:
  // Check state of a menu command on the menu bar; nothing without a menu.
  void CheckMenuCommand(std::uint32_t command, bool checked);
  // The packed 0x00BBGGRR of mBackgroundColour.
  std::uint32_t PackedBackgroundColour() const;
  // mTextColour from mBackgroundColour: its complement, alpha byte 0xFF.
  void UpdateTextColour();
  // The rest of InitDevice once the device is made (or not): the failure messages,
  // the multisampling check, the swap chain and the first OnResize.
  bool UseDevice(gpu::DeviceCreation creation);

  InstanceHandle mInstance;
  std::unique_ptr<win::Window> mMainWindow;
  std::unique_ptr<ProgressBar> mProgressWindow;
  win::Menu* mMenu = nullptr;  // the main window's menu bar, owned by the window
  bool mPaused = false;
  bool mMinimised = false;
  bool mMaximised = false;
  bool mSizing = false;
  std::uint32_t m4xMsaaQuality = 0;
  float mGlobalAlpha = 0.4f;
  math::float4 mBackgroundColour{0.0f, 0.0f, 0.0f, 1.0f};  // R, G, B, A
  std::uint32_t mTextColour = 0;                           // 0xAABBGGRR
  bool mCollarNamesVisible = true;
  MenuIdRegistry mMenuIdRegistry;
  AppSettings mSettings;
  FillMode mFillMode = FillMode::Solid;
  CullMode mCullMode = CullMode::None;
  bool mAntialiasedLines = false;
#ifdef VIEWER_ONLY_BUILD
  bool mAxisVisible = true;  // the axis gizmo is drawn (command 40252)
#else
  MouseMode mMouseMode = MouseMode::Camera;
#endif
  CameraView mCameraView = CameraView::View3D;
  SmoothingMode mSmoothingMode = SmoothingMode::None;
  FrameTimer mTimer;
  std::unique_ptr<gpu::Device> md3dDevice;
  gpu::Context* md3dImmediateContext = nullptr;  // owned by the device
  std::unique_ptr<gpu::SwapChain> mSwapChain;
  std::unique_ptr<gpu::Texture2D> mDepthStencilBuffer;  // the depth view refers to it
  std::unique_ptr<gpu::RenderTargetView> mRenderTargetView;
  std::unique_ptr<gpu::DepthStencilView> mDepthStencilView;
  gpu::Viewport mViewport{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  std::wstring mCaption = L"D3D11 Application";
  DriverType mDriverType = DriverType::Hardware;
  int mClientWidth = 1280;
  int mClientHeight = 720;
  win::Rect mWindowRect;
  bool mUse4xMsaa = false;

 private:
  void HandleCommand(std::uint32_t command);
  void SelectCameraView(std::uint32_t command);
#ifndef VIEWER_ONLY_BUILD
  void SelectMouseMode(std::uint32_t command);
#endif
  void SetProjection(bool perspective);
  void ToggleFrontFaces();
  void ToggleBackFaces();
  void ApplySceneRasterizerState();
  void SwitchLanguage(const char* language, int menuResource);
  void RestoreMenuChecks();
  void CheckCullModeItems();
  void HandleSize(const win::Message& message);
  // One turn of the loop without messages: frame statistics, update and draw. A
  // run of frames that run out of memory is reported once.
  void DrawFrame();
  void ReleaseDevice();
  // The client size as far as the device's largest render target reaches: the
  // swap chain never fails for a size the window chose.
  void FitClientToDevice();

  bool mReportingOutOfMemory = false;  // the out-of-memory box is shown
  bool mFrameOutOfMemory = false;      // the last frame ran out of memory
  int mFrameCount = 0;          // frames since the title was last updated
  float mElapsedSeconds = 0.0f;  // whole seconds of frame statistics shown so far
};

#ifdef VIEWER_ONLY_BUILD
// The viewer's name of the frame.
using Direct3DApplication = D3DApp;
#endif
