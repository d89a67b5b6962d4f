/*
 * Deletes or recolours one picked element of a geometry object: a run of perElement index
 * positions that starts at the pick's element. The code is instantiated for the PC and PNCT vertex
 * types. When an object's indices are exactly 0, 1, 2 and so on, one per vertex, the element's
 * vertices are edited directly. Otherwise the index list is edited, and before recolouring,
 * vertices shared with other positions are copied. A normal backup, when given, is kept in step
 * with the vertex array. Deleting also updates the item's element starts and purges empty items.
 */
#include "scene/ElementEditing.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <new>
#include <numeric>

#include "scene/Vertex.h"

namespace element_editing {
namespace {

constexpr std::uint32_t kMaxPerElement = 3;

// Place of the pick's element among the starts of the pick's item; -1 when the
// item or the start does not exist.
std::int64_t PlaceOfElement(const ZuGeometryObject& object, const PickRecord& pick) {
  // The item index is checked before mItems is indexed. FindElementStart then gives the element's
  // place among that item's starts.
  if (pick.itemIndex >= object.mItems.size()) return -1;
  return FindElementStart(object.mItems[pick.itemIndex]->elementStarts, pick.element);
}

template <class Vertex>
math::float3 NormalOf(const Vertex& vertex) {
  // A vertex type without a normal member gives a value-initialised float3.
  if constexpr (requires { vertex.normal; }) {
    return vertex.normal;
  } else {
    return {};
  }
}

}  // namespace

bool FollowsIdentity(const std::vector<std::uint32_t>& indices, std::size_t vertexCount) {
  // For example, indices {0,1,2} with 3 vertices pass. {0,2,1}, or 4 indices for 3 vertices, do
  // not.
  if (indices.size() != vertexCount) return false;
  for (std::size_t k = 0; k < indices.size(); ++k) {
    if (indices[k] != k) return false;
  }
  return true;
}

template <class Vertex>
void DeleteElement(ZuGeometryObject& object, std::vector<Vertex>& vertices, const PickRecord& pick,
                   std::uint32_t perElement, int& counter, std::vector<math::float3>* normalBackup) {
  const std::int64_t place = PlaceOfElement(object, pick);
  if (place < 0) return;
  const std::uint64_t first = pick.element;
  const std::uint64_t end = first + perElement;
  std::vector<std::uint32_t>& indices = object.mIndices;

  // In the identity case, vertex and index positions coincide, so the element's own vertices are
  // erased. For example, with 9 vertices and element 3 of 3 positions, vertices 3 to 5 go and the
  // indices become 0 to 5.
  if (FollowsIdentity(indices, vertices.size())) {
    if (end > vertices.size()) return;
    vertices.erase(vertices.begin() + static_cast<std::ptrdiff_t>(first),
                   vertices.begin() + static_cast<std::ptrdiff_t>(end));
    if (normalBackup && first < normalBackup->size()) {
      const std::uint64_t backupEnd = std::min<std::uint64_t>(end, normalBackup->size());
      normalBackup->erase(normalBackup->begin() + static_cast<std::ptrdiff_t>(first),
                          normalBackup->begin() + static_cast<std::ptrdiff_t>(backupEnd));
    }
    // Shrinking by perElement makes the index count equal the vertex count again, and iota
    // renumbers the indices in order.
    indices.resize(indices.size() - perElement);
    std::iota(indices.begin(), indices.end(), 0u);
  } else {
    // Here only the element's index positions go, and the vertices they named stay in the array.
    if (end > indices.size()) return;
    indices.erase(indices.begin() + static_cast<std::ptrdiff_t>(first),
                  indices.begin() + static_cast<std::ptrdiff_t>(end));
  }

  // Both branches removed perElement positions, which is why that count is passed negated.
  object.UnregisterElement(pick.itemIndex, static_cast<std::uint32_t>(place),
                           -static_cast<std::int32_t>(perElement));
  object.PurgeEmptyItems(counter);
}

template <class Vertex>
void RecolourElement(ZuGeometryObject& object, std::vector<Vertex>& vertices, const PickRecord& pick,
                     std::uint32_t perElement, math::float4 colour, std::vector<math::float3>* normalBackup) {
  const std::uint64_t first = pick.element;
  std::vector<std::uint32_t>& indices = object.mIndices;

  if (FollowsIdentity(indices, vertices.size())) {
    // In the identity case, no vertex is shared, so the element's own vertices are recoloured in
    // place.
    if (first + perElement > vertices.size()) return;
    for (std::uint64_t v = first; v < first + perElement; ++v) vertices[v].colour = colour;
    return;
  }

  // The uses array holds kMaxPerElement corners, so a longer element is left unchanged when
  // vertices are shared.
  if (perElement > kMaxPerElement || PlaceOfElement(object, pick) < 0) return;
  if (first + perElement > indices.size()) return;
  // How many index positions use each corner's vertex.
  std::array<std::uint64_t, kMaxPerElement> uses{};
  // This counts every position in the whole index list that names each corner's vertex, the
  // corner's own position included.
  for (const std::uint32_t index : indices) {
    for (std::uint32_t k = 0; k < perElement; ++k) {
      if (index == indices[first + k]) ++uses[k];
    }
  }
  for (std::uint32_t k = 0; k < perElement; ++k) {
    std::uint32_t& index = indices[first + k];
    if (index >= vertices.size()) continue;
    // A vertex used by this corner alone is recoloured in place. A shared vertex gets a recoloured
    // copy, so the other positions keep their colour.
    if (uses[k] == 1) {
      vertices[index].colour = colour;
      continue;
    }
    // A copy at index 4294967295 or above could not be named by a uint32 index, so the corner is
    // left unchanged.
    if (vertices.size() >= std::numeric_limits<std::uint32_t>::max()) continue;
    Vertex own = vertices[index];
    own.colour = colour;
    // The copy's backup normal comes from the original's backup entry, or from the vertex itself
    // when there is no such entry.
    const math::float3 backedUp =
        normalBackup && index < normalBackup->size() ? (*normalBackup)[index] : NormalOf(own);
    // Vertex and backup entry go in together, or neither (memory may run out).
    vertices.push_back(own);
    if (normalBackup) {
      try {
        normalBackup->push_back(backedUp);
      } catch (const std::bad_alloc&) {
        vertices.pop_back();
        throw;
      }
    }
    // The corner now names its copy. Two corners that share one vertex each get their own copy,
    // because uses was counted before any copy was made.
    index = static_cast<std::uint32_t>(vertices.size() - 1);
  }
}

// These explicit instantiations are the only vertex types these templates are compiled for.
template void DeleteElement<VertexPC>(ZuGeometryObject&, std::vector<VertexPC>&, const PickRecord&, std::uint32_t,
                                      int&, std::vector<math::float3>*);
template void DeleteElement<VertexPNCT>(ZuGeometryObject&, std::vector<VertexPNCT>&, const PickRecord&,
                                        std::uint32_t, int&, std::vector<math::float3>*);
template void RecolourElement<VertexPC>(ZuGeometryObject&, std::vector<VertexPC>&, const PickRecord&,
                                        std::uint32_t, math::float4, std::vector<math::float3>*);
template void RecolourElement<VertexPNCT>(ZuGeometryObject&, std::vector<VertexPNCT>&, const PickRecord&,
                                          std::uint32_t, math::float4, std::vector<math::float3>*);

}  // namespace element_editing
