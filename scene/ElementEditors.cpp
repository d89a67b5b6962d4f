// Deleting and recolouring picked elements, per kind: points lose one vertex per
// element, segments of lines, surfaces and drill holes two, triangles three.
#include "scene/ElementEditing.h"
#include "scene/ZuDHoles.h"
#include "scene/ZuLines.h"
#include "scene/ZuPoints.h"
#include "scene/ZuSurfaces.h"
#include "scene/ZuTriangles.h"

using element_editing::DeleteElement;
using element_editing::RecolourElement;

void ZuPoints::DeletePoint(const PickRecord& pick, int& counter) { DeleteElement(*this, mVertices, pick, 1, counter); }

void ZuLines::DeleteSegment(const PickRecord& pick, int& counter) { DeleteElement(*this, mVertices, pick, 2, counter); }

void ZuSurfaces::DeleteSegment(const PickRecord& pick, int& counter) {
  DeleteElement(*this, mVertices, pick, 2, counter);
}

void ZuDHoles::DeleteSegment(const PickRecord& pick, int& counter) { DeleteElement(*this, mVertices, pick, 2, counter); }

// A smoothed object keeps backup entry i paired with vertex i.
void ZuTriangles::DeleteTriangle(const PickRecord& pick, int& counter) {
  DeleteElement(*this, mVertices, pick, 3, counter, mSmoothed ? &mNormalBackup : nullptr);
}

void ZuLines::SetElementColour(const PickRecord& pick, math::float4 colour) {
  RecolourElement(*this, mVertices, pick, 2, colour);
}

void ZuSurfaces::SetElementColour(const PickRecord& pick, math::float4 colour) {
  RecolourElement(*this, mVertices, pick, 2, colour);
}

void ZuDHoles::SetElementColour(const PickRecord& pick, math::float4 colour) {
  RecolourElement(*this, mVertices, pick, 2, colour);
}

void ZuTriangles::SetElementColour(const PickRecord& pick, math::float4 colour) {
  RecolourElement(*this, mVertices, pick, 3, colour, mSmoothed ? &mNormalBackup : nullptr);
}
