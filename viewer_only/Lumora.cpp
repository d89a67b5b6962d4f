#include "viewer_only/Lumora.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/win/Dialogs.h"
#include "platform/win/Input.h"
#include "scene/FieldSplitter.h"
#include "scene/ModelImport.h"
#include "scene/RenderStateGlobals.h"
#include "scene/Smoothing.h"
#include "viewer/RenderStates.h"

namespace {

constexpr std::uint32_t SmoothingCommand = 40232;
constexpr std::uint32_t PitsSmoothingCommand = 40235;
// Menu bar position of "View"; its popups "Visible Objects" and "Transparent
// Objects" each hold the six kind popups first.
constexpr int ViewMenuPosition = 2;
constexpr int KindPopupCount = 6;

constexpr wchar_t LoadingCaption[] = L"Loading model... Please wait.";
constexpr wchar_t ModelNotFoundMessage[] = L"Model's archive not found.";

DirectionalLight MakeLight(math::float3 direction) {
  DirectionalLight light;
  light.ambient = {0.3f, 0.3f, 0.3f, 1.0f};
  light.diffuse = {0.3f, 0.3f, 0.3f, 1.0f};
  light.specular = {0.5f, 0.5f, 0.5f, 1.0f};
  light.direction = direction;
  return light;
}

void ShowMessage(const std::wstring& text) {
  win::MessageBox(nullptr, text, std::nullopt, win::MessageBoxButtons::Ok);
}

// The file name after the last '\' or '/', and the text after its first dot
// (the whole name when it has none).
struct FileName {
  std::string name;
  std::string extension;
};
FileName SplitFileName(const std::string& path) {
  FileName result;
  const std::size_t slash = path.find_last_of("\\/");
  result.name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = result.name.find('.');
  result.extension = dot == std::string::npos ? result.name : result.name.substr(dot + 1);
  return result;
}

bool IsProjectFile(const std::string& extension) {
  for (const char* known : {"KVX", "TOT", "T3", "LIN", "SUP", "PTS"}) {
    if (EqualsIgnoreCase(extension, known)) return true;
  }
  return false;
}

// The current directory, put back when the dialog is done with it.
class CurrentDirectoryKeeper {
 public:
  CurrentDirectoryKeeper() { mDirectory = std::filesystem::current_path(mError); }
  ~CurrentDirectoryKeeper() {
    if (!mError) std::filesystem::current_path(mDirectory, mError);
  }
  CurrentDirectoryKeeper(const CurrentDirectoryKeeper&) = delete;
  CurrentDirectoryKeeper& operator=(const CurrentDirectoryKeeper&) = delete;

 private:
  std::filesystem::path mDirectory;
  std::error_code mError;
};

}  // namespace

Lumora::Lumora(InstanceHandle instance) : Direct3DApplication(instance) {
  mDirLights = {MakeLight({0.57735f, -0.57735f, 0.57735f}), MakeLight({-0.57735f, -0.57735f, 0.57735f}),
                MakeLight({0.0f, -0.707f, -0.707f})};
  mCaption = LumoraCaption;
}

Lumora::~Lumora() {
  mModels.clear();
  mGizmoIB.reset();
  mGizmoVB.reset();
  mFontWrapper.reset();
  LabelTextFormat.reset();
  mDWriteFactory.reset();
  mFontFactory.reset();
  MainEffect.reset();
  InputLayoutPNC.reset();
  InputLayoutPNCT.reset();
  InputLayoutPC.reset();
  SceneRasterizerState.reset();
  AlphaToCoverageBlendState.reset();
  TransparentBlendState.reset();
  LessEqualDepthState.reset();
}

std::vector<Model*> Lumora::Models() const {
  std::vector<Model*> models;
  for (const auto& model : mModels) models.push_back(model.get());
  return models;
}

void Lumora::RemoveObjectMenuEntries() {
  if (mMenu == nullptr) return;
  win::Menu* view = mMenu->SubMenu(ViewMenuPosition);
  if (view == nullptr) return;
  for (int group = 0; group < 2; ++group) {
    win::Menu* objects = view->SubMenu(group);
    if (objects == nullptr) continue;
    for (int kind = 0; kind < KindPopupCount; ++kind) {
      win::Menu* popup = objects->SubMenu(kind);
      if (popup == nullptr) continue;
      while (popup->ItemCount() > 2) popup->DeleteByPosition(2);
    }
  }
}

bool Lumora::New(const std::string& path) {
  if (!mModels.empty()) CloseAll();
  mMenuIdRegistry.clear();
  RemoveObjectMenuEntries();
  mAnyItemTransparent = false;
  if (mMenu != nullptr) {
    for (const std::uint32_t command : {SmoothingCommand, PitsSmoothingCommand}) {
      mMenu->Enable(command, true);
      mMenu->Check(command, false);
    }
  }
  mSmoothingMode = SmoothingMode::None;
  mModels.push_back(std::make_unique<Model>());
  return Open(path);
}

bool Lumora::Open(const std::string& path) {
  const std::string chosen = path.empty() ? OpenFileDialog() : path;
  if (!LoadModel(chosen)) return false;
  FitCamera();
  UpdateProjection();
  AfterLoad();
  BuildAxisGizmo();
  return true;
}

bool Lumora::LoadModel(const std::string& path) {
  const FileName file = SplitFileName(path);
  if (path.empty() || file.name.empty() || !md3dDevice) {
    ShowMessage(ModelNotFoundMessage);
    return false;
  }
  auto model = std::make_unique<Model>();
  if (IsProjectFile(file.extension)) {
    if (!CreateProgressWindow(LoadingCaption)) return false;
    model->LoadProjectFile(path, mSceneBoundsMax, mSceneBoundsMin, *md3dDevice, mProgressWindow.get());
    mModels.push_back(std::move(model));
  } else {
    // The importer gets the full path: textures are looked for beside the model file.
    if (!ImportModelFile(*model, path, file.extension, mSceneBoundsMax, mSceneBoundsMin, *md3dDevice)) return false;
    mModels.push_back(std::move(model));
  }
  for (const std::uint32_t menuId : AssignMenuIds()) {
    AppendObjectMenuItems(menuId);
    SyncAllNoneChecks(menuId);
  }
  DestroyProgressWindow();
  return true;
}

std::string Lumora::OpenFileDialog() {
  win::FileDialogRequest request;
  request.owner = mMainWindow.get();
  request.filters = {{L"*.*", L"*.*"},
                     {L"Torvek(*.KVX)", L"*.KVX"},
                     {L"AutoCad Dxf(*.dxf)", L"*.dxf"},
                     {L"AutoDesk 3ds(*.3ds)", L"*.3ds"}};
  request.filterIndex = 1;
  request.flags = win::OFN_FILEMUSTEXIST | win::OFN_PATHMUSTEXIST;
  const CurrentDirectoryKeeper keeper;
  const win::FileDialogResult result = win::GetOpenFileName(request);
  return result.ok ? result.path : std::string();
}

void Lumora::CloseAll() {
  mModels.clear();
  mSceneBoundsMin = {FLT_MAX, FLT_MAX, FLT_MAX};
  mSceneBoundsMax = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
  mNamedItemCount = 0;
}

void Lumora::AfterLoad() {
  std::int32_t count = 0;
  for (const auto& model : mModels) {
    for (const ZuGeometryObject* object : model->Objects()) count += static_cast<std::int32_t>(object->Items().size());
  }
  mNamedItemCount = count;
  if (mSmoothingMode == SmoothingMode::Smoothing) Smooth(true);
  if (mSmoothingMode == SmoothingMode::PitsSmoothing) PitsSmooth(true);
}

void Lumora::Smooth(bool reapply) {
  if (md3dDevice) SmoothModels(mModels, SmoothingWalk::Smooth, reapply, *md3dDevice);
}

void Lumora::PitsSmooth(bool reapply) {
  if (md3dDevice) SmoothModels(mModels, SmoothingWalk::PitsSmooth, reapply, *md3dDevice);
}

void Lumora::OnResize() {
  Direct3DApplication::OnResize();
  if (mRadius > 0.0f) UpdateProjection();
}

void Lumora::OnMouseDown(std::uint32_t /*buttons*/, int x, int y) {
  mLastMouseX = x;
  mLastMouseY = y;
  if (mMainWindow) win::SetCapture(*mMainWindow);
}

void Lumora::OnMouseUp(std::uint32_t /*buttons*/, int /*x*/, int /*y*/) { win::ReleaseCapture(); }
