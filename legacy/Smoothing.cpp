#include "legacy/Smoothing.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace pentaro {
namespace {

void Exchange(VertexSortArrays& a, std::int32_t i, std::int32_t j) {
  std::swap(a.sortKeys[static_cast<std::size_t>(i)], a.sortKeys[static_cast<std::size_t>(j)]);
  std::swap(a.sortVertexNumbers[static_cast<std::size_t>(i)], a.sortVertexNumbers[static_cast<std::size_t>(j)]);
}

float Key(const VertexSortArrays& a, std::int32_t i) { return a.sortKeys[static_cast<std::size_t>(i)]; }

// After a partition the keys equal to the pivot at p lie somewhere in lo..p-1.
// Moves them next to the pivot and returns the first position of that run, so
// no later pass sees them again: runs of equal keys cost linear time.
std::int32_t GatherPivotRun(VertexSortArrays& a, std::int32_t lo, std::int32_t p) {
  const float pivot = Key(a, p);
  std::int32_t runStart = p;
  for (std::int32_t r = p - 1; r >= lo; --r) {
    if (Key(a, r) == pivot) Exchange(a, r, --runStart);
  }
  return runStart;
}

// The median of the keys at lo, the middle and hi goes to lo, where the partition
// takes its pivot: sorted and reversed ranges then split in halves.
void MedianToLow(VertexSortArrays& a, std::int32_t lo, std::int32_t hi) {
  const std::int32_t mid = lo + (hi - lo) / 2;
  const float l = Key(a, lo), m = Key(a, mid), h = Key(a, hi);
  if ((l < m && m < h) || (h < m && m < l)) {
    Exchange(a, lo, mid);
  } else if ((l < h && h < m) || (m < h && h < l)) {
    Exchange(a, lo, hi);
  }
}

// A total order for the fallback: not-a-number after every number.
bool KeyLess(float l, float r) { return l < r || (!std::isnan(l) && std::isnan(r)); }

void FallbackSort(VertexSortArrays& a, std::int32_t lo, std::int32_t hi) {
  std::vector<std::pair<float, std::int32_t>> entries;
  for (std::int32_t i = lo; i <= hi; ++i)
    entries.emplace_back(Key(a, i), a.sortVertexNumbers[static_cast<std::size_t>(i)]);
  std::sort(entries.begin(), entries.end(), [](const auto& l, const auto& r) { return KeyLess(l.first, r.first); });
  for (std::int32_t i = lo; i <= hi; ++i) {
    a.sortKeys[static_cast<std::size_t>(i)] = entries[static_cast<std::size_t>(i - lo)].first;
    a.sortVertexNumbers[static_cast<std::size_t>(i)] = entries[static_cast<std::size_t>(i - lo)].second;
  }
}

// Recursion into the smaller part and a loop over the larger one bound the depth
// by log2 of the length; a range that still needs more than twice that many
// partitions is finished by the library sort.
void SortRange(VertexSortArrays& a, std::int32_t lo, std::int32_t hi, int budget) {
  while (lo < hi) {
    if (budget-- <= 0) {
      FallbackSort(a, lo, hi);
      return;
    }
    MedianToLow(a, lo, hi);
    const std::int32_t p = PartitionVertexKeys(a, lo, hi);
    const std::int32_t runStart = GatherPivotRun(a, lo, p);
    if (runStart - lo < hi - p) {
      SortRange(a, lo, runStart - 1, budget);
      lo = p + 1;
    } else {
      SortRange(a, p + 1, hi, budget);
      hi = runStart - 1;
    }
  }
}

// What the quicksort as given may spend before the guarded sort takes over.
struct QuicksortBudget {
  std::int64_t steps;  // entries the partitions may still step over
  int unevenInARow = 0;  // partitions of long ranges in a row that split off almost nothing
};

// The quicksort as given: PartitionVertexKeys and the two parts. Recursing into
// the smaller part bounds the depth and leaves the final order as it is. False
// once it has spent its budget, or when long ranges keep splitting unevenly, as
// sorted ranges and long runs of equal keys make them do.
bool QuicksortWithin(VertexSortArrays& a, std::int32_t lo, std::int32_t hi, QuicksortBudget& budget) {
  constexpr std::int32_t LongRange = 64;
  constexpr int MostUnevenInARow = 8;
  while (lo < hi) {
    const std::int32_t length = hi - lo + 1;
    budget.steps -= length;
    if (budget.steps < 0) return false;
    const std::int32_t p = PartitionVertexKeys(a, lo, hi);
    const std::int32_t smaller = std::min(p - lo, hi - p);
    if (length >= LongRange) {
      budget.unevenInARow = smaller < length / 16 ? budget.unevenInARow + 1 : 0;
      if (budget.unevenInARow >= MostUnevenInARow) return false;
    }
    if (p - lo < hi - p) {
      if (!QuicksortWithin(a, lo, p - 1, budget)) return false;
      lo = p + 1;
    } else {
      if (!QuicksortWithin(a, p + 1, hi, budget)) return false;
      hi = p - 1;
    }
  }
  return true;
}

// Position order within one x key: by y, then z; not-a-number last. Coincident
// vertices then stand side by side.
bool PositionLess(float a, float b) { return a < b || (!std::isnan(a) && std::isnan(b)); }

struct RunEntry {
  float y, z;
  std::int32_t vertex;
};

void OrderRunsByPosition(VertexSortArrays& a, std::int32_t n, const std::vector<VertexPNC>& vertices) {
  std::vector<RunEntry> run;
  std::int32_t begin = 0;
  while (begin < n) {
    std::int32_t end = begin + 1;
    while (end < n && Key(a, end) == Key(a, begin)) ++end;
    if (end - begin > 2) {
      run.clear();
      for (std::int32_t i = begin; i < end; ++i) {
        const std::int32_t v = a.sortVertexNumbers[static_cast<std::size_t>(i)];
        const math::float3& p = vertices[static_cast<std::size_t>(v)].position;
        run.push_back({p.y, p.z, v});
      }
      std::stable_sort(run.begin(), run.end(), [](const RunEntry& l, const RunEntry& r) {
        if (PositionLess(l.y, r.y)) return true;
        if (PositionLess(r.y, l.y)) return false;
        return PositionLess(l.z, r.z);
      });
      for (std::int32_t i = begin; i < end; ++i) {
        a.sortVertexNumbers[static_cast<std::size_t>(i)] = run[static_cast<std::size_t>(i - begin)].vertex;
      }
    }
    begin = end;
  }
}

void SmoothObject(VertexSortArrays& a, std::vector<VertexPNC>& vertices, std::int32_t first, std::int32_t count) {
  // Entries whose x is not a number never match another vertex: they stay out of the sort.
  a.sortKeys.clear();
  a.sortVertexNumbers.clear();
  for (std::int32_t i = 0; i < count; ++i) {
    const float x = vertices[static_cast<std::size_t>(first + i)].position.x;
    if (std::isnan(x)) continue;
    a.sortKeys.push_back(x);
    a.sortVertexNumbers.push_back(first + i);
  }
  const auto n = static_cast<std::int32_t>(a.sortKeys.size());
  a.groupStates.assign(static_cast<std::size_t>(n), 0);

  if (n - 1 > 0) {
    const std::int32_t p = PartitionVertexKeys(a, 0, n - 1);
    SortVertexKeys(a, 0, p - 1);
    SortVertexKeys(a, p + 1, n - 1);
  }
  OrderRunsByPosition(a, n, vertices);

  auto vertexAt = [&](std::int32_t entry) -> VertexPNC& {
    return vertices[static_cast<std::size_t>(a.sortVertexNumbers[static_cast<std::size_t>(entry)])];
  };
  auto state = [&](std::int32_t entry) -> std::uint32_t& { return a.groupStates[static_cast<std::size_t>(entry)]; };

  for (std::int32_t i = 0; i < n; ++i) {
    if (state(i) != 0) continue;
    const math::float3 position = vertexAt(i).position;
    math::float3 sum = vertexAt(i).normal;
    std::uint32_t members = 1;
    std::int32_t e = i + 1;
    for (; e < n; ++e) {
      const VertexPNC& b = vertexAt(e);
      // Runs are ordered by position, so the first other position ends the group.
      if (b.position.x != position.x || b.position.y != position.y || b.position.z != position.z) break;
      if (state(e) == 0) {
        sum += b.normal;
        ++members;
        state(e) = 2;
      }
    }
    if (members > 1) {
      const float r = 1.0f / static_cast<float>(members);
      sum = {sum.x * r, sum.y * r, sum.z * r};
      state(i) = 2;
      for (std::int32_t m = i; m < e; ++m) {
        if (state(m) != 2) continue;
        vertexAt(m).normal = sum;
        state(m) = 1;
      }
    }
  }
}

}  // namespace

std::int32_t PartitionVertexKeys(VertexSortArrays& a, std::int32_t lo, std::int32_t hi) {
  const float pivot = Key(a, lo);
  std::int32_t i = lo;
  std::int32_t j = hi;
  for (;;) {
    if (!(Key(a, j) > pivot)) {
      if (i >= j) break;
      bool met = false;
      while (!(Key(a, i) > pivot)) {
        if (++i == j) {
          met = true;
          break;
        }
      }
      if (met) break;
      Exchange(a, i, j);
    } else {
      --j;
    }
  }
  Exchange(a, j, lo);
  return j;
}

void SortVertexKeys(VertexSortArrays& a, std::int32_t lo, std::int32_t hi) {
  if (lo >= hi) return;
  const auto length = static_cast<std::uint32_t>(hi - lo) + 1;
  const int levels = static_cast<int>(std::bit_width(length));
  // A few times what the quicksort takes on unordered keys; sorted ranges and long
  // runs of equal keys exceed it and are finished by the guarded sort.
  QuicksortBudget budget{std::int64_t{length} * (3 * levels + 16)};
  if (!QuicksortWithin(a, lo, hi, budget)) SortRange(a, lo, hi, 2 * levels);
}

void SmoothTriangleNormals(ViewerState& state) {
  const std::size_t objects =
      std::min({static_cast<std::size_t>(std::max(state.objectCount, 0)), state.objectVertsPerElement.size(),
                state.objectElementCounts.size(), state.objectFirstVertex.size(), state.objectVisible.size(),
                state.objectNames.size()});
  for (std::size_t k = 0; k < objects; ++k) {
    if (state.objectVertsPerElement[k] != 3) continue;
    if (state.objectNames[k].find("Barras") != std::string::npos) continue;
    if (!state.objectVisible[k]) continue;
    const std::int64_t first = state.objectFirstVertex[k];
    std::int64_t count = 3 * std::int64_t{state.objectElementCounts[k]};
    const auto available = static_cast<std::int64_t>(state.sceneVertices.size()) - first;
    count = std::min(count, available);
    if (first < 0 || count <= 0) continue;
    SmoothObject(state.smoothingArrays, state.sceneVertices, static_cast<std::int32_t>(first),
                 static_cast<std::int32_t>(count));
  }
}

}  // namespace pentaro
