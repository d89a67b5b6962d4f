#pragma once
// The editor's application class: on top of the application core, the picks,
// their highlights, the mouse tools and the Save command.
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
#include "viewer/SceneViewApp.h"

// Caption of the editor's main window.
inline constexpr wchar_t VelmoraCaption[] = L"Velmora 2014";

struct PickCamera;

class Velmora : public SceneViewApp {
 public:
  explicit Velmora(InstanceHandle instance);
  ~Velmora() override;

  // Frame operations.
  void UpdateScene(float deltaSeconds) override;
  void DrawScene() override;
  void OnMouseDown(std::uint32_t buttons, int x, int y) override;
  void ClearSelectionCommand() override;
  bool Save() override;

  // Documents.
  std::string SaveFileDialog();
  bool SaveModel(const std::string& path);
  void DropEmptyModels();

  // Object menus, picking and tools.
  void RemoveObjectMenuItems(std::uint32_t menuId);
  void UnregisterMenuId(std::uint32_t menuId);
  void ClearSelection() override;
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

 protected:
  void ClearPicks() override;
  void HoverStep(std::uint32_t buttons, int x, int y) override;
  void DrawCollarNames(const ZuDHoles& holes, const math::float4x4& viewProj) override;

  Material mSelectedMaterial;
  Material mHoverMaterial;
  PickRecord mHoverPick;
  std::vector<PickRecord> mClickedPicks;
  std::unique_ptr<ScenePickWorkers> mPickWorkers;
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

 private:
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
