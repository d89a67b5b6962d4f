/*
 * Runs the hover pick that matches the mouse mode while no button is held. In the drawing tools
 * the space key drops the selection, and in the recolour tools it recolours the collected picks
 * first. Each frame also moves the rubber band's end and recomputes the pick tolerance.
 */
#include <new>

#include "platform/win/Input.h"
#include "viewer/Velmora.h"

void Velmora::HoverStep(std::uint32_t buttons, int x, int y) {
  // While the left or right button is down no hover pick runs, so a drag keeps the last hover
  // record.
  if ((buttons & (win::MK_LBUTTON | win::MK_RBUTTON)) != 0) return;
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

void Velmora::UpdateScene(float deltaSeconds) {
  SceneViewApp::UpdateScene(deltaSeconds);
  if (!mRubberBandVertices.empty()) RubberBandFollowMouse();
  // The tolerance depends on the client height and the projection kind. It serves as the hover
  // sphere's radius and the hover tube's half width.
  mPickTolerance = PickToleranceFor(mClientHeight, Perspective());
}
