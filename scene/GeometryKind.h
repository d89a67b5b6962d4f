#pragma once
// The kinds of geometry objects. The values are also the order of the kind
// sub-menus and the thousands of the per-item menu command numbers.
#include <cstdint>

enum GeometryKind : std::uint32_t {
  KindTriangles = 1,
  KindLines = 2,
  KindSurfaces = 3,
  KindBlocks = 4,
  KindPoints = 5,
  KindDHoles = 6,
};

// Indices one element of the kind occupies (0 for a value outside 1 to 6).
constexpr std::uint32_t IndicesPerElement(std::uint32_t kind) {
  switch (kind) {
    case KindTriangles: return 3;
    case KindLines:
    case KindSurfaces:
    case KindDHoles: return 2;
    case KindBlocks: return 36;
    case KindPoints: return 1;
    default: return 0;
  }
}
