#include "viewer/Velmora.h"

#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/win/Dialogs.h"
#include "scene/FieldSplitter.h"
#include "scene/ModelImport.h"
#include "scene/ProjectFileWriter.h"
#include "scene/RenderStateGlobals.h"
#include "scene/Smoothing.h"
#include "viewer/RenderStates.h"

namespace {

constexpr std::uint32_t SmoothingCommand = 40232;
constexpr std::uint32_t PitsSmoothingCommand = 40235;
// Menu bar position of "View", its popups "Visible Objects" and "Transparent Objects",
// and the six kind popups in each.
constexpr int ViewMenuPosition = 2;
constexpr int KindPopupCount = 6;

DirectionalLight MakeLight(math::float3 direction) {
  DirectionalLight light;
  light.ambient = {0.3f, 0.3f, 0.3f, 1.0f};
  light.diffuse = {0.3f, 0.3f, 0.3f, 1.0f};
  light.specular = {0.5f, 0.5f, 0.5f, 1.0f};
  light.direction = direction;
  return light;
}

Material MakeHighlightMaterial(float r, float g, float b) {
  return Material{{r, g, b, 1.0f}, {r, g, b, 0.5f}, {0.0f, 0.0f, 0.0f, 16.0f}, {0.0f, 0.0f, 0.0f, 0.0f}};
}

void ShowMessage(const std::wstring& text) {
  win::MessageBox(nullptr, text, std::nullopt, win::MessageBoxButtons::Ok);
}

// The application's side of saving: its progress bar and its message box.
class AppSaveHost final : public SaveHost {
 public:
  using ProgressFactory = std::function<std::unique_ptr<ProgressWindow>(const std::wstring&)>;
  explicit AppSaveHost(ProgressFactory factory) : mFactory(std::move(factory)) {}
  std::unique_ptr<ProgressWindow> CreateProgressWindow(const std::wstring& caption) override {
    return mFactory(caption);
  }
  void ShowMessage(const std::wstring& text) override { ::ShowMessage(text); }

 private:
  ProgressFactory mFactory;
};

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

ModelFileName SplitModelFileName(const std::string& path) {
  ModelFileName result;
  // Both separators: Windows paths and our own.
  std::string unified = path;
  for (char& c : unified) {
    if (c == '/') c = '\\';
  }
  FieldSplitter splitter(unified);
  const auto& parts = splitter.Split('\\');
  if (parts.empty()) return result;
  result.name = std::string(parts.back());
  const std::size_t dot = result.name.find('.');
  result.extension = dot == std::string::npos ? result.name : result.name.substr(dot + 1);
  return result;
}

bool IsProjectExtension(const std::string& extension) {
  for (const char* known : {"KVX", "TOT", "T3", "LIN", "SUP", "PTS"}) {
    if (EqualsIgnoreCase(extension, known)) return true;
  }
  return false;
}

Velmora::Velmora(InstanceHandle instance) : D3DApp(instance) {
  mDirLights = {MakeLight({0.57735f, -0.57735f, 0.57735f}), MakeLight({-0.57735f, -0.57735f, 0.57735f}),
                MakeLight({0.0f, -0.707f, -0.707f})};
  mSelectedMaterial = MakeHighlightMaterial(5.0f, 5.0f, 0.0f);
  mHoverMaterial = MakeHighlightMaterial(5.0f, 1.8f, 5.4f);
  mCaption = VelmoraCaption;
}

Velmora::~Velmora() {
  mModels.clear();
  mGizmoVB.reset();
  mGizmoIB.reset();
  mHoverSphereVB.reset();
  mHoverSphereIB.reset();
  mHoverTubeVB.reset();
  mHoverTubeIB.reset();
  mSelectedSphereVB.reset();
  mSelectedSphereIB.reset();
  mSelectedTubeVB.reset();
  mSelectedTubeIB.reset();
  mRubberBandVB.reset();
  mRubberBandIB.reset();
  mFontWrapper.reset();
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

bool Velmora::CreateSceneResources() {
  std::string error;
  if (!CreateBasicEffect(*md3dDevice, &error) || !CreateInputLayouts(*md3dDevice, &error)) {
    std::cerr << error << '\n';
    ShowMessage(std::wstring(error.begin(), error.end()));
    return false;
  }
  CreateRenderStates(*md3dDevice);
  md3dImmediateContext->RSSetState(SceneRasterizerState.get());
  mFontFactory = text::FontFactory::Create(text::FontWrapperVersion);
  if (mFontFactory) mFontWrapper = mFontFactory->CreateFontWrapper(*md3dDevice, L"Arial");
  return true;
}

void Velmora::RemoveObjectMenuEntries() {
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

bool Velmora::New(const std::string& path) {
  if (!mModels.empty()) CloseAll();
  mMenuIdRegistry.clear();
  RemoveObjectMenuEntries();
  mAnyItemTransparent = false;
  ClearSelection();
  mHoverPick = PickRecord{};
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

bool Velmora::Open(const std::string& path) {
  const std::string chosen = path.empty() ? OpenFileDialog() : path;
  if (!LoadModel(chosen)) return false;
  FitCamera(false);
  UpdateProjection();
  AfterLoad();
  BuildAxisGizmo();
  return true;
}

bool Velmora::Save() {
  if (mModels.empty() || mModels.front()->objectCount == 0) return true;
  return SaveModel(SaveFileDialog());
}

bool Velmora::SaveModel(const std::string& path) {
  AppSaveHost host([this](const std::wstring& caption) -> std::unique_ptr<ProgressWindow> {
    if (!CreateProgressWindow(caption)) return nullptr;
    return std::move(mProgressWindow);
  });
  // Without any model there is nothing drawn: an empty model 0 is saved.
  const Model nothingDrawn;
  return projectfile::SaveModel(mModels.empty() ? nothingDrawn : *mModels.front(), path, host);
}

bool Velmora::LoadModel(const std::string& path) {
  const ModelFileName file = SplitModelFileName(path);
  if (path.empty() || file.name.empty()) {
    ShowMessage(ModelNotFoundMessage);
    return false;
  }
  auto model = std::make_unique<Model>();
  const bool projectFile = IsProjectExtension(file.extension);
  if (projectFile) {
    if (!CreateProgressWindow(LoadingCaption)) return false;
    model->LoadProjectFile(path, mSceneBoundsMax, mSceneBoundsMin, *md3dDevice, mProgressWindow.get());
    mModels.push_back(std::move(model));
  } else {
    if (!ImportModelFile(*model, path, file.extension, mSceneBoundsMax, mSceneBoundsMin, *md3dDevice)) {
      return false;
    }
    mModels.push_back(std::move(model));
  }
  for (const std::uint32_t menuId : AssignMenuIds()) {
    AppendObjectMenuItems(menuId);
    SyncAllNoneChecks(menuId);
  }
  if (projectFile) DestroyProgressWindow();
  return true;
}

namespace {

std::string RunFileDialog(bool save, win::Window* owner) {
  win::FileDialogRequest request;
  request.owner = owner;
  if (save) {
    request.filters = {{L"*.*", L"*.*"}, {L"Torvek(*.KVX)", L"*.KVX"}};
    request.filterIndex = 2;
    request.flags = win::OFN_CREATEPROMPT | win::OFN_PATHMUSTEXIST | win::OFN_OVERWRITEPROMPT;
  } else {
    request.filters = {{L"*.*", L"*.*"},
                       {L"Torvek(*.KVX)", L"*.KVX"},
                       {L"AutoCad Dxf(*.dxf)", L"*.dxf"},
                       {L"AutoDesk 3ds(*.3ds)", L"*.3ds"}};
    request.filterIndex = 1;
    request.flags = win::OFN_FILEMUSTEXIST | win::OFN_PATHMUSTEXIST;
  }
  const CurrentDirectoryKeeper keeper;
  const win::FileDialogResult result = save ? win::GetSaveFileName(request) : win::GetOpenFileName(request);
  return result.ok ? result.path : std::string();
}

}  // namespace

std::string Velmora::OpenFileDialog() { return RunFileDialog(false, mMainWindow.get()); }

std::string Velmora::SaveFileDialog() { return RunFileDialog(true, mMainWindow.get()); }

void Velmora::CloseAll() {
  mModels.clear();
  mSceneBoundsMin = {FLT_MAX, FLT_MAX, FLT_MAX};
  mSceneBoundsMax = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
  ClearSelection();
  mNamedItemCount = 0;
}

void Velmora::DropEmptyModels() {
  if (mModels.size() < 2) return;
  bool removed = false;
  for (auto it = mModels.begin() + 1; it != mModels.end();) {
    if ((*it)->objectCount == 0) {
      it = mModels.erase(it);
      removed = true;
    } else {
      ++it;
    }
  }
  if (!removed) return;
  mSceneBoundsMin = {FLT_MAX, FLT_MAX, FLT_MAX};
  mSceneBoundsMax = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
  FitCamera(true);
  UpdateProjection();
  BuildAxisGizmo();
}

void Velmora::AfterLoad() {
  std::int32_t count = 0;
  for (const auto& model : mModels) {
    for (const auto& object : model->objects) count += static_cast<std::int32_t>(object->mItemCount);
  }
  mNamedItemCount = count;
  if (mSmoothingMode == SmoothingMode::Smoothing) Smooth(true);
  if (mSmoothingMode == SmoothingMode::PitsSmoothing) PitsSmooth(true);
}

void Velmora::Smooth(bool reapply) {
  if (md3dDevice) SmoothModels(mModels, SmoothingWalk::Smooth, reapply, *md3dDevice);
}

void Velmora::PitsSmooth(bool reapply) {
  if (md3dDevice) SmoothModels(mModels, SmoothingWalk::PitsSmooth, reapply, *md3dDevice);
}

void Velmora::OnResize() {
  D3DApp::OnResize();
  if (mRadius > 0.0f) UpdateProjection();
}

void Velmora::ClearSelection() {
  mClickedPicks.clear();
  mSelectedSphereIB.reset();
  mSelectedSphereVB.reset();
  mSelectedSphereVertices.clear();
  mSelectedSphereIndices.clear();
  mSelectedTubeIB.reset();
  mSelectedTubeVB.reset();
  mSelectedTubeVertices.clear();
  mSelectedTubeIndices.clear();
  mRubberBandVB.reset();
  mRubberBandIB.reset();
  mRubberBandVertices.clear();
  mRubberBandIndices.clear();
}
