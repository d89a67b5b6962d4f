// Mouse drags and the wheel: steps, thresholds and limits.
#include <cmath>
#include <functional>

#include "PentaroFixture.h"
#include "legacy/MenuTexts.h"
#include "platform/win/Input.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/Window.h"

#include <QWidget>

namespace pentaro::testing {
namespace {

using win::MK_CONTROL;
using win::MK_SHIFT;
using win::MK_XBUTTON1;

// Each test starts from the program opened on the red-triangle file, so the viewer state holds the
// values that open sets.
class ControlsTest : public PentaroTest {
 protected:
  void SetUp() override {
    PentaroTest::SetUp();
    Start(RedTriangleFile());
  }
  // A drag begun at (200, 200) and moved by (dx, dy) per message.
  void Drag(win::MessageKind button, std::uint32_t flags, int dx, int dy, int messages) {
    // Each move adds the step to a running position, so a drag ends at (200 + messages·dx, 200 +
    // messages·dy) and every message is a separate step; moves repeat the button's flags so
    // key-dependent modes stay selected.
    int x = 200, y = 200;
    Mouse(button, x, y, flags);
    for (int i = 0; i < messages; ++i) {
      x += dx;
      y += dy;
      Mouse(win::WM_MOUSEMOVE, x, y, flags);
    }
  }
};

// One row of the drag table: the button and key flags that start the drag, whether auto-turn must
// be checked, the motion per message and the message count, the field to read afterwards and its
// expected value.
struct DragCase {
  const char* name;
  win::MessageKind button;
  std::uint32_t flags;
  bool autoTurn;
  int dx, dy, messages;
  std::function<float(const ViewerState&)> value;
  std::function<float(const ViewerState&)> expected;  // from the state before the drag
};

// Accessors let a row name the state field it reads.
float Elevation(const ViewerState& s) { return s.cameraElevation; }
float Azimuth(const ViewerState& s) { return s.cameraAzimuth; }
float LightElevation(const ViewerState& s) { return s.lightElevation; }
float LightAzimuth(const ViewerState& s) { return s.lightAzimuth; }
float Spin(const ViewerState& s) { return s.cameraSpin; }
float LightSpin(const ViewerState& s) { return s.lightSpin; }
float Distance(const ViewerState& s) { return s.cameraDistance; }
// An expected value that ignores the state before the drag.
auto Fixed(float v) {
  return [v](const ViewerState&) { return v; };
}

// A step does not depend on the size of the motion: one message of 50 pixels up takes elevation
// from 45 to 44, and three messages of 30 pixels left take azimuth from 0 to -3.
TEST_F(ControlsTest, DragModesStepOncePerMessageWithinTheirLimits) {
  using win::WM_LBUTTONDOWN;
  using win::WM_RBUTTONDOWN;
  // Moving up lowers camera elevation toward -89 and raises light elevation toward 90. Light left
  // turns azimuth 240 into 239, and spin with auto-turn goes from 5 to 6 within ±45. Slow zoom
  // moves by 1% of the scene size but never below 1, and light spin rises moving left, within ±5.
  const DragCase cases[] = {
      {"rotate, 50 pixels up is one degree", WM_LBUTTONDOWN, 0, false, 0, -50, 1, Elevation, Fixed(44.0f)},
      {"rotate, 1 pixel right", WM_LBUTTONDOWN, 0, false, 1, 0, 1, Azimuth, Fixed(1.0f)},
      {"rotate, 30 pixels left", WM_LBUTTONDOWN, 0, false, -30, 0, 3, Azimuth, Fixed(-3.0f)},
      {"rotate, up to the limit", WM_LBUTTONDOWN, 0, false, 0, -1, 200, Elevation, Fixed(-89.0f)},
      {"rotate, down to the limit", WM_LBUTTONDOWN, 0, false, 0, 1, 200, Elevation, Fixed(89.0f)},
      {"light, up", WM_LBUTTONDOWN, MK_CONTROL, false, 0, -5, 1, LightElevation, Fixed(51.0f)},
      {"light, up to the limit", WM_LBUTTONDOWN, MK_CONTROL, false, 0, -1, 100, LightElevation, Fixed(90.0f)},
      {"light, down to the limit", WM_LBUTTONDOWN, MK_CONTROL, false, 0, 1, 300, LightElevation, Fixed(-90.0f)},
      {"light, left", WM_LBUTTONDOWN, MK_CONTROL, false, -2, 0, 1, LightAzimuth, Fixed(239.0f)},
      {"spin, right", WM_LBUTTONDOWN, 0, true, 1, 0, 1, Spin, Fixed(6.0f)},
      {"spin, right to the limit", WM_LBUTTONDOWN, 0, true, 7, 0, 60, Spin, Fixed(45.0f)},
      {"spin, left to the limit", WM_LBUTTONDOWN, 0, true, -1, 0, 60, Spin, Fixed(-45.0f)},
      {"spin, up tilts the camera", WM_LBUTTONDOWN, 0, true, 0, -3, 2, Elevation, Fixed(43.0f)},
      {"slow zoom, up", WM_RBUTTONDOWN, MK_SHIFT, false, 0, -4, 1, Distance,
       [](const ViewerState& s) { return s.cameraDistance - s.sceneSize * 0.01f; }},
      {"slow zoom, down", WM_RBUTTONDOWN, MK_SHIFT, false, 0, 4, 1, Distance,
       [](const ViewerState& s) { return s.cameraDistance + s.sceneSize * 0.01f; }},
      {"slow zoom, never below 1", WM_RBUTTONDOWN, MK_SHIFT, false, 0, -1, 400, Distance, Fixed(1.0f)},
      {"light spin, left", WM_RBUTTONDOWN, MK_CONTROL, false, -1, 0, 1, LightSpin, Fixed(1.0f)},
      {"light spin, left to the limit", WM_RBUTTONDOWN, MK_CONTROL, false, -3, 0, 20, LightSpin, Fixed(5.0f)},
      {"light spin, right to the limit", WM_RBUTTONDOWN, MK_CONTROL, false, 3, 0, 20, LightSpin, Fixed(-5.0f)},
  };
  for (const DragCase& c : cases) {
    // Names the failing row in any assertion message.
    SCOPED_TRACE(c.name);
    // Start values of each case: those after the open, auto-turn as asked.
    ViewerState& s = State();
    // Every row resets these fields because the previous row's drag changed them; the distance is
    // tied to the scene size so zoom rows scale with the scene.
    s.cameraElevation = 45.0f;
    s.cameraAzimuth = 0.0f;
    s.lightElevation = 50.0f;
    s.lightAzimuth = 240.0f;
    s.lightSpin = 0.0f;
    // Auto-turn rows start with spin 5, which is why "spin, right" expects 6.
    s.cameraSpin = c.autoTurn ? 5.0f : 0.0f;
    s.cameraDistance = 2.0f * s.sceneSize;
    // Command flips the check mark and the mark carries over between rows, so it is sent only when
    // the state differs from the row's.
    if (Checked(cmd::AutoTurn) != c.autoTurn) Command(cmd::AutoTurn);
    // The expected value is taken before the drag changes the state.
    const float expected = c.expected(s);
    Drag(c.button, c.flags, c.dx, c.dy, c.messages);
    EXPECT_FLOAT_EQ(c.value(s), expected);
    // Releasing the starting button keeps this row's mode from combining with the next row's drag.
    Mouse(c.button == win::WM_LBUTTONDOWN ? win::WM_LBUTTONUP : win::WM_RBUTTONUP, 0, 0);
  }
}

TEST_F(ControlsTest, AnAxisKeepsItsLastPositionUntilItSteps) {
  ViewerState& s = State();
  // A plain left drag rotates the camera.
  Mouse(win::WM_LBUTTONDOWN, 100, 100);
  const int startX = s.lastMouseX;
  const int startY = s.lastMouseY;
  // Only y moved, so lastMouseY follows the cursor (100 - 40 = 60) while lastMouseX stays where it
  // was.
  Mouse(win::WM_MOUSEMOVE, 100, 60);  // purely vertical
  EXPECT_EQ(s.lastMouseX, startX);
  EXPECT_EQ(s.lastMouseY, startY - 40);
  EXPECT_FLOAT_EQ(s.cameraAzimuth, 0.0f);
  // Repeating the position gives no step, so elevation keeps the 44 from the first step (45 - 1).
  Mouse(win::WM_MOUSEMOVE, 100, 60);  // no motion: no step
  EXPECT_FLOAT_EQ(s.cameraElevation, 44.0f);
}

TEST_F(ControlsTest, LightSpinStopsOnAMessageWithoutHorizontalMotion) {
  // Right button with control spins the light.
  Mouse(win::WM_RBUTTONDOWN, 100, 100, MK_CONTROL);
  Mouse(win::WM_MOUSEMOVE, 90, 100, MK_CONTROL);
  Mouse(win::WM_MOUSEMOVE, 80, 100, MK_CONTROL);
  // Each left move adds one, so two moves take it from 0 to 2.
  EXPECT_FLOAT_EQ(State().lightSpin, 2.0f);
  Mouse(win::WM_MOUSEMOVE, 80, 130, MK_CONTROL);
  // A move with vertical motion only sets the spin back to 0.
  EXPECT_FLOAT_EQ(State().lightSpin, 0.0f);
  // It keeps turning the light after the button is released.
  Mouse(win::WM_MOUSEMOVE, 70, 130, MK_CONTROL);
  Mouse(win::WM_RBUTTONUP, 70, 130);
  // One more left move makes it 1, and releasing the button keeps that value.
  EXPECT_FLOAT_EQ(State().lightSpin, 1.0f);
}

TEST_F(ControlsTest, PanMovesTheTargetByTheMotionOverTheHeight) {
  ViewerState& s = State();
  const math::float3 before = s.cameraTarget;
  const float size = s.sceneSize;
  const float height = static_cast<float>(s.windowHeight);
  Mouse(win::WM_RBUTTONDOWN, 100, 100);
  // At elevation 45 and azimuth 0, a 10-pixel move up gives d = 10·sceneSize/windowHeight, taken
  // off z by cos(45°)·d and off y by sin(45°)·d, with x unchanged.
  Mouse(win::WM_MOUSEMOVE, 100, 90);  // 10 up: elevation 45, azimuth 0
  // Degrees to radians.
  const float e = 45.0f * 0.017453292f;
  const float d = 10.0f * size / height;
  EXPECT_NEAR(s.cameraTarget.z, before.z - std::cos(e) * d, 1e-5);
  EXPECT_NEAR(s.cameraTarget.y, before.y - std::sin(e) * d, 1e-5);
  EXPECT_NEAR(s.cameraTarget.x, before.x, 1e-6);
  Mouse(win::WM_MOUSEMOVE, 80, 90);  // 20 left
  // At azimuth 0, moving left adds its distance over the height to x alone.
  EXPECT_NEAR(s.cameraTarget.x, before.x + 20.0f * size / height, 1e-5);
}

// dy and dx are positive for motion up and left; at azimuth 90 the file's x and y axes trade places.
TEST_F(ControlsTest, PanFollowsTheAzimuthOnBothAxes) {
  struct Case {
    float azimuth;
    int dx, dy;  // cursor motion, screen axes
  };
  const float rad = 0.017453292f;
  // At azimuth 90 with dx -20, left = 20·size/h; cos 90 is 0 so x stays, and y drops by sin 90 ·
  // left, which is the whole amount.
  for (const Case c : {Case{0, 0, -10}, Case{90, 0, -10}, Case{90, -20, 0}, Case{30, 15, 0}, Case{210, 0, 12}}) {
    SCOPED_TRACE(::testing::Message() << "azimuth " << c.azimuth << ", motion " << c.dx << ", " << c.dy);
    ViewerState& s = State();
    s.cameraAzimuth = c.azimuth;
    s.cameraElevation = 45;
    // The target carries over from the previous row, so the start point is read for each row.
    const math::float3 before = s.cameraTarget;
    const float a = c.azimuth * rad, e = 45.0f * rad;
    const float h = static_cast<float>(s.windowHeight);
    Mouse(win::WM_RBUTTONDOWN, 100, 100);
    Mouse(win::WM_MOUSEMOVE, 100 + c.dx, 100 + c.dy);
    // Releasing ends the pan so the next row's press starts a fresh drag.
    Mouse(win::WM_RBUTTONUP, 100 + c.dx, 100 + c.dy);
    // Signed so that motion down or right gives negative amounts.
    const float up = static_cast<float>(-c.dy) * s.sceneSize / h;
    const float left = static_cast<float>(-c.dx) * s.sceneSize / h;
    EXPECT_NEAR(s.cameraTarget.x, before.x - std::sin(a) * std::sin(e) * up + std::cos(a) * left, 1e-4);
    EXPECT_NEAR(s.cameraTarget.y, before.y - std::cos(a) * std::sin(e) * up - std::sin(a) * left, 1e-4);
    EXPECT_NEAR(s.cameraTarget.z, before.z - std::cos(e) * up, 1e-4);
  }
}

// The projection keeps the client's width over its height after every resize.
TEST_F(ControlsTest, ResizeKeepsTheAspectOfTheClientArea) {
  for (const auto& [width, height] : {std::pair{400, 200}, std::pair{240, 480}}) {
    // Resizes the top window that holds the client widget.
    program->window->ClientWidget()->window()->resize(width, height);
    // Running pending events lets the resize reach the program before its state is read.
    win::ProcessPendingEvents();
    const ViewerState& s = State();
    // A square client area would pass the check at any aspect.
    ASSERT_NE(s.windowWidth, s.windowHeight);
    const math::float4x4& p = s.projectionMatrix;
    // m[0][0]·width ≈ m[1][1]·height means m[0][0]/m[1][1] = height/width, within 0.1%.
    EXPECT_NEAR(p.m[0][0] * static_cast<float>(s.windowWidth), p.m[1][1] * static_cast<float>(s.windowHeight),
                1e-3f * p.m[1][1] * static_cast<float>(s.windowHeight))
        << s.windowWidth << " x " << s.windowHeight;
  }
}

// Forward with the extra button stops below sceneSize x 0.2004008016032064, compared in double precision.
TEST_F(ControlsTest, ExtraButtonWheelStopsJustBelowItsGuard) {
  ViewerState& s = State();
  // The guard is kept in double to match the compared value.
  const double guard = static_cast<double>(s.sceneSize) * 0.2004008016032064;
  // The nearest floats on each side of the guard, asserted below because rounding the guard to
  // float could land on either side.
  const float atOrAbove = std::nextafter(static_cast<float>(guard), 1e9f);
  const float below = std::nextafter(static_cast<float>(guard), 0.0f);
  ASSERT_GE(static_cast<double>(atOrAbove), guard);
  ASSERT_LT(static_cast<double>(below), guard);
  // Starts at or above the guard take one step, and starts below it do not; 0.201·size steps,
  // 0.2·size does not.
  for (const auto& [start, steps] : {std::pair{atOrAbove, true}, std::pair{below, false},
                                    std::pair{static_cast<float>(s.sceneSize) * 0.201f, true},
                                    std::pair{static_cast<float>(s.sceneSize) * 0.2f, false}}) {
    s.cameraDistance = start;
    Wheel(120, MK_XBUTTON1);
    // A step takes off 1% of the scene size.
    EXPECT_EQ(s.cameraDistance, steps ? start - s.sceneSize * 0.01f : start) << start;
  }
}

TEST_F(ControlsTest, ReleasingTheButtonEndsEveryDrag) {
  ViewerState& s = State();
  Mouse(win::WM_LBUTTONDOWN, 100, 100);
  // Right with shift while left is held adds slow zoom to rotate, and the window keeps the
  // capture.
  Mouse(win::WM_RBUTTONDOWN, 100, 100, MK_SHIFT);
  EXPECT_TRUE(s.dragRotate);
  EXPECT_TRUE(s.dragSlowZoom);
  EXPECT_EQ(win::GetCapture(), program->window.get());
  // Rotate comes first in the step order.
  const float distance = s.cameraDistance;
  // A 20-pixel move up steps the rotation (45 to 44) and leaves the distance alone.
  Mouse(win::WM_MOUSEMOVE, 100, 80);
  EXPECT_FLOAT_EQ(s.cameraElevation, 44.0f);
  EXPECT_FLOAT_EQ(s.cameraDistance, distance);
  // Releasing one button clears every drag mode and the capture.
  Mouse(win::WM_RBUTTONUP, 100, 80);
  EXPECT_EQ(win::GetCapture(), nullptr);
  EXPECT_FALSE(s.dragRotate || s.dragSlowZoom || s.dragPan || s.dragLight || s.dragSpin || s.dragLightSpin);
  // Later motion no longer rotates.
  Mouse(win::WM_MOUSEMOVE, 100, 20);
  EXPECT_FLOAT_EQ(s.cameraElevation, 44.0f);
}

// The window keeps the capture it holds: a second button adds its own mode and no other.
TEST_F(ControlsTest, ASecondButtonDuringADragAddsOnlyItsMode) {
  ViewerState& s = State();
  // Right alone pans, and left with control then adds the light mode.
  Mouse(win::WM_RBUTTONDOWN, 100, 100);
  Mouse(win::WM_LBUTTONDOWN, 100, 100, MK_CONTROL);
  EXPECT_EQ(win::GetCapture(), program->window.get());
  EXPECT_TRUE(s.dragPan && s.dragLight);
  EXPECT_FALSE(s.dragRotate || s.dragSpin || s.dragSlowZoom || s.dragLightSpin);
  const float elevation = s.cameraElevation;
  const float distance = s.cameraDistance;
  const float light = s.lightElevation;
  // A 60-pixel move up raises light elevation by one, with camera elevation and distance
  // unchanged.
  Mouse(win::WM_MOUSEMOVE, 100, 40, MK_CONTROL);  // the light comes first in the step order
  EXPECT_FLOAT_EQ(s.lightElevation, light + 1.0f);
  EXPECT_FLOAT_EQ(s.cameraElevation, elevation);
  EXPECT_FLOAT_EQ(s.cameraDistance, distance);
}

// The member pointer lets a row name the float field it sets and then reads.
struct WheelCase {
  const char* name;
  std::uint32_t flags;
  int delta;
  float ViewerState::*member;
  float start;
  std::function<float(const ViewerState&)> expected;
};

TEST_F(ControlsTest, WheelRows) {
  // Adds the step in double and rounds to float, the same arithmetic the expected values assume.
  const auto widened = [](float v, double step) { return static_cast<float>(static_cast<double>(v) + step); };
  // Control adds 0.05 to ambient (0.8 to 0.85) and stops above 1.95; the float 1.95 is above the
  // double 1.95, so it stays. A zero delta counts as forward, control wins over shift, and the
  // plain wheel moves by 10% of the scene size, stopping at 1.0 even from a negative distance.
  const WheelCase cases[] = {
      {"ctrl forward", MK_CONTROL, 120, &ViewerState::ambientLevel, 0.8f,
       [&](const ViewerState&) { return widened(0.8f, 0.05); }},
      {"ctrl forward above 1.95", MK_CONTROL, 120, &ViewerState::ambientLevel, 1.96f, Fixed(1.96f)},
      {"the float 1.95 lies above the double 1.95", MK_CONTROL, 120, &ViewerState::ambientLevel, 1.95f,
       Fixed(1.95f)},
      {"shift forward at the float 0.95", MK_SHIFT, 120, &ViewerState::transparency, 0.95f,
       [&](const ViewerState&) { return widened(0.95f, 0.05); }},
      {"ctrl backward", MK_CONTROL, -120, &ViewerState::ambientLevel, 0.8f,
       [&](const ViewerState&) { return widened(0.8f, -0.05); }},
      {"ctrl backward below 0.05", MK_CONTROL, -120, &ViewerState::ambientLevel, 0.04f, Fixed(0.04f)},
      {"ctrl with zero delta is forward", MK_CONTROL, 0, &ViewerState::ambientLevel, 0.5f,
       [&](const ViewerState&) { return widened(0.5f, 0.05); }},
      {"ctrl before shift", MK_CONTROL | MK_SHIFT, 120, &ViewerState::transparency, 0.4f, Fixed(0.4f)},
      {"shift forward", MK_SHIFT, 120, &ViewerState::transparency, 0.4f,
       [&](const ViewerState&) { return widened(0.4f, 0.05); }},
      {"shift forward above 0.95", MK_SHIFT, 120, &ViewerState::transparency, 0.96f, Fixed(0.96f)},
      {"shift backward", MK_SHIFT, -120, &ViewerState::transparency, 0.4f,
       [&](const ViewerState&) { return widened(0.4f, -0.05); }},
      {"shift backward below 0.05", MK_SHIFT, -120, &ViewerState::transparency, 0.01f, Fixed(0.01f)},
      {"extra button backward", MK_XBUTTON1, -120, &ViewerState::cameraDistance, 0.5f,
       [](const ViewerState& s) { return 0.5f + s.sceneSize * 0.01f; }},
      {"extra button forward", MK_XBUTTON1, 120, &ViewerState::cameraDistance, 10.0f,
       [](const ViewerState& s) { return 10.0f - s.sceneSize * 0.01f; }},
      {"extra button forward below its guard, no 1.0 minimum", MK_XBUTTON1, 120, &ViewerState::cameraDistance, 0.5f,
       Fixed(0.5f)},
      {"zoom out", 0, -120, &ViewerState::cameraDistance, 10.0f,
       [](const ViewerState& s) { return 10.0f + s.sceneSize * 0.1f; }},
      {"zoom in", 0, 120, &ViewerState::cameraDistance, 10.0f,
       [](const ViewerState& s) { return 10.0f - s.sceneSize * 0.1f; }},
      {"zoom in stops at 1.0", 0, 120, &ViewerState::cameraDistance, 1.5f, Fixed(1.0f)},
      {"zoom from a negative distance", 0, 120, &ViewerState::cameraDistance, -3.0f, Fixed(1.0f)},
  };
  for (const WheelCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Rows change these two fields, so each row resets them before setting its own start.
    State().ambientLevel = 0.8f;
    State().transparency = 0.4f;
    State().*c.member = c.start;
    const float expected = c.expected(State());
    Wheel(c.delta, c.flags);
    // Exact equality holds because the expected value uses the same float steps.
    EXPECT_EQ(State().*c.member, expected);
  }
}

TEST_F(ControlsTest, CtrlWheelNeverPassesTwo) {
  // From 0.8, a hundred 0.05 steps would pass 2 without the guard; the level must end in (1.95,
  // 2].
  for (int i = 0; i < 100; ++i) Wheel(120, MK_CONTROL);
  EXPECT_LE(State().ambientLevel, 2.0f + 1e-5f);
  EXPECT_GT(State().ambientLevel, 1.95f);
  // Back down, it must end in [0, 0.05).
  for (int i = 0; i < 100; ++i) Wheel(-120, MK_CONTROL);
  EXPECT_GE(State().ambientLevel, -1e-5f);
  EXPECT_LT(State().ambientLevel, 0.05f);
}

}  // namespace
}  // namespace pentaro::testing
