// Quicksort with the first entry of a range as pivot. Two guards keep it n log n:
// a pivot with many equal keys in its range gathers them beside itself, so they
// leave the sort at once; and a range whose partitions keep coming out lopsided
// (sorted input) is finished by an introsort. Otherwise the partitions, and so
// the order of equal keys, are those of the plain quicksort.
#include "scene/KeySort.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace {

using Index = std::ptrdiff_t;

// Equal keys up to this many beside a pivot stay where the partition put them.
constexpr Index GatherAbove = 16;
// Lopsided partitions of smaller ranges cost little and are not counted.
constexpr Index LopsidedFrom = 64;

struct NumberOrder {
  static bool Greater(float a, float b) { return a > b; }
};

// Numbers first, then everything that is not a number.
struct TotalOrder {
  static bool Greater(float a, float b) { return a > b || (std::isnan(a) && !std::isnan(b)); }
};

// Entries as two parallel lists.
struct ListEntries {
  std::uint32_t* vertices;
  float* keys;
  float Key(Index i) const { return keys[i]; }
  void Swap(Index a, Index b) const {
    std::swap(keys[a], keys[b]);
    std::swap(vertices[a], vertices[b]);
  }
  KeyedVertex Get(Index i) const { return {keys[i], vertices[i]}; }
  void Set(Index i, KeyedVertex e) const {
    keys[i] = e.key;
    vertices[i] = e.vertex;
  }
};

// Entries as one list of records.
struct RecordEntries {
  KeyedVertex* records;
  float Key(Index i) const { return records[i].key; }
  void Swap(Index a, Index b) const { std::swap(records[a], records[b]); }
  KeyedVertex Get(Index i) const { return records[i]; }
  void Set(Index i, KeyedVertex e) const { records[i] = e; }
};

struct Split {
  Index pivot;      // final position of the pivot
  Index leftEqual;  // entries left of it with the pivot's key
};

template <class Order, class Entries>
Split Partition(const Entries& e, Index low, Index high) {
  const float pivot = e.Key(low);
  Index i = low;
  Index j = high;
  Index passedEqual = 0;  // entries the upward scan passed with the pivot's key, the pivot among them
  while (i < j) {
    while (Order::Greater(e.Key(j), pivot)) --j;
    if (i >= j) break;
    while (i < j && !Order::Greater(e.Key(i), pivot)) {
      passedEqual += !Order::Greater(pivot, e.Key(i));
      ++i;
    }
    if (i >= j) break;
    e.Swap(i, j);
  }
  e.Swap(low, j);
  // Left of j, every entry was passed; the one now at low (from j) was not.
  const Index fromJ = j > low && !Order::Greater(pivot, e.Key(low)) ? 1 : 0;
  return {j, j > low ? passedEqual - 1 + fromJ : 0};
}

// Moves the entries of low..end with the key to the top of the range; returns
// the new end of the rest.
template <class Entries>
Index GatherEqual(const Entries& e, Index low, Index end, float key) {
  Index write = end;
  for (Index r = end; r >= low; --r) {
    if (e.Key(r) == key) e.Swap(r, write--);
  }
  return write;
}

template <class Entries>
void IntroSort(const Entries& e, Index low, Index high) {
  std::vector<KeyedVertex> records;
  records.reserve(static_cast<std::size_t>(high - low + 1));
  for (Index k = low; k <= high; ++k) records.push_back(e.Get(k));
  std::sort(records.begin(), records.end(), [](const KeyedVertex& a, const KeyedVertex& b) { return a.key < b.key; });
  for (Index k = low; k <= high; ++k) e.Set(k, records[static_cast<std::size_t>(k - low)]);
}

// Keys are numbers. Recursion into the smaller part, a loop over the larger.
template <class Entries>
void SortNumbers(const Entries& e, Index low, Index high, int lopsidedLeft) {
  while (low < high) {
    const Index size = high - low + 1;
    const Split split = Partition<NumberOrder>(e, low, high);
    Index leftEnd = split.pivot - 1;
    if (split.leftEqual > GatherAbove) leftEnd = GatherEqual(e, low, leftEnd, e.Key(split.pivot));
    const Index rightBegin = split.pivot + 1;
    const Index leftSize = leftEnd - low + 1;
    const Index rightSize = high - rightBegin + 1;
    if (size >= LopsidedFrom && std::min(leftSize, rightSize) < size / 8 && --lopsidedLeft <= 0) {
      if (leftSize > 1) IntroSort(e, low, leftEnd);
      if (rightSize > 1) IntroSort(e, rightBegin, high);
      return;
    }
    if (leftSize < rightSize) {
      if (leftSize > 1) SortNumbers(e, low, leftEnd, lopsidedLeft);
      low = rightBegin;
    } else {
      if (rightSize > 1) SortNumbers(e, rightBegin, high, lopsidedLeft);
      high = leftEnd;
    }
  }
}

// Keys that are not numbers go to the end first; they never stop a scan then.
template <class Entries>
void Sort(const Entries& e, Index low, Index high) {
  Index end = high;
  for (Index r = high; r >= low; --r) {
    if (std::isnan(e.Key(r))) e.Swap(r, end--);
  }
  if (low >= end) return;
  SortNumbers(e, low, end, std::bit_width(static_cast<std::uint64_t>(end - low + 1)));
}

// The range lies within both lists.
bool Valid(std::span<std::uint32_t> vertices, std::span<float> keys, std::int32_t low, std::int32_t high) {
  const auto size = static_cast<std::int64_t>(std::min(vertices.size(), keys.size()));
  return low >= 0 && low <= high && high < size;
}

}  // namespace

std::int32_t PartitionByKey(std::span<std::uint32_t> vertices, std::span<float> keys, std::int32_t low,
                            std::int32_t high) {
  if (!Valid(vertices, keys, low, high)) return low;
  return static_cast<std::int32_t>(Partition<TotalOrder>(ListEntries{vertices.data(), keys.data()}, low, high).pivot);
}

void SortByKey(std::span<std::uint32_t> vertices, std::span<float> keys, std::int32_t low, std::int32_t high) {
  if (low >= high || !Valid(vertices, keys, low, high)) return;
  Sort(ListEntries{vertices.data(), keys.data()}, low, high);
}

void SortByKey(std::span<KeyedVertex> entries) {
  if (entries.size() < 2) return;
  Sort(RecordEntries{entries.data()}, 0, static_cast<Index>(entries.size()) - 1);
}
