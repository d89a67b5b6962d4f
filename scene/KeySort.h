#pragma once
// The sort of the smoothing: entries of two parallel lists, vertex numbers and
// their keys, ordered by key.
#include <cstdint>
#include <span>

// One partition step over the entries low..high (inclusive) around the pivot
// key at low: entries whose keys are not above it end on its left, the larger
// ones on its right. Returns the pivot's final position. A key that is not a
// number counts as larger than every number.
std::int32_t PartitionByKey(std::span<std::uint32_t> vertices, std::span<float> keys, std::int32_t low,
                            std::int32_t high);

// Sorts the entries low..high (inclusive) by key ascending, moving each vertex
// number with its key; keys that are not numbers go last. n log n also on runs
// of equal keys and on sorted input.
void SortByKey(std::span<std::uint32_t> vertices, std::span<float> keys, std::int32_t low, std::int32_t high);

// A key and its vertex number in one record.
struct KeyedVertex {
  float key;
  std::uint32_t vertex;
};

// The same sort over one list of records: the same order as SortByKey on the
// lists of their vertex numbers and keys.
void SortByKey(std::span<KeyedVertex> entries);
