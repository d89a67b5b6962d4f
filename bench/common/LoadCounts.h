// What a load built, counted alike for the editor's model and Pentaro's state,
// so that the loads a benchmark compares can be shown to have read the same file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "legacy/ViewerState.h"
#include "scene/GeometryKind.h"
#include "scene/Model.h"

namespace bench {

struct LoadCounts {
  std::uint64_t records = 0;   // geometry records: the editor's items, Pentaro's objects
  std::uint64_t elements = 0;  // triangles, segments, blocks and points
  std::uint64_t corners = 0;   // the elements' corners: the editor's indices, Pentaro's vertices
  bool operator==(const LoadCounts&) const = default;
  LoadCounts& operator+=(const LoadCounts& more) {
    records += more.records;
    elements += more.elements;
    corners += more.corners;
    return *this;
  }

  std::string Text() const {
    char text[96];
    std::snprintf(text, sizeof text, "%llu records, %llu elements, %llu corners",
                  static_cast<unsigned long long>(records), static_cast<unsigned long long>(elements),
                  static_cast<unsigned long long>(corners));
    return text;
  }
};

// withTextured false leaves out the elements of textured records, which
// Pentaro's reader reads as records without elements.
inline LoadCounts CountsOf(const Model& model, bool withTextured = true) {
  LoadCounts counts;
  for (const auto& object : model.objects) {
    const std::uint64_t perElement = IndicesPerElement(object->mKind);
    const auto& items = object->mItems;
    counts.records += items.size();
    for (std::size_t i = 0; i < items.size() && perElement > 0; ++i) {
      if (items[i]->textured && !withTextured) continue;
      const std::uint64_t end = i + 1 < items.size() ? static_cast<std::uint64_t>(items[i + 1]->firstIndex)
                                                     : object->mIndices.size();
      const std::uint64_t corners = end - static_cast<std::uint64_t>(items[i]->firstIndex);
      counts.corners += corners;
      counts.elements += corners / perElement;
    }
  }
  return counts;
}

inline LoadCounts CountsOf(const pentaro::ViewerState& state) {
  LoadCounts counts;
  counts.records = static_cast<std::uint64_t>(state.objectCount);
  for (const std::int32_t elements : state.objectElementCounts) counts.elements += static_cast<std::uint64_t>(elements);
  counts.corners = state.sceneVertices.size();
  return counts;
}

}  // namespace bench
