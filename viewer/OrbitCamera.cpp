/*
 * Keeps the orbit camera's state: a target, polar and azimuth angles and a radius that place the
 * eye, plus field of view, orthographic height, pan step and far plane. The mouse and wheel
 * handlers change the angles, target or zoom. FitToBox sizes radius, pan step and far plane to the
 * scene box. UpdateEyeAndView and UpdateProjectionFor turn this state into matrices. They keep the
 * previous matrix whenever a result is not finite.
 */
#include "viewer/OrbitCamera.h"

#include <algorithm>
#include <cmath>

namespace camera {

namespace {

// Checks all 16 entries; a single NaN or infinity rejects the matrix.
bool IsFinite(const math::float4x4& m) {
  for (const auto& row : m.m) {
    for (const float value : row) {
      if (!std::isfinite(value)) return false;
    }
  }
  return true;
}

bool IsFinite(math::float3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The near plane is fixed, so the far plane alone sets the depth range.
constexpr float NearPlane = 1.0f;

}  // namespace

std::optional<ViewAngles> AnglesOfView(CameraView view) {
  switch (view) {
    case CameraView::View3D: return ViewAngles{HalfPi, QuarterPi};
    case CameraView::North: return ViewAngles{0.0f, HalfPi};
    case CameraView::South: return ViewAngles{Pi, HalfPi};
    case CameraView::East: return ViewAngles{HalfPi, HalfPi};
    case CameraView::West: return ViewAngles{-HalfPi, HalfPi};
    case CameraView::Top: return ViewAngles{Pi, PhiMax};
    case CameraView::Bottom: return ViewAngles{0.0f, PhiMin};
  }
  // Reached only for a value outside the enumerators.
  return std::nullopt;
}

math::float3 EyePosition(math::float3 target, float radius, float phi, float theta) {
  // With phi = HalfPi and theta = 0, the offset is (0, 0, −1), so the eye sits radius south of the
  // target and looks north.
  const math::float3 offset{-std::sin(phi) * std::sin(theta), std::cos(phi), -std::sin(phi) * std::cos(theta)};
  return target + offset * radius;
}

math::float4x4 PerspectiveProjection(float aspect, float fieldOfViewDegrees, float farPlane) {
  // This is half the vertical angle in radians, and h is its cotangent. For 45°, s ≈ 0.3927 and h
  // ≈ 2.414.
  const float s = fieldOfViewDegrees * Pi / 180.0f * 0.5f;
  const float h = std::cos(s) / std::sin(s);
  const float n = NearPlane;
  const float f = farPlane;
  math::float4x4 p;
  p.m[0][0] = h / aspect;
  p.m[1][1] = h;
  // With w = view z, depth z = n maps to 0 and z = f maps to f/f = 1.
  p.m[2][2] = f / (f - n);
  p.m[2][3] = 1.0f;
  p.m[3][2] = -n * f / (f - n);
  return p;
}

math::float4x4 OrthographicProjection(float aspect, float height, float farPlane) {
  const float n = NearPlane;
  const float f = farPlane;
  math::float4x4 p;
  // The visible width is aspect × height, so x spans −1 to 1 across it.
  p.m[0][0] = 2.0f / (aspect * height);
  p.m[1][1] = 2.0f / height;
  // Depth is linear here: z = n gives 0 and z = f gives 1.
  p.m[2][2] = 1.0f / (f - n);
  p.m[3][2] = -n / (f - n);
  p.m[3][3] = 1.0f;
  return p;
}

std::array<VertexPC, 4> GizmoVertices(math::float3 target, math::float3 boundsMin, math::float3 boundsMax,
                                      math::float3 arms) {
  math::float3 extent = boundsMax - boundsMin;
  // An empty box has no arms: every vertex sits at the target.
  if (!IsFinite(extent) || extent.x < 0.0f || extent.y < 0.0f || extent.z < 0.0f) extent = {};
  return {VertexPC{target, GizmoColour},
          VertexPC{target + math::float3{arms.x * extent.x, 0.0f, 0.0f}, GizmoColour},
          VertexPC{target + math::float3{0.0f, arms.y * extent.y, 0.0f}, GizmoColour},
          VertexPC{target + math::float3{0.0f, 0.0f, arms.z * extent.z}, GizmoColour}};
}

}  // namespace camera

void OrbitCamera::OrbitTo(int x, int y) {
  // Measures from mLastMouseX and mLastMouseY, which this method does not update. A drag to the
  // right makes dTheta negative, so theta grows.
  const float dTheta = static_cast<float>(mLastMouseX - x) * camera::RadiansPerPixel;
  const float dPhi = static_cast<float>(mLastMouseY - y) * camera::RadiansPerPixel;
  mPhi += dPhi;
  mTheta -= dTheta;
  // The clamp keeps the eye just off the poles, where the view direction would be parallel to the
  // fixed up vector (0, 1, 0).
  mPhi = std::clamp(mPhi, camera::PhiMin, camera::PhiMax);
}

void OrbitCamera::PanTo(int x, int y) {
  const float dTheta = static_cast<float>(mLastMouseX - x) * camera::RadiansPerPixel;
  const float dPhi = static_cast<float>(mLastMouseY - y) * camera::RadiansPerPixel;
  // The pan distance scales with mPanStep, which is set from the box's mean extent, so panning
  // moves at the same screen rate for any scene size.
  const float e = dPhi * mPanStep;
  const float g = dTheta * mPanStep;
  const float sinTheta = std::sin(mTheta), cosTheta = std::cos(mTheta);
  const float sinPhi = std::sin(mPhi), cosPhi = std::cos(mPhi);
  mTarget -= math::float3{sinTheta * cosPhi, sinPhi, cosTheta * cosPhi} * e;
  mTarget += math::float3{cosTheta, 0.0f, -sinTheta} * g;
}

void OrbitCamera::ZoomWheel(int delta, bool perspective) {
  if (perspective) {
    if (delta > 0) mFieldOfView = std::max(mFieldOfView - 1.0f, camera::FieldOfViewMin);
    if (delta < 0) mFieldOfView = std::min(mFieldOfView + 1.0f, camera::FieldOfViewMax);
  } else {
    // The two factors are not inverses: one step in and one step out leave 0.99 of the height.
    if (delta > 0) mOrthoHeight *= 0.9f;
    if (delta < 0) mOrthoHeight *= 1.1f;
  }
}

void OrbitCamera::SetCameraView(CameraView view) {
  if (const auto angles = camera::AnglesOfView(view)) {
    mTheta = angles->theta;
    mPhi = angles->phi;
  }
}

void OrbitCamera::UpdateEyeAndView() {
  mEyePos = camera::EyePosition(mTarget, mRadius, mPhi, mTheta);
  math::float3 direction = mTarget - mEyePos;
  // Before the first fit the eye sits on the target: look along the angles.
  if (math::Length(direction) == 0.0f || !camera::IsFinite(direction)) {
    direction = -(camera::EyePosition({}, 1.0f, mPhi, mTheta));
  }
  const math::float4x4 view = math::MatrixLookToLH(mEyePos, direction, {0.0f, 1.0f, 0.0f});
  // A non-finite matrix, such as one built from NaN angles, leaves the previous view in place.
  if (camera::IsFinite(view)) mView = view;
}

bool OrbitCamera::UpdateProjectionFor(int clientWidth, int clientHeight, bool perspective) {
  // A minimized or empty window would give a zero or infinite aspect.
  if (clientWidth <= 0 || clientHeight <= 0) return false;
  const float aspect = static_cast<float>(clientWidth) / static_cast<float>(clientHeight);
  const math::float4x4 projection = perspective
                                        ? camera::PerspectiveProjection(aspect, mFieldOfView, mFarPlane)
                                        : camera::OrthographicProjection(aspect, mOrthoHeight, mFarPlane);
  // A failed projection keeps mProj and returns false.
  if (!camera::IsFinite(projection)) return false;
  mProj = projection;
  return true;
}

// For an extent of (10, 4, 6), the orthographic height is 10, the pan step is 20/3 ≈ 6.67 and the
// radius is ≈ 13.33. The far plane is 250 + 150 + 333.3 ≈ 733.3.
bool OrbitCamera::FitToBox(math::float3 boundsMin, math::float3 boundsMax) {
  const math::float3 extent = boundsMax - boundsMin;
  if (!camera::IsFinite(extent) || extent.x < 0.0f || extent.y < 0.0f || extent.z < 0.0f) return false;
  // A single point has no size to fit to, and would give a zero radius and far plane.
  if (extent.x == 0.0f && extent.y == 0.0f && extent.z == 0.0f) return false;
  float orthoHeight = extent.z;
  if (extent.x > orthoHeight) orthoHeight = extent.x;
  if (extent.y > orthoHeight) orthoHeight = extent.y;
  const float panStep = (extent.y + extent.x + extent.z) / 3.0f;
  const float radius = 2.0f * panStep;
  const float farPlane = 25.0f * extent.x + 25.0f * extent.z + 25.0f * radius;
  const math::float3 centre = (boundsMin + boundsMax) * 0.5f;
  // Nothing is stored until every derived value is finite, so a failed fit changes no member.
  if (!std::isfinite(farPlane) || !std::isfinite(radius) || !camera::IsFinite(centre)) return false;
  mOrthoHeight = orthoHeight;
  mPanStep = panStep;
  mRadius = radius;
  mFarPlane = farPlane;
  mTarget = centre;
  return true;
}

void OrbitCamera::LightsFollowView(std::array<DirectionalLight, 3>& lights) const {
  if (!mLightsFollowCamera) return;
  // Column 2 of the left-handed view matrix holds the camera's forward axis in world coordinates.
  const math::float3 f{mView.m[0][2], mView.m[1][2], mView.m[2][2]};
  const float sinTheta = std::sin(mTheta), cosTheta = std::cos(mTheta);
  const float sinPhi = std::sin(mPhi);
  // The vector (cos θ, 0, −sin θ) is the same right vector that PanTo uses. Adding it turns the
  // light right, and subtracting it turns the next light left.
  lights[0].direction = math::Normalize({f.x + cosTheta, f.y, f.z - sinTheta});
  lights[1].direction = math::Normalize({f.x - cosTheta, f.y, f.z + sinTheta});
  lights[2].direction = math::Normalize({f.x - sinTheta * f.y, f.y - sinPhi * std::sqrt(f.x * f.x + f.y * f.y),
                                         f.z + cosTheta * f.y});
}

float OrbitCamera::PickToleranceFor(int clientHeight, bool perspective) const {
  // Without a client height, the stored tolerance is returned unchanged.
  if (clientHeight <= 0) return mPickTolerance;
  const float height = static_cast<float>(clientHeight);
  if (!perspective) return mOrthoHeight * 6.0f / height;
  // The visible height at distance d is 2d·tan(fov/2). For 45°, a height of 600 and d = 10: 0.4142
  // × 2 × 6 / 600 × 10 ≈ 0.083 world units.
  return std::tan(mFieldOfView * 0.5f * camera::Pi / 180.0f) * 2.0f * 6.0f / height *
         math::Length(mEyePos - mTarget);
}
