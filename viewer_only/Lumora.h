#pragma once
// The viewer's application class: models, lights, camera, axis gizmo and the
// drill-hole names on top of the frame, and the document commands New and
// Open. Nothing is edited or saved.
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
#include "platform/text/TextLayout.h"
#include "scene/Effects.h"
#include "scene/Model.h"
#include "scene/Vertex.h"
#include "viewer/OrbitCamera.h"
#include "viewer/SceneViewMenus.h"

inline constexpr wchar_t LumoraCaption[] = L"Lumora 2014";
// Family of the font wrapper and of the drill-hole names.
extern const std::wstring FontFamilyName;
// Size and box of a drill-hole name.
inline constexpr float LabelFontSize = 12.5f;
inline constexpr float LabelBoxSize = 100.0f;

class Lumora : public Direct3DApplication, public OrbitCamera {
 public:
  explicit Lumora(InstanceHandle instance);
  ~Lumora() override;

  // Settings, main window and device (false at the first that fails), then the
  // effect, input layouts, render states, fonts and the names' text format, then
  // New with the command line.
  bool StartUp(const std::string& commandLine);

  // Frame operations.
  void OnResize() override;
  void UpdateScene(float deltaSeconds) override;
  void DrawScene() override;
  void OnMouseDown(std::uint32_t buttons, int x, int y) override;
  void OnMouseUp(std::uint32_t buttons, int x, int y) override;
  void OnMouseMove(std::uint32_t buttons, int x, int y) override;
  void OnMouseWheel(int wheelDelta) override;
  void CentreTarget() override;
  void VisibilityCommand(std::uint32_t command) override;
  void TransparencyCommand(std::uint32_t command) override;
  void RebuildObjectMenus() override;
  void UpdateProjection() override;
  void ApplyCameraView() override;
  bool New(const std::string& path) override;
  [[nodiscard]] bool Open(const std::string& path) override;
  void Smooth(bool reapply) override;
  void PitsSmooth(bool reapply) override;

  // Documents.
  [[nodiscard]] bool LoadModel(const std::string& path);
  std::string OpenFileDialog();
  void CloseAll();
  void AfterLoad();

  // Object menus: numbers for new items, their entries and the All/None checks.
  std::vector<std::uint32_t> AssignMenuIds();
  void AppendObjectMenuItems(std::uint32_t menuId);
  void SyncAllNoneChecks(std::uint32_t menuId);

  // Camera.
  void FitCamera();
  void LightsFollowCamera();
  void BuildAxisGizmo();

  // One name, its text laid out in a 100 x 100 box with the top left at (x, y).
  void DrawLabel(float x, float y, std::uint32_t colour, const std::wstring& text);

  // Read access for tests.
  std::vector<Model*> Models() const;
  math::float3 SceneBoundsMin() const { return mSceneBoundsMin; }
  math::float3 SceneBoundsMax() const { return mSceneBoundsMax; }
  int NamedItemCount() const { return mNamedItemCount; }
  const gpu::RenderTargetView* BackBufferView() const { return mRenderTargetView.get(); }

 protected:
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
  std::shared_ptr<text::LayoutFactory> mDWriteFactory;
  std::unique_ptr<text::TextFormat> LabelTextFormat;
  math::float4x4 mTexTransform{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}}};
  bool mAnyItemTransparent = false;

 private:
  bool Perspective() const;
  // The object menus over this application's models, registry and menu bar.
  sceneview::ObjectMenus SceneObjectMenus();
};

// The viewer's program: Lumora::StartUp, then the message loop; StartUpFailureExitCode,
// as in the editor, when start-up failed.
int RunLumora(const std::string& commandLine);
