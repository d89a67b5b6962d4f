/*
 * Checks SmoothTriangleNormals, which works within each visible triangle object whose name does
 * not contain Barras. It replaces each normal by the unnormalised mean of the normals at exactly
 * the same position. SceneBuilder appends objects to a ViewerState the way the reader leaves them,
 * with one normal per triangle. QuicksortOrderSmoothing restates one object's smoothing step by
 * step on top of PartitionVertexKeys: it sorts the vertices by x, then groups equal positions in
 * sorted order, so the real smoothing can be matched bit for bit. Other tests check SortVertexKeys
 * and PartitionVertexKeys on their own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <tuple>

#include "legacy/Smoothing.h"

namespace pentaro {
namespace {

// Builds objects straight into the state, as the reader leaves them.
class SceneBuilder {
 public:
  // Holds a reference, so the state must outlive the builder.
  explicit SceneBuilder(ViewerState& state) : mState(state) {}

  // Triangles given as corner positions; each gets the normal given with it.
  void AddTriangles(const std::string& name, const std::vector<std::array<math::float3, 3>>& triangles,
                    const std::vector<math::float3>& normals, bool visible = true, int vertsPerElement = 3) {
    // Each object starts at the current end of the vertices. Its visibility, transparency and name
    // are pushed at the same time, so every per-object list keeps one entry per object.
    mState.objectFirstVertex.push_back(static_cast<std::int32_t>(mState.sceneVertices.size()));
    mState.objectVertsPerElement.push_back(vertsPerElement);
    // With vertsPerElement 2 or 1 the same corners count as lines or points, which lets a test
    // give one corner set another kind.
    mState.objectElementCounts.push_back(static_cast<std::int32_t>(triangles.size() * 3 / vertsPerElement));
    mState.objectVisible.push_back(visible);
    mState.objectTransparent.push_back(false);
    mState.objectNames.push_back(name);
    for (std::size_t t = 0; t < triangles.size(); ++t) {
      // All three corners of triangle t take normals[t] and a white colour.
      for (const math::float3& p : triangles[t]) mState.sceneVertices.push_back({p, normals[t], {1, 1, 1, 1}});
    }
    mState.vertexCount = static_cast<std::int32_t>(mState.sceneVertices.size());
    mState.objectCount = static_cast<std::int32_t>(mState.objectNames.size());
  }

 private:
  ViewerState& mState;
};

const math::float3 NX{1, 0, 0}, NY{0, 1, 0}, NZ{0, 0, 1};

// Two triangles sharing the corner (0, 0, 0), one facing x and one facing y.
void AddCornerPair(SceneBuilder& scene, const std::string& name, bool visible = true, float offset = 0) {
  // The corner (offset, 0, 0) is in both triangles; the other four corners differ, so only that
  // corner is shared.
  scene.AddTriangles(
      name,
      {{{{offset, 0, 0}, {offset, 1, 0}, {offset, 0, 1}}}, {{{offset, 0, 0}, {offset + 1, 0, 5}, {offset + 2, 0, 6}}}},
      {NX, NY}, visible);
}

TEST(SmoothingTriangleNormals, TakesTheUnnormalisedMeanOfCoincidentVertices) {
  ViewerState state;
  SceneBuilder scene(state);
  AddCornerPair(scene, "\"pit\"");
  SmoothTriangleNormals(state);
  // NX and NY at the shared corner give (0.5, 0.5, 0), which is not rescaled to length 1.
  const math::float3 mean{0.5f, 0.5f, 0};
  EXPECT_EQ(state.sceneVertices[0].normal, mean);
  EXPECT_EQ(state.sceneVertices[3].normal, mean);
  EXPECT_NEAR(math::Length(mean), 0.7071f, 1e-4f);
  EXPECT_EQ(state.sceneVertices[1].normal, NX);
  EXPECT_EQ(state.sceneVertices[4].normal, NY);
}

// Three vertices with one x: the two at one position are found whatever order the sort left them in.
TEST(SmoothingTriangleNormals, RunOfThreeEqualXIsOrderedByPosition) {
  const math::float3 shared{0, 0, 0}, apart{0, 1, 0};
  // Each layout puts the shared corner at a different place in its triangles. The entries with x 0
  // (the shared corner twice and (0,1,0) once) therefore reach the grouping in different orders.
  const std::vector<std::array<math::float3, 3>> layouts[] = {
      {{{shared, apart, {1, 0, 1}}}, {{shared, {1, 0, 5}, {2, 0, 6}}}},
      {{{apart, shared, {1, 0, 1}}}, {{{1, 0, 5}, shared, {2, 0, 6}}}},
      {{{shared, {1, 0, 1}, apart}}, {{{1, 0, 5}, {2, 0, 6}, shared}}},
      {{{apart, {1, 0, 1}, shared}}, {{shared, {2, 0, 6}, {1, 0, 5}}}},
  };
  for (std::size_t k = 0; k < std::size(layouts); ++k) {
    SCOPED_TRACE(k);
    ViewerState state;
    SceneBuilder scene(state);
    scene.AddTriangles("\"pit\"", layouts[k], {NX, NY});
    SmoothTriangleNormals(state);
    for (const VertexPNC& v : state.sceneVertices) {
      if (v.position == shared) {
        EXPECT_EQ(v.normal, (math::float3{0.5f, 0.5f, 0}));
      } else if (v.position == apart) {
        EXPECT_EQ(v.normal, NX);
      }
    }
  }
}

TEST(SmoothingTriangleNormals, PassesOverBarrasHiddenAndOtherKinds) {
  // Any name containing Barras, quoted or not and at any place in the name, is passed over; the
  // match is case-sensitive. Hidden objects and objects with two or one vertex per element are
  // passed over too.
  const struct {
    const char* name;
    bool visible;
    int vertsPerElement;
    bool smoothed;
  } cases[] = {
      {"\"Barras\"", true, 3, false}, {"Barras", true, 3, false},     {"\"Mis Barras 2\"", true, 3, false},
      {"xBarrasy", true, 3, false},   {"\"barras\"", true, 3, true},  {"\"hidden\"", false, 3, false},
      {"\"lines\"", true, 2, false},  {"\"points\"", true, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ViewerState state;
    SceneBuilder scene(state);
    scene.AddTriangles(c.name, {{{{0, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {{{0, 0, 0}, {1, 0, 5}, {2, 0, 6}}}}, {NX, NY},
                       c.visible, c.vertsPerElement);
    SmoothTriangleNormals(state);
    // A skipped object keeps NX and NY at its shared corner; a smoothed one has neither.
    EXPECT_EQ(state.sceneVertices[0].normal == NX, !c.smoothed);
    EXPECT_EQ(state.sceneVertices[3].normal == NY, !c.smoothed);
  }
}

TEST(SmoothingTriangleNormals, TransparentObjectsAreSmoothed) {
  ViewerState state;
  SceneBuilder scene(state);
  AddCornerPair(scene, "t");
  state.objectTransparent[0] = true;
  SmoothTriangleNormals(state);
  EXPECT_EQ(state.sceneVertices[0].normal, (math::float3{0.5f, 0.5f, 0}));
}

TEST(SmoothingTriangleNormals, GroupsOnlyExactPositionsWithinOneObject) {
  ViewerState state;
  SceneBuilder scene(state);
  // Same x, different y or z: no group. Three at one position: one group.
  scene.AddTriangles(
      "a",
      {{{{0, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {{{0, 0, 0}, {0, 1, 7}, {0, 2, 1}}}, {{{0, 0, 0}, {9, 9, 9}, {8, 8, 8}}}},
      {NX, NY, NZ});
  AddCornerPair(scene, "b");  // also has a vertex at (0, 0, 0)
  SmoothTriangleNormals(state);
  const float third = 1.0f / 3.0f;
  const math::float3 mean{third, third, third};
  // The three triangles of a meet at (0,0,0), so NX, NY and NZ average to a third on each axis.
  for (int v : {0, 3, 6}) EXPECT_EQ(state.sceneVertices[v].normal, mean) << v;
  EXPECT_EQ(state.sceneVertices[1].normal, NX);  // (0, 1, 0) vs (0, 1, 7): same x, different z
  EXPECT_EQ(state.sceneVertices[4].normal, NY);
  // b's own two corners at (0,0,0) average only with each other, not with a's three.
  EXPECT_EQ(state.sceneVertices[9].normal, (math::float3{0.5f, 0.5f, 0}));  // object b on its own
  EXPECT_EQ(state.sceneVertices[7].normal, NZ);
}

TEST(SmoothingTriangleNormals, SmoothingTwiceKeepsTheGroups) {
  ViewerState state;
  SceneBuilder scene(state);
  AddCornerPair(scene, "a");
  SmoothTriangleNormals(state);
  const auto once = state.sceneVertices;
  // The second pass finds the same groups, whose normals already agree, so their mean is the same
  // value again.
  SmoothTriangleNormals(state);
  for (std::size_t i = 0; i < once.size(); ++i) EXPECT_EQ(state.sceneVertices[i].normal, once[i].normal);
}

TEST(SmoothingTriangleNormals, PositiveAndNegativeZeroAreOnePosition) {
  ViewerState state;
  SceneBuilder scene(state);
  // -0.0 compares equal to 0.0, so (0,0,0) and (-0,-0,0) form one group.
  scene.AddTriangles("z", {{{{0.0f, 0, 0}, {1, 1, 1}, {2, 2, 2}}}, {{{-0.0f, -0.0f, 0}, {3, 1, 1}, {4, 2, 2}}}},
                     {NX, NY});
  SmoothTriangleNormals(state);
  EXPECT_EQ(state.sceneVertices[0].normal, (math::float3{0.5f, 0.5f, 0}));
}

// A height field of n x n cells, two triangles per cell, face normals as the reader gives them.
void AddGrid(ViewerState& state, int n) {
  std::vector<std::array<math::float3, 3>> triangles;
  std::vector<math::float3> normals;
  // Heights vary with both i and j, so neighbouring triangles differ in normal and the means are
  // not trivial.
  auto height = [](int i, int j) { return std::sin(i * 0.37f) * 3.0f + std::cos(j * 0.21f) * 2.0f; };
  auto corner = [&](int i, int j) { return math::float3{static_cast<float>(i), height(i, j), static_cast<float>(j)}; };
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const std::array<math::float3, 3> a{corner(i, j), corner(i + 1, j), corner(i + 1, j + 1)};
      const std::array<math::float3, 3> b{corner(i, j), corner(i + 1, j + 1), corner(i, j + 1)};
      for (const auto& t : {a, b}) {
        triangles.push_back(t);
        normals.push_back(math::Normalize(math::Cross(t[1] - t[0], t[2] - t[0])));
      }
    }
  }
  SceneBuilder(state).AddTriangles("grid", triangles, normals);
}

TEST(SmoothingTriangleNormals, LargeGridMeshFinishesWithOneNormalPerPosition) {
  ViewerState state;
  constexpr int n = 400;  // 960,000 vertices, 801 distinct x values
  AddGrid(state, n);
  const auto flat = state.sceneVertices;
  SmoothTriangleNormals(state);

  // The expected mean per position sums the flat normals and divides only for groups of two or
  // more; the tolerance allows for a different summing order.
  std::map<std::tuple<float, float, float>, std::pair<math::float3, int>> expected;
  for (const VertexPNC& v : flat) {
    auto& [sum, count] = expected[{v.position.x, v.position.y, v.position.z}];
    sum += v.normal;
    ++count;
  }
  for (const VertexPNC& v : state.sceneVertices) {
    const auto& [sum, count] = expected.at({v.position.x, v.position.y, v.position.z});
    const math::float3 mean = count > 1 ? sum * (1.0f / static_cast<float>(count)) : sum;
    ASSERT_NEAR(v.normal.x, mean.x, 1e-5f);
    ASSERT_NEAR(v.normal.y, mean.y, 1e-5f);
    ASSERT_NEAR(v.normal.z, mean.z, 1e-5f);
  }
}

// The smoothing of one object as its rule reads: the quicksort exactly as given
// (pivot at lo, recursion on the left part), then groups in sorted order.
std::vector<math::float3> QuicksortOrderSmoothing(const std::vector<VertexPNC>& vertices) {
  const auto n = static_cast<std::int32_t>(vertices.size());
  VertexSortArrays a;
  for (std::int32_t i = 0; i < n; ++i) {
    a.sortKeys.push_back(vertices[static_cast<std::size_t>(i)].position.x);
    a.sortVertexNumbers.push_back(i);
  }
  // Loops on the right part and recurses into the left.
  const auto sort = [&](auto& self, std::int32_t lo, std::int32_t hi) -> void {
    while (lo < hi) {
      const std::int32_t p = PartitionVertexKeys(a, lo, hi);
      self(self, lo, p - 1);
      lo = p + 1;
    }
  };
  // The whole range is partitioned once first, and then each side is sorted.
  if (n - 1 > 0) {
    const std::int32_t p = PartitionVertexKeys(a, 0, n - 1);
    sort(sort, 0, p - 1);
    sort(sort, p + 1, n - 1);
  }
  std::vector<math::float3> normals;
  for (const VertexPNC& v : vertices) normals.push_back(v.normal);
  // 0 marks an entry not yet grouped, 2 one taken into the current group, and 1 one whose mean has
  // been written.
  std::vector<std::uint32_t> states(vertices.size(), 0);
  const auto at = [&](std::int32_t entry) -> const VertexPNC& {
    return vertices[static_cast<std::size_t>(a.sortVertexNumbers[static_cast<std::size_t>(entry)])];
  };
  for (std::int32_t i = 0; i < n; ++i) {
    if (states[static_cast<std::size_t>(i)] != 0) continue;
    // A group's sum starts from its first sorted entry and adds the others in sorted order, so the
    // sort's order decides the rounding.
    math::float3 sum = at(i).normal;
    std::uint32_t count = 1;
    std::int32_t j = i + 1;
    // Only the run of equal x after entry i can hold its position, since the keys are sorted by x.
    for (; j < n && at(j).position.x == at(i).position.x; ++j) {
      if (states[static_cast<std::size_t>(j)] == 0 && at(j).position.y == at(i).position.y &&
          at(j).position.z == at(i).position.z) {
        sum += at(j).normal;
        ++count;
        states[static_cast<std::size_t>(j)] = 2;
      }
    }
    // A lone vertex keeps its normal. A group of n is multiplied by the float 1/n, for example 1/3
    // for three.
    if (count > 1) {
      const float r = 1.0f / static_cast<float>(count);
      sum = {sum.x * r, sum.y * r, sum.z * r};
      states[static_cast<std::size_t>(i)] = 2;
      // Entries marked 2 between i and the end of the run get the mean through their vertex
      // numbers, then are marked 1 so that later passes skip them.
      for (std::int32_t m = i; m < j; ++m) {
        if (states[static_cast<std::size_t>(m)] != 2) continue;
        normals[static_cast<std::size_t>(a.sortVertexNumbers[static_cast<std::size_t>(m)])] = sum;
        states[static_cast<std::size_t>(m)] = 1;
      }
    }
  }
  return normals;
}

// Groups of three and more sum in the order the quicksort leaves them, so every
// normal comes out bit for bit as that order gives it.
TEST(SmoothingTriangleNormals, SumsRunInTheOrderOfTheQuicksort) {
  std::mt19937 random(11);
  // x takes 60 lattice steps and y and z two values each, which allows at most 240 positions; many
  // corners therefore coincide, and groups of three or more are common.
  std::uniform_int_distribution<int> lattice(0, 59);
  std::uniform_real_distribution<float> component(-1.0f, 1.0f);
  int groupsOfThreeOrMore = 0;
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::array<math::float3, 3>> triangles(static_cast<std::size_t>(20 + 7 * round));
    std::vector<math::float3> normals;
    for (auto& t : triangles) {
      for (math::float3& p : t) {
        p = {0.1f * static_cast<float>(lattice(random)), 0.3f * static_cast<float>(lattice(random) % 2),
             0.7f * static_cast<float>(lattice(random) % 2)};
      }
      normals.push_back({component(random), component(random), component(random)});
    }
    ViewerState state;
    SceneBuilder(state).AddTriangles("mesh", triangles, normals);
    const std::vector<math::float3> expected = QuicksortOrderSmoothing(state.sceneVertices);
    std::map<std::tuple<float, float, float>, int> members;
    for (const VertexPNC& v : state.sceneVertices) ++members[{v.position.x, v.position.y, v.position.z}];
    for (const auto& [position, count] : members) groupsOfThreeOrMore += count >= 3;

    SmoothTriangleNormals(state);
    for (std::size_t v = 0; v < expected.size(); ++v) {
      // memcmp compares bits, so even a last-bit rounding difference or the sign of a zero fails
      // the check.
      ASSERT_EQ(std::memcmp(&state.sceneVertices[v].normal, &expected[v], sizeof(math::float3)), 0) << "vertex " << v;
    }
  }
  // Sums of two are the same in either order, so without enough groups of three or more the order
  // would go untested.
  EXPECT_GT(groupsOfThreeOrMore, 100);
}

bool SortedPermutation(const VertexSortArrays& a, const std::vector<float>& keysByNumber) {
  std::vector<bool> seen(keysByNumber.size(), false);
  for (std::size_t i = 0; i < a.sortKeys.size(); ++i) {
    // Keys must not decrease, each number must appear once and be in range, and each number's key
    // must be the one it started with.
    if (i > 0 && a.sortKeys[i - 1] > a.sortKeys[i]) return false;
    const auto number = static_cast<std::size_t>(a.sortVertexNumbers[i]);
    if (number >= seen.size() || seen[number] || keysByNumber[number] != a.sortKeys[i]) return false;
    seen[number] = true;
  }
  return true;
}

// Numbers start as 0 to n-1, so each entry's number is its original index.
VertexSortArrays Entries(const std::vector<float>& keys) {
  VertexSortArrays a;
  a.sortKeys = keys;
  for (std::size_t i = 0; i < keys.size(); ++i) a.sortVertexNumbers.push_back(static_cast<std::int32_t>(i));
  return a;
}

TEST(SmoothingSortVertexKeys, SortsEveryShapeOfInputAndMovesTheNumbersWithTheKeys) {
  std::mt19937 random(7);
  std::vector<std::pair<const char*, std::vector<float>>> inputs;
  std::vector<float> keys(200000);
  for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = static_cast<float>(keys.size() - i);
  inputs.emplace_back("descending", keys);
  for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = static_cast<float>(i);
  inputs.emplace_back("ascending", keys);
  inputs.emplace_back("all equal", std::vector<float>(500000, 3.5f));
  std::uniform_int_distribution<int> few(0, 9);
  for (float& k : keys) k = static_cast<float>(few(random));
  inputs.emplace_back("few distinct", keys);
  std::uniform_real_distribution<float> any(-1e6f, 1e6f);
  for (float& k : keys) k = any(random);
  inputs.emplace_back("random", keys);
  for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = static_cast<float>(i % 1000);
  inputs.emplace_back("repeated ramps", keys);
  for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = static_cast<float>(std::min(i, keys.size() - i));
  inputs.emplace_back("organ pipe", keys);
  // One and two entries, the smallest ranges.
  inputs.emplace_back("one", std::vector<float>{1});
  inputs.emplace_back("two", std::vector<float>{2, 1});

  for (const auto& [what, input] : inputs) {
    SCOPED_TRACE(what);
    VertexSortArrays a = Entries(input);
    // The range is inclusive: 0 to size - 1.
    SortVertexKeys(a, 0, static_cast<std::int32_t>(input.size()) - 1);
    EXPECT_TRUE(SortedPermutation(a, input));
  }
}

TEST(SmoothingPartitionVertexKeys, LeavesKeysNotAboveThePivotOnItsLeft) {
  const std::vector<float> input{5, 9, 5, 1, 7, 5, 2, 8};
  VertexSortArrays a = Entries(input);
  // The pivot is the key at lo, which is 5.
  const std::int32_t p = PartitionVertexKeys(a, 0, 7);
  ASSERT_EQ(a.sortKeys[static_cast<std::size_t>(p)], 5.0f);
  EXPECT_EQ(p, 4);  // 5, 5, 1, 2 and the pivot itself
  for (std::int32_t i = 0; i < p; ++i) EXPECT_LE(a.sortKeys[static_cast<std::size_t>(i)], 5.0f);
  for (std::int32_t i = p + 1; i < 8; ++i) EXPECT_GT(a.sortKeys[static_cast<std::size_t>(i)], 5.0f);
  for (std::size_t i = 0; i < input.size(); ++i) {
    // Each number still points at the key it came with.
    EXPECT_EQ(input[static_cast<std::size_t>(a.sortVertexNumbers[i])], a.sortKeys[i]);
  }
}

TEST(SmoothingSortVertexKeys, NotANumberStaysWithinTheRange) {
  const float nan = std::nanf("");
  const std::vector<float> input{nan, 3, nan, 1, 2, nan};
  VertexSortArrays a = Entries(input);
  // NaN compares false with everything, so only the permutation is checked, not the order.
  SortVertexKeys(a, 0, 5);
  std::vector<std::int32_t> numbers = a.sortVertexNumbers;
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(numbers, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5}));
}

}  // namespace
}  // namespace pentaro
