#pragma once
// The editor's orbit camera: the eye on a sphere around a target, the seven
// fixed views, orbit, pan and zoom, the two projections, the fit to the scene
// box, the lights that follow the view and the axis gizmo at the target.
// Coordinates are stored axes: x east, y up, z north.
#include <array>
#include <cstdint>
#include <optional>

#include "Others/FrameTypes.h"
#include "platform/math/Matrix.h"
#include "platform/math/Vector.h"
#include "scene/Effects.h"
#include "scene/Vertex.h"

namespace camera {

inline constexpr float HalfPi = 1.5707964f;
inline constexpr float QuarterPi = 0.7853982f;
inline constexpr float Pi = 3.1415927f;
inline constexpr float PhiMin = 0.001f;
inline constexpr float PhiMax = 3.1405928f;
// A quarter degree per pixel of mouse travel.
inline constexpr float RadiansPerPixel = 0.25f * 0.017453292f;
inline constexpr float FieldOfViewMin = 1.0f;
inline constexpr float FieldOfViewMax = 80.0f;

struct ViewAngles {
  float theta = 0.0f;
  float phi = 0.0f;
};
// The angles of a view; none for a value outside 0 to 6.
std::optional<ViewAngles> AnglesOfView(CameraView view);

// target + radius * (-sin phi sin theta, cos phi, -sin phi cos theta)
math::float3 EyePosition(math::float3 target, float radius, float phi, float theta);

// Left-handed perspective (vertical field of view in degrees) and orthographic
// projections with the near plane at 1, row-vector convention.
math::float4x4 PerspectiveProjection(float aspect, float fieldOfViewDegrees, float farPlane);
math::float4x4 OrthographicProjection(float aspect, float height, float farPlane);

// The axis gizmo: the target and the ends of its x, y and z arms, as a line list.
inline constexpr std::array<std::uint32_t, 6> GizmoIndices{0, 1, 0, 2, 0, 3};
inline constexpr math::float4 GizmoColour{0.0f, 255.0f, 255.0f, 1.0f};
// Arm lengths as shares of the scene box's x, y and z extents: the editor's; the viewer draws longer arms.
inline constexpr math::float3 EditorGizmoArms{0.5f, 0.75f, 0.5f};
inline constexpr math::float3 ViewerGizmoArms{1.5f, 1.75f, 1.5f};
std::array<VertexPC, 4> GizmoVertices(math::float3 target, math::float3 boundsMin, math::float3 boundsMax,
                                      math::float3 arms = EditorGizmoArms);

}  // namespace camera

class OrbitCamera {
 public:
  // Left drag: orbit, with the polar angle kept short of the poles.
  void OrbitTo(int x, int y);
  // Right drag: moves the target along the screen's up and right so the scene follows the pointer.
  void PanTo(int x, int y);
  // The wheel without Shift: a turn away from the user zooms in (positive delta).
  void ZoomWheel(int delta, bool perspective);
  // Sets the angles of the view; other values change nothing.
  void SetCameraView(CameraView view);
  // Eye and view matrix from target, angles and radius.
  void UpdateEyeAndView();
  // The projection for the client size; false (projection kept) for an empty client area.
  bool UpdateProjectionFor(int clientWidth, int clientHeight, bool perspective);
  // Fits radius, pan step, orthographic height and far plane to the box and
  // centres the target in it. A box that is empty, of zero extent or not finite
  // keeps the previous camera; the result says whether it was fitted.
  bool FitToBox(math::float3 boundsMin, math::float3 boundsMax);
  // Light directions from the view: two along the view turned right and left, one from above.
  void LightsFollowView(std::array<DirectionalLight, 3>& lights) const;
  // Six pixels of the client height in world units at the target.
  float PickToleranceFor(int clientHeight, bool perspective) const;

  math::float3 mEyePos;
  math::float3 mTarget;
  float mPhi = camera::QuarterPi;
  float mTheta = camera::HalfPi;
  float mRadius = 0.0f;
  float mFarPlane = 0.0f;
  float mPanStep = 0.0f;
  float mOrthoHeight = 0.0f;
  float mFieldOfView = 45.0f;
  bool mLightsFollowCamera = true;
  std::int32_t mLastMouseX = 0;
  std::int32_t mLastMouseY = 0;
  math::float4x4 mView = math::MatrixIdentity();
  math::float4x4 mProj = math::MatrixIdentity();
  float mPickTolerance = 0.0f;
};
