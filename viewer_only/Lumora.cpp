#include "viewer_only/Lumora.h"

#include "platform/win/Input.h"
#include "scene/Smoothing.h"
#include "viewer/SceneViewCamera.h"
#include "viewer/SceneViewDocument.h"
#include "viewer/SceneViewDraw.h"

Lumora::Lumora(InstanceHandle instance) : Direct3DApplication(instance) {
  mDirLights = sceneview::SceneLights();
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
  sceneview::ReleaseDrawingResources();
}

std::vector<Model*> Lumora::Models() const {
  std::vector<Model*> models;
  for (const auto& model : mModels) models.push_back(model.get());
  return models;
}

bool Lumora::New(const std::string& path) {
  if (!mModels.empty()) CloseAll();
  mMenuIdRegistry.clear();
  sceneview::ResetDocumentMenus(mMenu);
  mAnyItemTransparent = false;
  mSmoothingMode = SmoothingMode::None;
  mModels.push_back(std::make_unique<Model>());
  return Open(path);
}

bool Lumora::Open(const std::string& path) {
  return sceneview::OpenModelFile(
      *this, path,
      sceneview::LoadRollback(mModels, mMenuIdRegistry, mMenu, mSceneBoundsMax, mSceneBoundsMin, mNamedItemCount),
      [this] { FitCamera(); });
}

bool Lumora::LoadModel(const std::string& path) {
  return sceneview::LoadModelFile(*this, mProgressWindow, path, mSceneBoundsMax, mSceneBoundsMin, mModels);
}

std::string Lumora::OpenFileDialog() {
  return sceneview::RunFileDialog(sceneview::OpenModelRequest(mMainWindow.get()), false);
}

void Lumora::CloseAll() {
  mModels.clear();
  sceneview::EmptyBox(mSceneBoundsMin, mSceneBoundsMax);
  mNamedItemCount = 0;
}

void Lumora::AfterLoad() {
  mNamedItemCount = sceneview::CountNamedItems(mModels);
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
