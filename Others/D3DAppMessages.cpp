// The main window's message handler: pause state, window geometry, mouse and
// keys, and the menu commands.
#include <array>
#include <optional>

#include "Others/ColourDialog.h"
#include "Others/MenuCommands.h"
#include "Others/MenuResources.h"
#include "Others/RasterizerState.h"
#include "Others/d3dApp.h"
#include "platform/win/Dialogs.h"
#include "platform/win/MessageLoop.h"

namespace {

struct ViewCommand {
  std::uint32_t command;
  CameraView view;
};
constexpr std::array<ViewCommand, 7> kViewCommands{{
    {cmd::View3D, CameraView::View3D},
    {cmd::ViewNorth, CameraView::North},
    {cmd::ViewSouth, CameraView::South},
    {cmd::ViewEast, CameraView::East},
    {cmd::ViewWest, CameraView::West},
    {cmd::ViewTop, CameraView::Top},
    {cmd::ViewBottom, CameraView::Bottom},
}};

#ifndef VIEWER_ONLY_BUILD
struct MouseModeCommand {
  std::uint32_t command;
  MouseMode mode;
};
constexpr std::array<MouseModeCommand, 13> kMouseModeCommands{{
    {cmd::MouseCamera, MouseMode::Camera},
    {cmd::PickTriangles, MouseMode::PickTriangles},
    {cmd::PickVertices, MouseMode::PickVertices},
    {cmd::PickLines, MouseMode::PickLines},
    {cmd::DrawPoints, MouseMode::DrawPoints},
    {cmd::DrawLines, MouseMode::DrawLines},
    {cmd::DrawSurfaces, MouseMode::DrawSurfaces},
    {cmd::DrawTriangles, MouseMode::DrawTriangles},
    {cmd::DeletePoints, MouseMode::DeletePoints},
    {cmd::DeleteLines, MouseMode::DeleteLines},
    {cmd::DeleteTriangles, MouseMode::DeleteTriangles},
    {cmd::ChangeLinesColour, MouseMode::ChangeLinesColour},
    {cmd::ChangeTrianglesColour, MouseMode::ChangeTrianglesColour},
}};
#endif

std::optional<CameraView> ViewOf(std::uint32_t command) {
  for (const ViewCommand& entry : kViewCommands) {
    if (entry.command == command) return entry.view;
  }
  return std::nullopt;
}

#ifndef VIEWER_ONLY_BUILD
std::optional<MouseMode> MouseModeOf(std::uint32_t command) {
  for (const MouseModeCommand& entry : kMouseModeCommands) {
    if (entry.command == command) return entry.mode;
  }
  return std::nullopt;
}
#endif

// The partner of an All/None command: All = base + 2k pairs with None = All + 1.
std::uint32_t PartnerOf(std::uint32_t command) { return (command % 2 == 0) ? command + 1 : command - 1; }

}  // namespace

win::MessageResult D3DApp::HandleMessage(const win::Message& message) {
  switch (message.kind) {
    case win::WM_DESTROY:
      win::PostQuitMessage(0);
      return 0;

    case win::WM_MOVE:
      if (message.window != nullptr) mWindowRect = message.window->OuterRect();
      return 0;

    case win::WM_SIZE:
      HandleSize(message);
      return 0;

    case win::WM_ACTIVATE:
      if (message.activation == win::WA_INACTIVE) {
        mPaused = true;
        mTimer.Stop();
      } else {
        mPaused = false;
        mTimer.Start();
      }
      return 0;

    case win::WM_ENTERSIZEMOVE:
      mPaused = true;
      mSizing = true;
      mTimer.Stop();
      return 0;

    case win::WM_EXITSIZEMOVE:
      mPaused = false;
      mSizing = false;
      mTimer.Start();
      OnResize();
      return 0;

    case win::WM_GETMINMAXINFO:
      if (message.minMaxInfo != nullptr) {
        message.minMaxInfo->minTrackWidth = 200;
        message.minMaxInfo->minTrackHeight = 200;
      }
      return 0;

    case win::WM_MENUCHAR:
      // Closes the menu without a beep when a mnemonic matches no item.
      return static_cast<win::MessageResult>(win::MNC_CLOSE) << 16;

    case win::WM_KEYDOWN:
      if (message.virtualKey == win::VK_ESCAPE) {
        if (mMainWindow) mMainWindow->Destroy();
      } else {
        HandleCommand(message.virtualKey);
      }
      return 0;

    case win::WM_COMMAND:
      HandleCommand(message.command);
      return 0;

    case win::WM_MOUSEMOVE:
      OnMouseMove(message.keyFlags, message.x, message.y);
      return 0;

    case win::WM_LBUTTONDOWN:
    case win::WM_RBUTTONDOWN:
    case win::WM_MBUTTONDOWN:
      OnMouseDown(message.keyFlags, message.x, message.y);
      return 0;

    case win::WM_LBUTTONUP:
    case win::WM_RBUTTONUP:
    case win::WM_MBUTTONUP:
      OnMouseUp(message.keyFlags, message.x, message.y);
      return 0;

    case win::WM_MOUSEWHEEL:
      OnMouseWheel(message.wheelDelta);
      return 0;

    default:
      return win::DefaultHandling(message);
  }
}

void D3DApp::HandleSize(const win::Message& message) {
  mClientWidth = message.width;
  mClientHeight = message.height;
  if (message.window != nullptr) mWindowRect = message.window->OuterRect();
  if (!md3dDevice) return;

  switch (message.sizeType) {
    case win::SIZE_MINIMIZED:
      mPaused = true;
      mMinimised = true;
      mMaximised = false;
      break;
    case win::SIZE_MAXIMIZED:
      mPaused = false;
      mMinimised = false;
      mMaximised = true;
      OnResize();
      break;
    case win::SIZE_RESTORED:
      if (mMinimised) {
        mPaused = false;
        mMinimised = false;
        OnResize();
      } else if (mMaximised) {
        mPaused = false;
        mMaximised = false;
        OnResize();
      } else if (!mSizing) {
        OnResize();  // while dragging, the resize follows at WM_EXITSIZEMOVE
      }
      break;
    default:
      break;
  }
}

void D3DApp::HandleCommand(std::uint32_t command) {
  if (const std::optional<CameraView> view = ViewOf(command)) {
    mCameraView = *view;
    SelectCameraView(command);
    ApplyCameraView();
    return;
  }
#ifndef VIEWER_ONLY_BUILD
  if (const std::optional<MouseMode> mode = MouseModeOf(command)) {
    mMouseMode = *mode;
    ClearSelectionCommand();
    SelectMouseMode(command);
    return;
  }
#endif
  if (command >= cmd::VisibleAllFirst && command <= cmd::VisibleNoneLast) {
#ifndef VIEWER_ONLY_BUILD
    ClearSelectionCommand();
#endif
    VisibilityCommand(command);
    CheckMenuCommand(command, true);
    CheckMenuCommand(PartnerOf(command), false);
    return;
  }
  if (command >= cmd::TransparentAllFirst && command <= cmd::TransparentNoneLast) {
#ifndef VIEWER_ONLY_BUILD
    ClearSelectionCommand();
#endif
    TransparencyCommand(command);
    CheckMenuCommand(command, true);
    CheckMenuCommand(PartnerOf(command), false);
    return;
  }

  switch (command) {
    case cmd::New:
#ifdef VIEWER_ONLY_BUILD
      if (win::MessageBox(nullptr, L"Are you sure? Previous models will be closed...", std::wstring(L"Warning"),
#else
      if (win::MessageBox(nullptr, L"Are you sure? Previous things will be deleted...", std::wstring(L"Warning"),
#endif
                          win::MessageBoxButtons::OkCancel, win::MessageBoxIcon::Warning) != win::IDCANCEL) {
        New("");
      }
      break;
    case cmd::Open:
      static_cast<void>(Open(""));  // the command goes on whatever it gives
      break;
#ifndef VIEWER_ONLY_BUILD
    case cmd::Save:
      static_cast<void>(Save());  // the command goes on whatever it gives
      break;
#endif
    case cmd::Exit:
      if (mMainWindow) mMainWindow->Destroy();
      break;
    case cmd::ResetCamera:
      CentreTarget();
      break;
    case cmd::CollarNames:
      mCollarNamesVisible = !mCollarNamesVisible;
      CheckMenuCommand(cmd::CollarNames, mCollarNamesVisible);
      break;
#ifdef VIEWER_ONLY_BUILD
    case cmd::Axis:
      CheckMenuCommand(cmd::Axis, !mAxisVisible);
      mAxisVisible = !mAxisVisible;
      break;
#endif
    case cmd::Perspective:
      SetProjection(true);
      break;
    case cmd::Orthogonal:
      SetProjection(false);
      break;
    case cmd::Solid:
      mFillMode = FillMode::Solid;
      CheckMenuCommand(cmd::Solid, true);
      CheckMenuCommand(cmd::Wire, false);
      ApplySceneRasterizerState();
      break;
    case cmd::Wire:
      mFillMode = FillMode::Wireframe;
      CheckMenuCommand(cmd::Solid, false);
      CheckMenuCommand(cmd::Wire, true);
      ApplySceneRasterizerState();
      break;
    case cmd::FrontFaces:
      ToggleFrontFaces();
      ApplySceneRasterizerState();
      break;
    case cmd::BackFaces:
      ToggleBackFaces();
      ApplySceneRasterizerState();
      break;
    case cmd::Smoothing:
      Smooth(false);
      if (mMenu != nullptr) mMenu->Enable(cmd::PitsSmoothing, false);
      if (mSmoothingMode == SmoothingMode::Smoothing) {
        CheckMenuCommand(cmd::Smoothing, false);
        mSmoothingMode = SmoothingMode::None;
      } else {
        CheckMenuCommand(cmd::Smoothing, true);
        mSmoothingMode = SmoothingMode::Smoothing;
      }
      break;
    case cmd::PitsSmoothing:
      PitsSmooth(false);
      if (mMenu != nullptr) mMenu->Enable(cmd::Smoothing, false);
      if (mSmoothingMode == SmoothingMode::PitsSmoothing) {
        CheckMenuCommand(cmd::PitsSmoothing, false);
        mSmoothingMode = SmoothingMode::None;
      } else {
        CheckMenuCommand(cmd::PitsSmoothing, true);
        mSmoothingMode = SmoothingMode::PitsSmoothing;
      }
      break;
    case cmd::Antialiased:
      mAntialiasedLines = !mAntialiasedLines;
      CheckMenuCommand(cmd::Antialiased, mAntialiasedLines);
      ApplySceneRasterizerState();
      break;
    case cmd::Spanish:
      if (mSettings.Language() == "EN") SwitchLanguage("SP", MenuResourceSpanish);
      break;
    case cmd::English:
      if (mSettings.Language() == "SP") SwitchLanguage("EN", MenuResourceEnglish);
      break;
    case cmd::BackgroundColour:
      ChooseColour(mBackgroundColour, mMainWindow.get());
      UpdateTextColour();
      break;
    default:
      // Per-item commands (and About, which no item carries).
      if (command <= 60000) {
        VisibilityCommand(command);
      } else {
        TransparencyCommand(command);
      }
      break;
  }
}

void D3DApp::SelectCameraView(std::uint32_t command) {
  for (const ViewCommand& entry : kViewCommands) CheckMenuCommand(entry.command, entry.command == command);
}

#ifndef VIEWER_ONLY_BUILD
void D3DApp::SelectMouseMode(std::uint32_t command) {
  for (const MouseModeCommand& entry : kMouseModeCommands) {
    CheckMenuCommand(entry.command, entry.command == command);
  }
}
#endif

void D3DApp::SetProjection(bool perspective) {
  mSettings.SetProjectionType(perspective ? "Perspective" : "Orthogonal");
  CheckMenuCommand(cmd::Perspective, perspective);
  CheckMenuCommand(cmd::Orthogonal, !perspective);
  UpdateProjection();
}

// Front unchecked means back faces culled (front hidden is not possible without
// showing the back): the two items are never both unchecked.
void D3DApp::ToggleFrontFaces() {
  if (mCullMode == CullMode::Back) {
    mCullMode = CullMode::None;
    CheckMenuCommand(cmd::FrontFaces, true);
  } else {
    const CullMode previous = mCullMode;
    mCullMode = CullMode::Back;
    CheckMenuCommand(cmd::FrontFaces, false);
    if (previous == CullMode::Front) CheckMenuCommand(cmd::BackFaces, true);
  }
}

void D3DApp::ToggleBackFaces() {
  if (mCullMode == CullMode::Front) {
    mCullMode = CullMode::None;
    CheckMenuCommand(cmd::BackFaces, true);
  } else {
    const CullMode previous = mCullMode;
    mCullMode = CullMode::Front;
    CheckMenuCommand(cmd::BackFaces, false);
    if (previous == CullMode::Back) CheckMenuCommand(cmd::FrontFaces, true);
  }
}

void D3DApp::ApplySceneRasterizerState() {
  if (md3dDevice && md3dImmediateContext != nullptr) {
    ApplyRasterizerState(*md3dDevice, *md3dImmediateContext, mFillMode, mCullMode, mAntialiasedLines);
  }
}

void D3DApp::SwitchLanguage(const char* language, int menuResource) {
  mSettings.SetLanguage(language);
  if (!mMainWindow) return;
  mMainWindow->SetMenu(LoadMenuResource(menuResource));  // the old menu goes
  mMenu = mMainWindow->GetMenu();
  mMainWindow->DrawMenuBar();
  RestoreMenuChecks();
  RebuildObjectMenus();
}

void D3DApp::CheckCullModeItems() {
  CheckMenuCommand(cmd::FrontFaces, mCullMode != CullMode::Back);
  CheckMenuCommand(cmd::BackFaces, mCullMode != CullMode::Front);
}

void D3DApp::RestoreMenuChecks() {
  CheckMenuCommand(cmd::Solid, mFillMode == FillMode::Solid);
  CheckMenuCommand(cmd::Wire, mFillMode != FillMode::Solid);
  CheckCullModeItems();
  CheckMenuCommand(cmd::Antialiased, mAntialiasedLines);
  CheckMenuCommand(cmd::CollarNames, mCollarNamesVisible);
#ifdef VIEWER_ONLY_BUILD
  CheckMenuCommand(cmd::Axis, mAxisVisible);
#else
  for (const MouseModeCommand& entry : kMouseModeCommands) {
    CheckMenuCommand(entry.command, entry.mode == mMouseMode);
  }
#endif
  const bool perspective = mSettings.ProjectionType() == "Perspective";
  CheckMenuCommand(cmd::Perspective, perspective);
  CheckMenuCommand(cmd::Orthogonal, !perspective);
  for (const ViewCommand& entry : kViewCommands) CheckMenuCommand(entry.command, entry.view == mCameraView);
}
