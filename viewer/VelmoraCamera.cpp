#include <algorithm>
#include <new>

#include "platform/win/Input.h"
#include "viewer/SceneViewCamera.h"
#include "viewer/Velmora.h"

bool Velmora::Perspective() const { return mSettings.ProjectionType() == "Perspective"; }

void Velmora::OnMouseMove(std::uint32_t buttons, int x, int y) {
  sceneview::DragCamera(*this, mCameraView, buttons, x, y);
  if ((buttons & (win::MK_LBUTTON | win::MK_RBUTTON)) == 0) {
    switch (HoverPickKindOf(mMouseMode)) {
      case PickTriangle: HoverPickTriangles(x, y); break;
      case PickVertex: HoverPickVertices(x, y); break;
      case PickSegment: HoverPickSegments(x, y); break;
      case PickNone: break;
    }
    switch (mMouseMode) {
      case MouseMode::DrawLines:
      case MouseMode::DrawSurfaces:
      case MouseMode::DrawTriangles:
        if (win::KeyIsDown(win::VK_SPACE)) ClearSelection();
        break;
      case MouseMode::ChangeLinesColour:
      case MouseMode::ChangeTrianglesColour:
        if (win::KeyIsDown(win::VK_SPACE)) {
          try {
            RecolourPicks(mClickedPicks);
          } catch (const std::bad_alloc&) {
            DropToolState();
            throw;
          }
          ClearSelection();
        }
        break;
      default: break;
    }
  }
  mLastMouseX = x;
  mLastMouseY = y;
}

void Velmora::OnMouseWheel(int wheelDelta) {
  if (sceneview::TurnWheel(*this, mGlobalAlpha, wheelDelta, Perspective())) UpdateProjection();
}

void Velmora::CentreTarget() { mTarget = sceneview::BoxCentre(mSceneBoundsMin, mSceneBoundsMax); }

void Velmora::UpdateScene(float /*deltaSeconds*/) {
  UpdateEyeAndView();
  LightsFollowCamera();
  for (const auto& model : mModels) {
    for (const auto& object : model->objects) object->SetAlpha(mGlobalAlpha);
  }
  if (!mRubberBandVertices.empty()) RubberBandFollowMouse();
  mPickTolerance = PickToleranceFor(mClientHeight, Perspective());
}

void Velmora::ApplyCameraView() { SetCameraView(static_cast<int>(mCameraView)); }

void Velmora::UpdateProjection() { UpdateProjectionFor(mClientWidth, mClientHeight, Perspective()); }

void Velmora::FitCamera(bool unionOfModels) {
  if (unionOfModels) {
    for (const auto& model : mModels) {
      if (model->objectCount == 0) continue;
      mSceneBoundsMax = {std::max(mSceneBoundsMax.x, model->boundsMax.x), std::max(mSceneBoundsMax.y, model->boundsMax.y),
                         std::max(mSceneBoundsMax.z, model->boundsMax.z)};
      mSceneBoundsMin = {std::min(mSceneBoundsMin.x, model->boundsMin.x), std::min(mSceneBoundsMin.y, model->boundsMin.y),
                         std::min(mSceneBoundsMin.z, model->boundsMin.z)};
    }
  }
  FitToBox(mSceneBoundsMin, mSceneBoundsMax);
}

void Velmora::LightsFollowCamera() { LightsFollowView(mDirLights); }

void Velmora::BuildAxisGizmo() {
  mGizmoVertices = camera::GizmoVertices(mTarget, mSceneBoundsMin, mSceneBoundsMax);
  mGizmoIndices = camera::GizmoIndices;
  sceneview::CreateGizmoBuffers(md3dDevice.get(), mGizmoVertices, mGizmoIndices, mGizmoVB, mGizmoIB);
}
