#pragma once
// The application core of the editor and the viewer on top of the frame: the
// models and the scene box, the count of named items, the lights, world matrix,
// camera and axis gizmo, the fonts, the document steps New, Open, LoadModel and
// AfterLoad, the object menus and the progress window of long operations. The
// programs derive from it and add what only they do through the hooks below.
#include <array>
#include <cfloat>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Others/d3dApp.h"
#include "platform/gpu/Resources.h"
#include "platform/math/Matrix.h"
#include "platform/math/Vector.h"
#include "platform/text/FontWrapper.h"
#include "scene/Effects.h"
#include "scene/Model.h"
#include "scene/ProgressWindow.h"
#include "scene/Vertex.h"
#include "viewer/OrbitCamera.h"
#include "viewer/SceneViewMenus.h"

class ZuDHoles;

// Family of the font wrapper (and of the viewer's drill-hole names).
extern const std::wstring FontFamilyName;

class SceneViewApp : public D3DApp, public OrbitCamera {
 public:
  // gizmoArms: the axis gizmo's arms as shares of the scene box's extents.
  SceneViewApp(InstanceHandle instance, math::float3 gizmoArms);
  ~SceneViewApp() override;

  // Start-up after the device exists: the effect, the input layouts, the render
  // states and the fonts. False (after a message naming the file) when the effect
  // cannot be loaded.
  bool CreateSceneResources();

  // Frame operations.
  void OnResize() override;
  void UpdateScene(float deltaSeconds) override;
  // Starts a camera drag: the point is remembered and the mouse captured.
  void OnMouseDown(std::uint32_t buttons, int x, int y) override;
  void OnMouseUp(std::uint32_t buttons, int x, int y) override;
  // Orbit and pan, then the program's hover step.
  void OnMouseMove(std::uint32_t buttons, int x, int y) override;
  void OnMouseWheel(int wheelDelta) override;
  void CentreTarget() override;
  void VisibilityCommand(std::uint32_t command) override;
  void TransparencyCommand(std::uint32_t command) override;
  void RebuildObjectMenus() override;
  void UpdateProjection() override;
  void ApplyCameraView() override;
  // Closes everything, clears the menu entries, the smoothing mode and the
  // program's picks, then opens the path into a fresh empty model 0.
  bool New(const std::string& path) override;
  // The path, or the one chosen in the Open dialog when it is empty, loaded with
  // the after-load steps; then the camera fitted, the projection and the axis
  // gizmo. False, with the view untouched, when the load fails. A load that runs
  // out of memory is undone and a box says so.
  bool Open(const std::string& path) override;
  void Smooth(bool reapply) override;
  void PitsSmooth(bool reapply) override;

  // Documents.
  // The file as a new model with the menu entries of the items it numbered.
  // False, and nothing added, when the path names no file, when a project path
  // does not open as a regular file or there is no device (after "Model's archive
  // not found."), when the progress window cannot be made, or when the import
  // fails. std::bad_alloc, with nothing added but the scene box perhaps widened,
  // when memory runs out, GPU memory for the model's buffers too.
  bool LoadModel(const std::string& path);
  std::string OpenFileDialog();
  void CloseAll();
  // The count of named items and the smoothing of the mode re-applied.
  void AfterLoad();

  // Object menus: numbers for new items, their entries and the All/None checks.
  std::vector<std::uint32_t> AssignMenuIds();
  void AppendObjectMenuItems(std::uint32_t menuId);
  void SyncAllNoneChecks(std::uint32_t menuId);

  // Camera.
  // With unionOfModels, the scene box is first widened by every model that holds objects.
  void FitCamera(bool unionOfModels = false);
  void LightsFollowCamera();
  void BuildAxisGizmo();

  // A long operation's progress window (CreateProgressWindow), handed to the
  // caller and closed when the caller drops it; null when it cannot be made.
  std::unique_ptr<ProgressWindow> ShowProgress(const std::wstring& caption);

  // Read access for tests and tools.
  math::float3 SceneBoundsMin() const { return mSceneBoundsMin; }
  math::float3 SceneBoundsMax() const { return mSceneBoundsMax; }
  int NamedItemCount() const { return mNamedItemCount; }
  const gpu::RenderTargetView* BackBufferView() const { return mRenderTargetView.get(); }

 protected:
  // Program hooks: the selection that CloseAll drops, the picks that New drops,
  // the step of a mouse move after the camera's, the names of a drill-holes
  // object in the opaque pass (only while the names are shown).
  virtual void ClearSelection() {}
  virtual void ClearPicks() {}
  virtual void HoverStep(std::uint32_t /*buttons*/, int /*x*/, int /*y*/) {}
  virtual void DrawCollarNames(const ZuDHoles& /*holes*/, const math::float4x4& /*viewProj*/) {}

  bool Perspective() const;
  // The object menus over this application's models, registry and menu bar.
  sceneview::ObjectMenus SceneObjectMenus();
  // The axis gizmo as a line list, never antialiased.
  void DrawAxisGizmo();
  // The opaque pass, each drill-holes object followed by its names, then the
  // transparent pass while any item is transparent.
  void DrawModels(const math::float4x4& viewProj);
  // The fonts' frame ended and the back buffer presented.
  void EndFrame();

  std::array<DirectionalLight, 3> mDirLights;
  math::float4x4 mWorld = math::MatrixIdentity();
  std::int32_t mNamedItemCount = 0;
  std::vector<std::unique_ptr<Model>> mModels;
  math::float3 mSceneBoundsMin{FLT_MAX, FLT_MAX, FLT_MAX};
  math::float3 mSceneBoundsMax{-FLT_MAX, -FLT_MAX, -FLT_MAX};
  std::unique_ptr<gpu::Buffer> mGizmoVB;
  std::unique_ptr<gpu::Buffer> mGizmoIB;
  std::array<VertexPC, 4> mGizmoVertices{};
  std::array<std::uint32_t, 6> mGizmoIndices{};
  std::unique_ptr<text::FontFactory> mFontFactory;
  std::unique_ptr<text::FontWrapper> mFontWrapper;
  math::float4x4 mTexTransform{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}}};
  bool mAnyItemTransparent = false;

 private:
  // Reads the file into a new model appended to mModels (LoadModel without the menus).
  bool AddModelFile(const std::string& path);
  void AppendNewItemMenus();

  math::float3 mGizmoArms;
};
