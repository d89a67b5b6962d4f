#include <algorithm>

#include "platform/win/Input.h"
#include "viewer/Velmora.h"

bool Velmora::Perspective() const { return mSettings.ProjectionType() == "Perspective"; }

void Velmora::OnMouseMove(std::uint32_t buttons, int x, int y) {
  const bool left = (buttons & win::MK_LBUTTON) != 0;
  const bool right = (buttons & win::MK_RBUTTON) != 0;
  if (mCameraView == CameraView::View3D) {
    if (left) {
      OrbitTo(x, y);
    } else if (right) {
      PanTo(x, y);
    }
  }
  if (!left && !right) {
    const bool space = win::KeyIsDown(win::VK_SPACE);
    switch (mMouseMode) {
      case MouseMode::PickTriangles:
      case MouseMode::DeleteTriangles: HoverPickTriangles(x, y); break;
      case MouseMode::PickVertices:
      case MouseMode::DeletePoints: HoverPickVertices(x, y); break;
      case MouseMode::PickLines:
      case MouseMode::DeleteLines: HoverPickSegments(x, y); break;
      case MouseMode::DrawLines:
      case MouseMode::DrawSurfaces:
      case MouseMode::DrawTriangles:
        HoverPickVertices(x, y);
        if (space) ClearSelection();
        break;
      case MouseMode::ChangeLinesColour:
        HoverPickSegments(x, y);
        if (space) {
          RecolourPicks(mClickedPicks);
          ClearSelection();
        }
        break;
      case MouseMode::ChangeTrianglesColour:
        HoverPickTriangles(x, y);
        if (space) {
          RecolourPicks(mClickedPicks);
          ClearSelection();
        }
        break;
      case MouseMode::Camera:
      case MouseMode::DrawPoints: break;
    }
  }
  mLastMouseX = x;
  mLastMouseY = y;
}

void Velmora::OnMouseWheel(int wheelDelta) {
  if (!win::KeyIsDown(win::VK_LSHIFT)) {
    ZoomWheel(wheelDelta, Perspective());
    UpdateProjection();
    return;
  }
  if (wheelDelta > 0) mGlobalAlpha -= 0.05f;
  if (wheelDelta < 0) mGlobalAlpha += 0.05f;
}

void Velmora::CentreTarget() {
  mTarget = {(mSceneBoundsMin.x + mSceneBoundsMax.x) * 0.5f, (mSceneBoundsMin.y + mSceneBoundsMax.y) * 0.5f,
             (mSceneBoundsMin.z + mSceneBoundsMax.z) * 0.5f};
}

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
  mGizmoVB.reset();
  mGizmoIB.reset();
  if (!md3dDevice) return;
  gpu::BufferDesc vertices;
  vertices.byteWidth = sizeof(VertexPC) * mGizmoVertices.size();
  vertices.usage = gpu::Usage::Immutable;
  vertices.bindFlags = gpu::BindVertexBuffer;
  md3dDevice->CreateBuffer(vertices, mGizmoVertices.data(), mGizmoVB);
  gpu::BufferDesc indices;
  indices.byteWidth = sizeof(std::uint32_t) * mGizmoIndices.size();
  indices.usage = gpu::Usage::Immutable;
  indices.bindFlags = gpu::BindIndexBuffer;
  md3dDevice->CreateBuffer(indices, mGizmoIndices.data(), mGizmoIB);
}
