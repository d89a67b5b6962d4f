#pragma once
// The values of the view, tool and rendering states that the menu commands set
// and the drawing reads.

// Camera direction of the "Camera View To" menu.
enum class CameraView : int {
  View3D = 0,
  North = 1,
  South = 2,
  East = 3,
  West = 4,
  Top = 5,
  Bottom = 6,
};

// Tool of the Tools menu; 4, 9 and 13 are not used.
enum class MouseMode : int {
  Camera = 0,
  PickTriangles = 1,
  PickVertices = 2,
  PickLines = 3,
  DrawPoints = 5,
  DrawLines = 6,
  DrawSurfaces = 7,
  DrawTriangles = 8,
  DeletePoints = 10,
  DeleteLines = 11,
  DeleteTriangles = 12,
  ChangeLinesColour = 14,
  ChangeTrianglesColour = 15,
};

// Normal smoothing applied to the scene; re-applied after every load.
enum class SmoothingMode : int {
  None = 0,
  Smoothing = 1,
  PitsSmoothing = 2,
};

// Presentation mode, with the Direct3D numbering.
enum class FillMode : int {
  Wireframe = 2,
  Solid = 3,
};

// Faces culled, with the Direct3D numbering.
enum class CullMode : int {
  None = 1,
  Front = 2,
  Back = 3,
};
