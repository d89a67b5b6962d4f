/*
 * Checks SortByKey and PartitionByKey, which reorder a list of vertex numbers together with its
 * list of float keys, and SortByKey on a single list of KeyedVertex records. Results are compared
 * with reference::Sort. For short runs of equal keys the order, ties included, must match the
 * reference exactly. Long runs and already sorted input need only come out sorted in reasonable
 * time. NaN keys, vertex numbers past float precision and partial ranges are checked last.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <random>
#include <utility>
#include <vector>

#include "ReferenceSmoothing.h"
#include "scene/KeySort.h"

namespace {

// Vertex numbers start as 0 to n - 1, so after a sort each one gives its key's original position.
struct Entries {
  std::vector<std::uint32_t> vertices;
  std::vector<float> keys;

  explicit Entries(std::vector<float> k) : vertices(k.size()), keys(std::move(k)) {
    std::iota(vertices.begin(), vertices.end(), 0u);
  }
  std::vector<std::pair<float, std::uint32_t>> Pairs() const {
    std::vector<std::pair<float, std::uint32_t>> pairs;
    for (std::size_t i = 0; i < keys.size(); ++i) pairs.emplace_back(keys[i], vertices[i]);
    return pairs;
  }
  // Sorts everything, high being the last index. An empty list passes -1.
  void Sort() { SortByKey(vertices, keys, 0, static_cast<std::int32_t>(keys.size()) - 1); }
};

// Sorted by key, and the same (key, vertex) pairs as before.
::testing::AssertionResult SortedPermutation(const Entries& before, const Entries& after) {
  if (!std::is_sorted(after.keys.begin(), after.keys.end())) return ::testing::AssertionFailure() << "not sorted";
  // Sorting both pair lists compares them as multisets. Equal keys are ordered by vertex number,
  // so their order after the sort does not matter here.
  auto a = before.Pairs(), b = after.Pairs();
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  if (a != b) return ::testing::AssertionFailure() << "entries lost or changed";
  return ::testing::AssertionSuccess();
}

// Draws distinct values, repeats each copies times and shuffles with the same seeded generator, so
// a seed always gives the same list. For example, 20000 / 17 = 1176 distinct values give 1176 × 17
// = 19992 keys.
std::vector<float> RandomKeysWithCopies(std::size_t distinct, std::size_t copies, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> coordinate(-1000.0f, 1000.0f);
  std::vector<float> keys;
  for (std::size_t d = 0; d < distinct; ++d) keys.insert(keys.end(), copies, coordinate(random));
  std::shuffle(keys.begin(), keys.end(), random);
  return keys;
}

// With pivot 3, the right scan stops at the 2 at index 6 and the left scan at the 4 at index 2,
// and they swap. The scans then meet at index 3, where the 1 swaps with the pivot. That leaves
// vertex 0, the pivot, at position 3.
TEST(KeySortTest, PartitionPlacesThePivotWithEqualKeysOnItsLeft) {
  Entries e({3, 1, 4, 1, 5, 9, 2, 6});
  EXPECT_EQ(PartitionByKey(e.vertices, e.keys, 0, 7), 3);
  EXPECT_EQ(e.keys, (std::vector<float>{1, 1, 2, 3, 5, 9, 4, 6}));
  EXPECT_EQ(e.vertices, (std::vector<std::uint32_t>{3, 1, 6, 0, 4, 5, 2, 7}));

  // Keys equal to the pivot 2 go left, so only the 3 lies right of it.
  Entries equal({2, 2, 1, 2, 3});
  const std::int32_t p = PartitionByKey(equal.vertices, equal.keys, 0, 4);
  EXPECT_EQ(p, 3);
  EXPECT_EQ(equal.keys[4], 3.0f);
  for (std::int32_t i = 0; i < p; ++i) EXPECT_LE(equal.keys[i], 2.0f);
}

TEST(KeySortTest, OrderOfEqualKeysIsThatOfThePlainQuicksortWhenRunsAreShort) {
  // Meshes of separate triangles repeat each x a few times.
  for (const std::size_t copies : {1u, 2u, 6u, 17u}) {
    // Both copies come from the same seed, so the reference sorts exactly the keys the tested sort
    // gets.
    Entries e(RandomKeysWithCopies(20000 / copies, copies, 7u + static_cast<unsigned>(copies)));
    Entries expected = e;
    reference::Sort(expected.vertices, expected.keys, 0, static_cast<std::int32_t>(expected.keys.size()) - 1);
    std::vector<KeyedVertex> records;
    for (std::size_t i = 0; i < e.keys.size(); ++i) records.push_back({e.keys[i], e.vertices[i]});
    e.Sort();
    EXPECT_EQ(e.keys, expected.keys) << copies;
    EXPECT_EQ(e.vertices, expected.vertices) << copies;
    // One list of records sorts the same way.
    SortByKey(records);
    ASSERT_EQ(records.size(), expected.keys.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
      ASSERT_EQ(records[i].vertex, expected.vertices[i]) << copies << " at " << i;
    }
  }
}

TEST(KeySortTest, LongRunsOfEqualKeysAndSortedInputSortInReasonableTime) {
  // Each of these takes the plain quicksort about n * n / 2 steps, out of reach here.
  std::vector<std::pair<const char*, std::vector<float>>> cases;
  cases.emplace_back("all equal", std::vector<float>(400000, 5.0f));
  cases.emplace_back("few values", RandomKeysWithCopies(8, 50000, 3));
  std::vector<float> ascending(400000);
  for (std::size_t i = 0; i < ascending.size(); ++i) ascending[i] = static_cast<float>(i);
  cases.emplace_back("ascending", ascending);
  cases.emplace_back("descending", std::vector<float>(ascending.rbegin(), ascending.rend()));
  // Grid rows: columns x_i and mX(i+1) interleaved, row after row.
  std::vector<float> grid;
  for (int row = 0; row < 600; ++row) {
    for (int col = 0; col < 600; ++col) {
      // 600 rows of 1200 keys: each value row * 0.5 appears 1200 times, 600 from its own row and
      // 600 from the row before, except the first and last values.
      grid.push_back(static_cast<float>(row) * 0.5f);
      grid.push_back(static_cast<float>(row + 1) * 0.5f);
    }
  }
  cases.emplace_back("grid", grid);
  for (const auto& [name, keys] : cases) {
    const Entries before(keys);
    Entries e = before;
    e.Sort();
    EXPECT_TRUE(SortedPermutation(before, e)) << name;
    std::vector<KeyedVertex> records;
    for (std::size_t i = 0; i < keys.size(); ++i) records.push_back({keys[i], static_cast<std::uint32_t>(i)});
    SortByKey(records);
    // Records are checked only for order, not against the pairs.
    EXPECT_TRUE(std::is_sorted(records.begin(), records.end(),
                               [](const KeyedVertex& a, const KeyedVertex& b) { return a.key < b.key; }))
        << name;
  }
}

// NaN keys must end up after all numbers. Their relative order is free, hence the sorted
// comparison of their vertices.
TEST(KeySortTest, KeysThatAreNotNumbersGoLastWithoutStoppingTheSort) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Entries before({nan, 3, nan, nan, 1, 2, nan, 0});
  Entries e = before;
  e.Sort();
  EXPECT_EQ(std::vector<float>(e.keys.begin(), e.keys.begin() + 4), (std::vector<float>{0, 1, 2, 3}));
  EXPECT_EQ(std::vector<std::uint32_t>(e.vertices.begin(), e.vertices.begin() + 4),
            (std::vector<std::uint32_t>{7, 4, 5, 1}));
  std::vector<std::uint32_t> last(e.vertices.begin() + 4, e.vertices.end());
  std::sort(last.begin(), last.end());
  EXPECT_EQ(last, (std::vector<std::uint32_t>{0, 2, 3, 6}));
  for (std::size_t i = 4; i < e.keys.size(); ++i) EXPECT_TRUE(std::isnan(e.keys[i]));

  // A pivot that is not a number partitions too; everything lands on its left.
  Entries p({nan, 1, nan, 0});
  EXPECT_EQ(PartitionByKey(p.vertices, p.keys, 0, 3), 3);
}

// Values above 2^24 have no exact float, so a sort that passed vertex numbers through a float
// would change them. The reversed keys reverse the vertices.
TEST(KeySortTest, VertexNumbersBeyondFloatPrecisionKeepTheirValues) {
  Entries e({4, 3, 2, 1, 0});
  e.vertices = {16777217u, 16777219u, 33554433u, 4294967295u, 16777216u};
  e.Sort();
  EXPECT_EQ(e.vertices, (std::vector<std::uint32_t>{16777216u, 4294967295u, 33554433u, 16777219u, 16777217u}));
}

// Bounds are inclusive: indices 2 to 4 hold 3, 1, 2 and become 1, 2, 3, and the rest stays
// untouched.
TEST(KeySortTest, SortsOnlyTheGivenRange) {
  Entries e({9, 8, 3, 1, 2, 0});
  SortByKey(e.vertices, e.keys, 2, 4);
  EXPECT_EQ(e.keys, (std::vector<float>{9, 8, 1, 2, 3, 0}));
  // A range outside the lists changes nothing.
  SortByKey(e.vertices, e.keys, 3, 6);
  EXPECT_EQ(e.keys, (std::vector<float>{9, 8, 1, 2, 3, 0}));
}

}  // namespace
