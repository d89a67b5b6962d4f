// Placeholders for the object menus, the hover picks, their highlight meshes and
// the drawing tools' rubber band, which come with their own files. Until then
// loads add no per-item menu entries, nothing is hovered and no highlight mesh is
// built, so the highlight steps of the drawing draw nothing.
#include "viewer/Velmora.h"

std::vector<std::uint32_t> Velmora::AssignMenuIds() { return {}; }
void Velmora::AppendObjectMenuItems(std::uint32_t /*menuId*/) {}
void Velmora::SyncAllNoneChecks(std::uint32_t /*menuId*/) {}
void Velmora::HoverPickTriangles(int /*x*/, int /*y*/) {}
void Velmora::HoverPickVertices(int /*x*/, int /*y*/) {}
void Velmora::HoverPickSegments(int /*x*/, int /*y*/) {}
void Velmora::RecolourPicks() {}
void Velmora::RubberBandFollowMouse() {}
void Velmora::BuildHoverVertexSphere(const PickRecord& /*pick*/, float /*radius*/) {}
void Velmora::BuildHoverSegmentTube(const PickRecord& /*pick*/, float /*halfWidth*/) {}
