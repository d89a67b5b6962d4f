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
// The sort partitions so and sorts the two parts, which fixes the order of equal
// keys and so the order in which the smoothing sums. Where that would take
// quadratic time (sorted input, long runs of equal keys) it gives up after a
// budget of steps and finishes with a sort that puts the median of three keys at
// lo and takes the keys equal to the pivot out of the next passes; equal keys
// may then stand in another order.
std::int32_t PartitionVertexKeys(VertexSortArrays& arrays, std::int32_t lo, std::int32_t hi);
void SortVertexKeys(VertexSortArrays& arrays, std::int32_t lo, std::int32_t hi);

}  // namespace pentaro
