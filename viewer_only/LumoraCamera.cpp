#include <cmath>

#include "viewer/SceneViewCamera.h"
#include "viewer_only/Lumora.h"

bool Lumora::Perspective() const { return mSettings.ProjectionType() == "Perspective"; }

// Orbit and pan only in the 3D view; there is no hover step.
void Lumora::OnMouseMove(std::uint32_t buttons, int x, int y) {
  sceneview::DragCamera(*this, mCameraView, buttons, x, y);
  mLastMouseX = x;
  mLastMouseY = y;
}

void Lumora::OnMouseWheel(int wheelDelta) {
  if (sceneview::TurnWheel(*this, mGlobalAlpha, wheelDelta, Perspective())) UpdateProjection();
}

void Lumora::CentreTarget() { mTarget = sceneview::BoxCentre(mSceneBoundsMin, mSceneBoundsMax); }

void Lumora::UpdateScene(float /*deltaSeconds*/) {
  UpdateEyeAndView();
  LightsFollowCamera();
  for (const auto& model : mModels) {
    for (ZuGeometryObject* object : model->Objects()) object->SetAlpha(mGlobalAlpha);
  }
}

void Lumora::ApplyCameraView() { SetCameraView(static_cast<int>(mCameraView)); }

void Lumora::UpdateProjection() { UpdateProjectionFor(mClientWidth, mClientHeight, Perspective()); }

void Lumora::FitCamera() { FitToBox(mSceneBoundsMin, mSceneBoundsMax); }

void Lumora::LightsFollowCamera() { LightsFollowView(mDirLights); }

// The gizmo's arms reach 1.5, 1.75 and 1.5 times the scene's x, y and z extents.
void Lumora::BuildAxisGizmo() {
  const math::float3 t = mTarget;
  float dx = mSceneBoundsMax.x - mSceneBoundsMin.x;
  float dy = mSceneBoundsMax.y - mSceneBoundsMin.y;
  float dz = mSceneBoundsMax.z - mSceneBoundsMin.z;
  // An empty box has no arms: every vertex sits at the target.
  if (!std::isfinite(dx + dy + dz) || dx < 0.0f || dy < 0.0f || dz < 0.0f) dx = dy = dz = 0.0f;
  const math::float4 colour = camera::GizmoColour;
  mGizmoVertices = {VertexPC{t, colour}, VertexPC{{t.x + 1.5f * dx, t.y, t.z}, colour},
                    VertexPC{{t.x, t.y + 1.75f * dy, t.z}, colour}, VertexPC{{t.x, t.y, t.z + 1.5f * dz}, colour}};
  mGizmoIndices = camera::GizmoIndices;
  sceneview::CreateGizmoBuffers(md3dDevice.get(), mGizmoVertices, mGizmoIndices, mGizmoVB, mGizmoIB);
}
