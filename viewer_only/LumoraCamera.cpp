/*
 * Camera glue for the viewer: mouse drag and wheel, target, projection, fitting, lights and the
 * axis gizmo, each handing this application's bounds, client size or projection setting to shared
 * camera helpers. UpdateScene runs once a frame and pushes the one global alpha onto every object.
 */
#include <cmath>

#include "viewer/SceneViewCamera.h"
#include "viewer_only/Lumora.h"

// Any setting other than exactly "Perspective" gives the other projection.
bool Lumora::Perspective() const { return mSettings.ProjectionType() == "Perspective"; }

// Orbit and pan only in the 3D view; there is no hover step.
void Lumora::OnMouseMove(std::uint32_t buttons, int x, int y) {
  sceneview::DragCamera(*this, mCameraView, buttons, x, y);
  // Stored after the drag, so the next drag step starts from this position.
  mLastMouseX = x;
  mLastMouseY = y;
}

void Lumora::OnMouseWheel(int wheelDelta) {
  // The projection is rebuilt only when the wheel step reports a change.
  if (sceneview::TurnWheel(*this, mGlobalAlpha, wheelDelta, Perspective())) UpdateProjection();
}

void Lumora::CentreTarget() { mTarget = sceneview::BoxCentre(mSceneBoundsMin, mSceneBoundsMax); }

void Lumora::UpdateScene(float /*deltaSeconds*/) {
  UpdateEyeAndView();
  LightsFollowCamera();
  for (const auto& model : mModels) {
    // Alpha is set on every object each frame, so a change to the global alpha reaches all of them
    // by the next frame.
    for (ZuGeometryObject* object : model->Objects()) object->SetAlpha(mGlobalAlpha);
  }
}

void Lumora::ApplyCameraView() { SetCameraView(static_cast<int>(mCameraView)); }

void Lumora::UpdateProjection() { UpdateProjectionFor(mClientWidth, mClientHeight, Perspective()); }

void Lumora::FitCamera() { FitToBox(mSceneBoundsMin, mSceneBoundsMax); }

void Lumora::LightsFollowCamera() { LightsFollowView(mDirLights); }

// The gizmo's arms reach 1.5, 1.75 and 1.5 times the scene's x, y and z extents.
void Lumora::BuildAxisGizmo() {
  mGizmoVertices = camera::GizmoVertices(mTarget, mSceneBoundsMin, mSceneBoundsMax, camera::ViewerGizmoArms);
  mGizmoIndices = camera::GizmoIndices;
  sceneview::CreateGizmoBuffers(md3dDevice.get(), mGizmoVertices, mGizmoIndices, mGizmoVB, mGizmoIB);
}
