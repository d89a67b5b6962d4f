#include "viewer/Velmora.h"

#include <functional>
#include <utility>

#include "platform/win/Dialogs.h"
#include "scene/ProjectFileWriter.h"
#include "scene/Smoothing.h"
#include "viewer/SceneViewCamera.h"
#include "viewer/SceneViewDraw.h"

namespace {

Material MakeHighlightMaterial(float r, float g, float b) {
  return Material{{r, g, b, 1.0f}, {r, g, b, 0.5f}, {0.0f, 0.0f, 0.0f, 16.0f}, {0.0f, 0.0f, 0.0f, 0.0f}};
}

// The application's side of saving: its progress bar and its message box.
class AppSaveHost final : public SaveHost {
 public:
  using ProgressFactory = std::function<std::unique_ptr<ProgressWindow>(const std::wstring&)>;
  explicit AppSaveHost(ProgressFactory factory) : mFactory(std::move(factory)) {}
  std::unique_ptr<ProgressWindow> CreateProgressWindow(const std::wstring& caption) override {
    return mFactory(caption);
  }
  void ShowMessage(const std::wstring& text) override { sceneview::ShowMessage(text); }

 private:
  ProgressFactory mFactory;
};

}  // namespace

Velmora::Velmora(InstanceHandle instance) : D3DApp(instance) {
  mDirLights = sceneview::SceneLights();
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
  sceneview::ReleaseDrawingResources();
}

bool Velmora::CreateSceneResources() {
  if (!sceneview::CreateDrawingResources(*md3dDevice, *md3dImmediateContext)) return false;
  mFontFactory = text::FontFactory::Create(text::FontWrapperVersion);
  if (mFontFactory) mFontWrapper = mFontFactory->CreateFontWrapper(*md3dDevice, L"Arial");
  return true;
}

bool Velmora::New(const std::string& path) {
  if (!mModels.empty()) CloseAll();
  mMenuIdRegistry.clear();
  sceneview::ResetDocumentMenus(mMenu);
  mAnyItemTransparent = false;
  ClearSelection();
  mHoverPick = PickRecord{};
  mSmoothingMode = SmoothingMode::None;
  mModels.push_back(std::make_unique<Model>());
  return Open(path);
}

bool Velmora::Open(const std::string& path) {
  return sceneview::OpenModelFile(
      *this, path,
      sceneview::LoadRollback(mModels, mMenuIdRegistry, mMenu, mSceneBoundsMax, mSceneBoundsMin, mNamedItemCount),
      [this] { FitCamera(false); });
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
  return sceneview::LoadModelFile(*this, mProgressWindow, path, mSceneBoundsMax, mSceneBoundsMin, mModels);
}

std::string Velmora::OpenFileDialog() {
  return sceneview::RunFileDialog(sceneview::OpenModelRequest(mMainWindow.get()), false);
}

std::string Velmora::SaveFileDialog() {
  win::FileDialogRequest request;
  request.owner = mMainWindow.get();
  request.filters = {{L"*.*", L"*.*"}, {L"Torvek(*.KVX)", L"*.KVX"}};
  request.filterIndex = 2;
  request.flags = win::OFN_CREATEPROMPT | win::OFN_PATHMUSTEXIST | win::OFN_OVERWRITEPROMPT;
  return sceneview::RunFileDialog(request, true);
}

void Velmora::CloseAll() {
  mModels.clear();
  sceneview::EmptyBox(mSceneBoundsMin, mSceneBoundsMax);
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
  sceneview::EmptyBox(mSceneBoundsMin, mSceneBoundsMax);
  FitCamera(true);
  UpdateProjection();
  BuildAxisGizmo();
}

void Velmora::AfterLoad() {
  mNamedItemCount = sceneview::CountNamedItems(mModels);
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
