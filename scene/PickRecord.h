#pragma once
// What a pick found: the element of one item of one object of one model.
#include <cstdint>

enum PickKind : std::uint32_t {
  PickNone = 0,
  PickVertex = 1,
  PickTriangle = 2,
  PickSegment = 3,
};

// All fields 0: nothing is picked.
struct PickRecord {
  std::uint32_t modelIndex = 0;
  std::uint32_t objectIndex = 0;
  std::uint32_t itemIndex = 0;    // the item that holds the element
  std::uint32_t element = 0;      // first vertex of the triangle or segment, or the vertex itself
  std::uint32_t geometryKind = 0;
  std::uint32_t pickKind = PickNone;
  bool operator==(const PickRecord&) const = default;
};
