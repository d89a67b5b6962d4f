#pragma once
// Shared normals for triangle objects: wherever vertices of one visible triangles
// object lie at exactly the same position, each gets the mean of their normals.
#include <cstdint>

#include "legacy/ViewerState.h"

namespace pentaro {

// Every visible triangles object whose name does not contain "Barras".
void SmoothTriangleNormals(ViewerState& state);

// Quicksort of the entries lo..hi of the work arrays by key; the vertex numbers
// move with their keys. Partition takes the key at lo as pivot, leaves the keys
// not above it on its left and returns the pivot's final position (lo < hi).
// The sort puts the median of three keys at lo before each partition and takes
// the keys equal to the pivot out of the next passes, so neither sorted input nor
// long runs of equal keys cost quadratic time.
std::int32_t PartitionVertexKeys(VertexSortArrays& arrays, std::int32_t lo, std::int32_t hi);
void SortVertexKeys(VertexSortArrays& arrays, std::int32_t lo, std::int32_t hi);

}  // namespace pentaro
