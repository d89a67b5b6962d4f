#pragma once
// Deleting and recolouring one element of a geometry object, shared by the kinds.
//
// Objects that follow the identity rule (index position k holds vertex k) take
// the pick's element as the number of the element's first vertex: deleting
// erases its vertices and renumbers the indices to the identity again.
// Meshes that share vertices (imported from model files) take the element as
// an element start, that is an index position: deleting removes the element's
// indices and keeps the vertices, which other elements may still use;
// recolouring gives the element vertices of its own where it shares them, so
// that no other element changes colour.
// No vertex or index outside the arrays is read or written.
#include <cstdint>
#include <vector>

#include "platform/math/Vector.h"
#include "scene/PickRecord.h"
#include "scene/ZuGeometryObject.h"

namespace element_editing {

// True when the index list is 0, 1, 2, ... over exactly the vertices.
bool FollowsIdentity(const std::vector<std::uint32_t>& indices, std::size_t vertexCount);

// Deletes the element of perElement vertices whose start is the pick's element
// in the item of the pick's item index; nothing changes when it is not one of
// that item's starts. Items left without elements are removed (counter - 1 for
// each). normalBackup, when given, loses the entries of the erased vertices.
template <class Vertex>
void DeleteElement(ZuGeometryObject& object, std::vector<Vertex>& vertices, const PickRecord& pick,
                   std::uint32_t perElement, int& counter, std::vector<math::float3>* normalBackup = nullptr);

// Gives the element's perElement vertices the colour. normalBackup, when given,
// receives the entries of vertices made for the element.
template <class Vertex>
void RecolourElement(ZuGeometryObject& object, std::vector<Vertex>& vertices, const PickRecord& pick,
                     std::uint32_t perElement, math::float4 colour,
                     std::vector<math::float3>* normalBackup = nullptr);

}  // namespace element_editing
