#pragma once
// The plain algorithms, step by step, for comparison: quicksort with the first
// key as pivot (equal keys to its left) and the pairwise walks over one item
// whose element starts are vertex numbers. Quadratic on long runs of equal keys:
// use on small inputs only.
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "scene/Vertex.h"

namespace reference {

inline std::int32_t Partition(std::vector<std::uint32_t>& v, std::vector<float>& k, std::int32_t low,
                              std::int32_t high) {
  const float pivot = k[low];
  std::int32_t i = low, j = high;
  while (i < j) {
    while (k[j] > pivot) --j;
    if (i >= j) break;
    while (i < j && k[i] <= pivot) ++i;
    if (i >= j) break;
    std::swap(k[i], k[j]);
    std::swap(v[i], v[j]);
  }
  std::swap(k[low], k[j]);
  std::swap(v[low], v[j]);
  return j;
}

inline void Sort(std::vector<std::uint32_t>& v, std::vector<float>& k, std::int32_t low, std::int32_t high) {
  do {
    const std::int32_t p = Partition(v, k, low, high);
    if (low < p - 1) Sort(v, k, low, p - 1);
    low = p + 1;
  } while (low < high);
}

inline bool RoundsToUp(math::float3 n) {
  const auto r = [](float c) { return static_cast<float>(std::floor(static_cast<double>(c) * 100.0 + 0.5) / 100.0); };
  return r(n.x) == 0.0f && r(n.y) == 1.0f && r(n.z) == 0.0f;
}

// The normals after smoothing the item given by its element starts.
inline std::vector<math::float3> SmoothItem(const std::vector<VertexPNCT>& vertices,
                                            const std::vector<std::uint32_t>& starts, bool pits) {
  std::vector<math::float3> normals;
  for (const VertexPNCT& vertex : vertices) normals.push_back(vertex.normal);
  std::vector<float> keys;
  std::vector<std::uint32_t> numbers;
  for (std::uint32_t s : starts) {
    for (std::uint32_t k = 0; k < 3; ++k) {
      keys.push_back(vertices[s + k].position.x);
      numbers.push_back(s + k);
    }
  }
  const auto n = static_cast<std::int32_t>(keys.size());
  if (n >= 2) Sort(numbers, keys, 0, n - 1);
  std::vector<int> state(keys.size(), 0);
  for (std::int32_t r = 0; r < n; ++r) {
    if (state[r] != 0) continue;
    const VertexPNCT& at = vertices[numbers[r]];
    if (pits && RoundsToUp(at.normal)) continue;
    int count = 1;
    math::float3 sum = at.normal;
    std::int32_t j = r + 1;
    for (; j < n; ++j) {
      const VertexPNCT& other = vertices[numbers[j]];
      if (!(other.position.x == at.position.x)) break;
      if (state[j] != 0) continue;
      if (other.position.y == at.position.y && other.position.z == at.position.z &&
          !(pits && RoundsToUp(other.normal))) {
        ++count;
        sum += other.normal;
        state[j] = 2;
      }
    }
    if (count > 1) {
      const math::float3 mean{sum.x / static_cast<float>(count), sum.y / static_cast<float>(count),
                              sum.z / static_cast<float>(count)};
      state[r] = 2;
      for (std::int32_t q = r; q < j; ++q) {
        if (state[q] == 2) {
          normals[numbers[q]] = mean;
          state[q] = 1;
        }
      }
    }
  }
  return normals;
}

}  // namespace reference
