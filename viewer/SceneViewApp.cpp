/*
 * The shared application core: document loading, object menus, camera and mouse handling, and the
 * opaque and transparent draw passes over mModels. Open wraps LoadModel and AfterLoad in a
 * rollback that is undone only on std::bad_alloc. AddModelFile raises that exception itself when
 * an object lacks GPU buffers. The loaders widen the scene box through references, and FitCamera,
 * projection and gizmo building all read that box. Program-specific behaviour comes in through the
 * virtual hooks called from CloseAll, New, OnMouseMove and DrawModels.
 */
#include "viewer/SceneViewApp.h"

#include <algorithm>
#include <new>
#include <utility>

#include "Others/RasterizerState.h"
#include "platform/files/RegularFile.h"
#include "platform/win/Input.h"
#include "scene/GeometryKind.h"
#include "scene/ModelImport.h"
#include "scene/ProjectFileReader.h"
#include "scene/Smoothing.h"
#include "scene/ZuDHoles.h"
#include "viewer/SceneViewCamera.h"
#include "viewer/SceneViewDocument.h"
#include "viewer/SceneViewDraw.h"

const std::wstring FontFamilyName = L"Arial";

SceneViewApp::SceneViewApp(InstanceHandle instance, math::float3 gizmoArms)
    : D3DApp(instance), mGizmoArms(gizmoArms) {
  mDirLights = sceneview::SceneLights();
}

SceneViewApp::~SceneViewApp() {
  // The models, the gizmo buffers and the fonts are released before ReleaseDrawingResources.
  mModels.clear();
  mGizmoVB.reset();
  mGizmoIB.reset();
  mFontWrapper.reset();
  mFontFactory.reset();
  sceneview::ReleaseDrawingResources();
}

bool SceneViewApp::CreateSceneResources() {
  // Only a failure of the drawing resources is fatal. Without a font factory or wrapper,
  // mFontWrapper stays null, and EndFrame checks for that.
  if (!sceneview::CreateDrawingResources(*md3dDevice, *md3dImmediateContext)) return false;
  mFontFactory = text::FontFactory::Create(text::FontWrapperVersion);
  if (mFontFactory) mFontWrapper = mFontFactory->CreateFontWrapper(*md3dDevice, FontFamilyName);
  return true;
}

// Documents.

bool SceneViewApp::New(const std::string& path) {
  if (!mModels.empty()) CloseAll();
  mMenuIdRegistry.clear();
  sceneview::ResetDocumentMenus(mMenu);
  mAnyItemTransparent = false;
  ClearPicks();
  mSmoothingMode = SmoothingMode::None;
  // The empty model pushed here is model 0, so loaded files follow it. FitCamera skips it because
  // it holds no objects.
  mModels.push_back(std::make_unique<Model>());
  return Open(path);
}

bool SceneViewApp::Open(const std::string& path) {
  // The rollback captures the models, menus, registry, bounds and named count as they are on
  // entry.
  sceneview::LoadRollback rollback(mModels, mMenuIdRegistry, mMenu, mSceneBoundsMax, mSceneBoundsMin,
                                   mNamedItemCount);
  // If the dialog returns an empty path, AddModelFile shows ModelNotFoundMessage and the call
  // returns false.
  const std::string chosen = path.empty() ? OpenFileDialog() : path;
  try {
    // A plain false return does not undo anything, because AddModelFile adds nothing when it
    // fails.
    if (!LoadModel(chosen)) return false;
    AfterLoad();
  } catch (const std::bad_alloc&) {
    rollback.Undo();
    sceneview::ShowMessage(LoadOutOfMemoryMessage);
    return false;
  }
  // Fits to the scene box as the loader widened it, without re-uniting the models.
  FitCamera(false);
  UpdateProjection();
  BuildAxisGizmo();
  return true;
}

bool SceneViewApp::LoadModel(const std::string& path) {
  if (!AddModelFile(path)) return false;
  AppendNewItemMenus();
  return true;
}

bool SceneViewApp::AddModelFile(const std::string& path) {
  const ModelFileName file = SplitModelFileName(path);
  gpu::Device* device = md3dDevice.get();
  if (path.empty() || file.name.empty() || device == nullptr) {
    sceneview::ShowMessage(ModelNotFoundMessage);
    return false;
  }
  auto model = std::make_unique<Model>();
  if (projectfile::IsProjectExtension(file.extension)) {
    // The reader would take a pipe, a device or a folder as an empty file.
    if (!files::IsRegularFile(path)) {
      sceneview::ShowMessage(ModelNotFoundMessage);
      return false;
    }
    const std::unique_ptr<ProgressWindow> progress = ShowProgress(LoadingCaption);
    if (!progress) return false;
    // The bounds are passed by reference and are widened during the read, before the buffer check
    // below. This is why the box can stay widened after a bad_alloc.
    model->LoadProjectFile(path, mSceneBoundsMax, mSceneBoundsMin, *device, progress.get());
  } else if (!ImportModelFile(*model, path, file.extension, mSceneBoundsMax, mSceneBoundsMin, *device)) {
    return false;  // as any file the importer cannot read (also one that is not a regular file): no message
  }
  // An object left without some of its buffers is one the GPU had no memory for.
  for (const auto& object : model->objects) {
    // The model is still held only by this function, so the throw destroys it unadded, and Open's
    // rollback takes over.
    if (!object->BuffersComplete()) throw std::bad_alloc();
  }
  mModels.push_back(std::move(model));
  return true;
}

void SceneViewApp::AppendNewItemMenus() {
  sceneview::ObjectMenus menus = SceneObjectMenus();
  // Only the items just numbered get entries and their All/None checks.
  for (const std::uint32_t menuId : menus.AssignMenuIds()) {
    menus.AppendItemEntries(menuId);
    menus.SyncAllNoneChecks(menuId);
  }
}

std::unique_ptr<ProgressWindow> SceneViewApp::ShowProgress(const std::wstring& caption) {
  if (!CreateProgressWindow(caption)) return nullptr;
  // Moving out of the member hands ownership to the caller and leaves mProgressWindow empty for
  // the next operation.
  return std::move(mProgressWindow);
}

std::string SceneViewApp::OpenFileDialog() {
  return sceneview::RunFileDialog(sceneview::OpenModelRequest(mMainWindow.get()), false);
}

void SceneViewApp::CloseAll() {
  mModels.clear();
  sceneview::EmptyBox(mSceneBoundsMin, mSceneBoundsMax);
  ClearSelection();
  mNamedItemCount = 0;
}

void SceneViewApp::AfterLoad() {
  mNamedItemCount = sceneview::CountNamedItems(mModels);
  // The mode holds a single value, so at most one smoothing runs, with reapply set.
  if (mSmoothingMode == SmoothingMode::Smoothing) Smooth(true);
  if (mSmoothingMode == SmoothingMode::PitsSmoothing) PitsSmooth(true);
}

void SceneViewApp::Smooth(bool reapply) {
  // Without a device, smoothing does nothing.
  if (md3dDevice) SmoothModels(mModels, SmoothingWalk::Smooth, reapply, *md3dDevice);
}

void SceneViewApp::PitsSmooth(bool reapply) {
  if (md3dDevice) SmoothModels(mModels, SmoothingWalk::PitsSmooth, reapply, *md3dDevice);
}

// Object menus.

sceneview::ObjectMenus SceneViewApp::SceneObjectMenus() { return {mModels, mMenuIdRegistry, mMenu}; }

// Each call builds a fresh ObjectMenus over the same members, so no menu state lives outside them.
std::vector<std::uint32_t> SceneViewApp::AssignMenuIds() { return SceneObjectMenus().AssignMenuIds(); }

void SceneViewApp::AppendObjectMenuItems(std::uint32_t menuId) { SceneObjectMenus().AppendItemEntries(menuId); }

void SceneViewApp::SyncAllNoneChecks(std::uint32_t menuId) { SceneObjectMenus().SyncAllNoneChecks(menuId); }

void SceneViewApp::VisibilityCommand(std::uint32_t command) { SceneObjectMenus().VisibilityCommand(command); }

void SceneViewApp::TransparencyCommand(std::uint32_t command) {
  SceneObjectMenus().TransparencyCommand(command, mAnyItemTransparent);
}

void SceneViewApp::RebuildObjectMenus() { SceneObjectMenus().RebuildAll(); }

// Camera and mouse.

bool SceneViewApp::Perspective() const { return mSettings.ProjectionType() == "Perspective"; }

void SceneViewApp::OnResize() {
  D3DApp::OnResize();
  // The projection is updated only while mRadius is positive.
  if (mRadius > 0.0f) UpdateProjection();
}

void SceneViewApp::UpdateScene(float /*deltaSeconds*/) {
  UpdateEyeAndView();
  LightsFollowCamera();
  for (const auto& model : mModels) {
    // Alpha is pushed to every object every frame, so a wheel change to mGlobalAlpha shows on the
    // next frame.
    for (const auto& object : model->objects) object->SetAlpha(mGlobalAlpha);
  }
}

void SceneViewApp::OnMouseDown(std::uint32_t /*buttons*/, int x, int y) {
  mLastMouseX = x;
  mLastMouseY = y;
  if (mMainWindow) win::SetCapture(*mMainWindow);
}

void SceneViewApp::OnMouseUp(std::uint32_t /*buttons*/, int /*x*/, int /*y*/) { win::ReleaseCapture(); }

void SceneViewApp::OnMouseMove(std::uint32_t buttons, int x, int y) {
  // The drag and the hover step run while mLastMouseX and mLastMouseY still hold the previous
  // point.
  sceneview::DragCamera(*this, mCameraView, buttons, x, y);
  HoverStep(buttons, x, y);
  mLastMouseX = x;
  mLastMouseY = y;
}

void SceneViewApp::OnMouseWheel(int wheelDelta) {
  if (sceneview::TurnWheel(*this, mGlobalAlpha, wheelDelta, Perspective())) UpdateProjection();
}

void SceneViewApp::CentreTarget() { mTarget = sceneview::BoxCentre(mSceneBoundsMin, mSceneBoundsMax); }

void SceneViewApp::ApplyCameraView() { SetCameraView(mCameraView); }

void SceneViewApp::UpdateProjection() { UpdateProjectionFor(mClientWidth, mClientHeight, Perspective()); }

void SceneViewApp::FitCamera(bool unionOfModels) {
  if (unionOfModels) {
    for (const auto& model : mModels) {
      // Models without objects are skipped, so they cannot pull the box.
      if (model->objectCount == 0) continue;
      mSceneBoundsMax = {std::max(mSceneBoundsMax.x, model->boundsMax.x), std::max(mSceneBoundsMax.y, model->boundsMax.y),
                         std::max(mSceneBoundsMax.z, model->boundsMax.z)};
      mSceneBoundsMin = {std::min(mSceneBoundsMin.x, model->boundsMin.x), std::min(mSceneBoundsMin.y, model->boundsMin.y),
                         std::min(mSceneBoundsMin.z, model->boundsMin.z)};
    }
  }
  FitToBox(mSceneBoundsMin, mSceneBoundsMax);
}

void SceneViewApp::LightsFollowCamera() { LightsFollowView(mDirLights); }

void SceneViewApp::BuildAxisGizmo() {
  mGizmoVertices = camera::GizmoVertices(mTarget, mSceneBoundsMin, mSceneBoundsMax, mGizmoArms);
  mGizmoIndices = camera::GizmoIndices;
  // Buffers are rebuilt from the current target and box, so this follows any change to either.
  sceneview::CreateGizmoBuffers(md3dDevice.get(), mGizmoVertices, mGizmoIndices, mGizmoVB, mGizmoIB);
}

// Drawing.

void SceneViewApp::DrawAxisGizmo() {
  gpu::Device& device = *md3dDevice;
  gpu::Context& context = *md3dImmediateContext;
  // Antialiasing is switched off only around the gizmo, and restored after it.
  if (mAntialiasedLines) ApplyRasterizerState(device, context, mFillMode, mCullMode, false);
  sceneview::DrawLineList(context, mGizmoVB.get(), mGizmoIB.get(), static_cast<unsigned>(mGizmoIndices.size()));
  if (mAntialiasedLines) ApplyRasterizerState(device, context, mFillMode, mCullMode, true);
}

void SceneViewApp::DrawModels(const math::float4x4& viewProj) {
  gpu::Context& context = *md3dImmediateContext;
  for (const auto& model : mModels) {
    for (const auto& object : model->objects) {
      sceneview::SetMaterial(object->mMaterial);
      object->Draw(context, false);
      if (!mCollarNamesVisible || object->mKind != KindDHoles) continue;
      // The kind check comes first. The dynamic_cast then skips any DHoles-kind object that is not
      // a ZuDHoles.
      if (const auto* holes = dynamic_cast<const ZuDHoles*>(object.get())) DrawCollarNames(*holes, viewProj);
    }
  }
  // The second pass draws each object's transparent part, again setting its material.
  if (!mAnyItemTransparent) return;
  for (const auto& model : mModels) {
    for (const auto& object : model->objects) {
      sceneview::SetMaterial(object->mMaterial);
      object->Draw(context, true);
    }
  }
}

void SceneViewApp::EndFrame() {
  // The fonts end their frame before the back buffer is presented.
  if (mFontWrapper) mFontWrapper->EndFrame();
  if (mSwapChain) gpu::IgnoreResult(mSwapChain->Present(0, 0));  // a lost frame shows at the next
}
