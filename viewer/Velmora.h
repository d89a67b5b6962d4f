#pragma once
// The editor's application class: the scene (models, lights, camera, gizmo,
// fonts, picks and tool overlays) on top of the frame, and the document
// commands New, Open and Save.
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
#include "scene/PickRecord.h"
#include "scene/Vertex.h"
#include "viewer/OrbitCamera.h"
#include "viewer/ScenePickWorkers.h"
#include "viewer/SceneViewDocument.h"
#include "viewer/SceneViewMenus.h"

// Caption of the editor's main window.
inline constexpr wchar_t VelmoraCaption[] = L"Velmora 2014";

struct PickCamera;

class Velmora : public D3DApp, public OrbitCamera {
 public:
  explicit Velmora(InstanceHandle instance);
  ~Velmora() override;

  // Frame operations.
  void OnResize() override;
  void UpdateScene(float deltaSeconds) override;
  void DrawScene() override;
  void OnMouseMove(std::uint32_t buttons, int x, int y) override;
  void OnMouseDown(std::uint32_t buttons, int x, int y) override;
  void OnMouseUp(std::uint32_t buttons, int x, int y) override;
  void ClearSelectionCommand() override;
  void OnMouseWheel(int wheelDelta) override;
  void CentreTarget() override;
  void UpdateProjection() override;
  void ApplyCameraView() override;
  bool New(const std::string& path) override;
  [[nodiscard]] bool Open(const std::string& path) override;
  [[nodiscard]] bool Save() override;
  void Smooth(bool reapply) override;
  void PitsSmooth(bool reapply) override;
  void VisibilityCommand(std::uint32_t command) override;
  void TransparencyCommand(std::uint32_t command) override;
  void RebuildObjectMenus() override;

  // Start-up after the device exists: the effect, the input layouts, the render
  // states and the fonts. False (after a message naming the file) when the effect
  // cannot be loaded.
  [[nodiscard]] bool CreateSceneResources();

  // Documents.
  [[nodiscard]] bool LoadModel(const std::string& path);
  std::string OpenFileDialog();
  std::string SaveFileDialog();
  [[nodiscard]] bool SaveModel(const std::string& path);
  void CloseAll();
  void DropEmptyModels();
  void AfterLoad();

  // Camera.
  // With unionOfModels, the scene box is first widened by every model that holds objects.
  void FitCamera(bool unionOfModels);
  void LightsFollowCamera();
  void BuildAxisGizmo();

  // Object menus, picking and tools.
  std::vector<std::uint32_t> AssignMenuIds();
  void AppendObjectMenuItems(std::uint32_t menuId);
  void SyncAllNoneChecks(std::uint32_t menuId);
  void RemoveObjectMenuItems(std::uint32_t menuId);
  void UnregisterMenuId(std::uint32_t menuId);
  void ClearSelection();
  void HoverPickTriangles(int x, int y);
  void HoverPickVertices(int x, int y);
  void HoverPickSegments(int x, int y);
  void RecolourPicks(const std::vector<PickRecord>& picks);
  void RubberBandFollowMouse();
  void BuildHoverVertexSphere(const PickRecord& pick, float radius);
  void BuildHoverSegmentTube(const PickRecord& pick, float halfWidth);
  // The pick ray through the client point, in model space.
  void PickRay(int x, int y, math::float4& origin, math::float4& direction) const;
  void AddSelectedVertexSphere(const PickRecord& pick, float radius);
  void AddSelectedSegmentTube(const PickRecord& pick, float halfWidth);
  void RebuildRubberBand(const std::vector<PickRecord>& picks);
  void ContinuePolyline();
  void CreateDrawnLine(const std::vector<PickRecord>& picks);
  void CreateDrawnSurfaceSegment(const std::vector<PickRecord>& picks);
  void CreateDrawnTriangle(const std::vector<PickRecord>& picks);
  void DeletePickedPoint(const PickRecord& pick);
  void DeletePickedSegment(const PickRecord& pick);
  void DeletePickedTriangle(const PickRecord& pick);

  // Read access for tests and tools.
  const std::vector<std::unique_ptr<Model>>& Models() const { return mModels; }
  math::float3 SceneBoundsMin() const { return mSceneBoundsMin; }
  math::float3 SceneBoundsMax() const { return mSceneBoundsMax; }
  int NamedItemCount() const { return mNamedItemCount; }
  const gpu::RenderTargetView* BackBufferView() const { return mRenderTargetView.get(); }

 protected:
  std::array<DirectionalLight, 3> mDirLights;
  Material mSelectedMaterial;
  Material mHoverMaterial;
  math::float4x4 mWorld = math::MatrixTranslation(0.0f, 1.0f, 0.0f);
  std::int32_t mNamedItemCount = 0;
  std::vector<std::unique_ptr<Model>> mModels;
  PickRecord mHoverPick;
  std::vector<PickRecord> mClickedPicks;
  std::unique_ptr<ScenePickWorkers> mPickWorkers;
  math::float3 mSceneBoundsMin{FLT_MAX, FLT_MAX, FLT_MAX};
  math::float3 mSceneBoundsMax{-FLT_MAX, -FLT_MAX, -FLT_MAX};
  std::unique_ptr<gpu::Buffer> mGizmoVB;
  std::unique_ptr<gpu::Buffer> mGizmoIB;
  std::array<VertexPC, 4> mGizmoVertices{};
  std::array<std::uint32_t, 6> mGizmoIndices{};
  std::unique_ptr<text::FontFactory> mFontFactory;
  std::unique_ptr<text::FontWrapper> mFontWrapper;
  std::uint32_t mSphereIndexCount = 0;
  std::uint32_t mTubeIndexCount = 0;
  // Highlights of the hovered element (rebuilt every frame) and of the selection.
  std::unique_ptr<gpu::Buffer> mHoverSphereVB, mHoverSphereIB, mHoverTubeVB, mHoverTubeIB;
  std::vector<VertexPNC> mSelectedSphereVertices, mSelectedTubeVertices;
  std::vector<std::uint32_t> mSelectedSphereIndices, mSelectedTubeIndices;
  std::unique_ptr<gpu::Buffer> mSelectedSphereVB, mSelectedSphereIB, mSelectedTubeVB, mSelectedTubeIB;
  // The rubber band of the drawing tools.
  std::unique_ptr<gpu::Buffer> mRubberBandVB, mRubberBandIB;
  std::vector<VertexPC> mRubberBandVertices;
  std::vector<std::uint32_t> mRubberBandIndices;
  math::float4x4 mTexTransform{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}}};
  bool mAnyItemTransparent = false;

 private:
  bool Perspective() const;
  // The object menus over this application's models, registry and menu bar.
  sceneview::ObjectMenus SceneObjectMenus();
  void DrawCollarLabels(const ZuGeometryObject& holes, const math::float4x4& viewProj);
  void DrawHighlight(const PickRecord& pick, bool hover, std::uint32_t& vertexPicks, std::uint32_t& segmentPicks);
  // Picking and tools.
  PickCamera CurrentPickCamera() const;
  // The threads of the hover picks, made at the first pick.
  ScenePickWorkers& PickWorkers();
  math::float3 MousePoint() const;
  // The kind of record the hover pick of the mode makes; none where no hover pick runs.
  static PickKind HoverPickKindOf(MouseMode mode);
  void LeftClickTool();
  // After a tool ran out of memory: no selection, highlight or rubber band is
  // left half made, and nothing is hovered.
  void DropToolState();
  void ClickDrawingTool(bool hovered);
  void AppendDrawnItemMenus(const char* itemName, std::uint32_t kind);
  void DeletePicked(const PickRecord& pick,
                    void (Model::*deleteElement)(const PickRecord&, math::float3&, math::float3&, gpu::Device&, int&));
};
