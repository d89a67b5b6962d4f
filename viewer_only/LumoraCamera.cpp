#include <cmath>

#include "platform/win/Input.h"
#include "viewer_only/Lumora.h"

bool Lumora::Perspective() const { return mSettings.ProjectionType() == "Perspective"; }

// Orbit and pan only in the 3D view; there is no hover step.
void Lumora::OnMouseMove(std::uint32_t buttons, int x, int y) {
  if (mCameraView == CameraView::View3D) {
    if ((buttons & win::MK_LBUTTON) != 0) {
      OrbitTo(x, y);
    } else if ((buttons & win::MK_RBUTTON) != 0) {
      PanTo(x, y);
    }
  }
  mLastMouseX = x;
  mLastMouseY = y;
}

void Lumora::OnMouseWheel(int wheelDelta) {
  if (!win::KeyIsDown(win::VK_LSHIFT)) {
    ZoomWheel(wheelDelta, Perspective());
    UpdateProjection();
    return;
  }
  if (wheelDelta > 0) mGlobalAlpha -= 0.05f;
  if (wheelDelta < 0) mGlobalAlpha += 0.05f;
}

void Lumora::CentreTarget() {
  mTarget = {(mSceneBoundsMin.x + mSceneBoundsMax.x) * 0.5f, (mSceneBoundsMin.y + mSceneBoundsMax.y) * 0.5f,
             (mSceneBoundsMin.z + mSceneBoundsMax.z) * 0.5f};
}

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
