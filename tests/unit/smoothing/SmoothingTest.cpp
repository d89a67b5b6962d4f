#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "ReferenceSmoothing.h"
#include "scene/KeySort.h"
#include "scene/Smoothing.h"
#include "scene/ZuTriangles.h"

namespace {

using math::float3;

struct Triangle {
  float3 a, b, c;
};

class Triangles {
 public:
  // A new item; the triangles added next belong to it.
  Triangles& Item(const std::string& name, bool visible = true) {
    auto item = std::make_unique<GeometryItem>();
    item->firstIndex = static_cast<std::int32_t>(object.mIndices.size());
    item->name = name;
    item->visible = visible;
    object.AddItem(std::move(item));
    return *this;
  }
  Triangles& Add(const Triangle& t) {
    object.AddTriangle(t.a, t.b, t.c, {1, 1, 1, 1}, false, max, min);
    return *this;
  }
  // Gives the last triangle's three vertices this normal.
  Triangles& WithNormal(float3 n) {
    for (std::size_t k = object.mVertices.size() - 3; k < object.mVertices.size(); ++k) object.mVertices[k].normal = n;
    return *this;
  }
  float3 Normal(std::size_t vertex) const { return object.mVertices[vertex].normal; }
  std::vector<float3> Normals() const {
    std::vector<float3> normals;
    for (const VertexPNCT& v : object.mVertices) normals.push_back(v.normal);
    return normals;
  }

  ZuTriangles object;
  float3 max{-FLT_MAX, -FLT_MAX, -FLT_MAX}, min{FLT_MAX, FLT_MAX, FLT_MAX};
};

float3 Mean(std::initializer_list<float3> normals) {
  float3 sum{};
  for (const float3& n : normals) sum += n;
  const auto count = static_cast<float>(normals.size());
  return {sum.x / count, sum.y / count, sum.z / count};
}

// Two triangles of one item meeting along the edge (1, 0, 0)-(0, 0, 1).
void SharedEdge(Triangles& t) {
  t.Item("pit").Add({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}).Add({{1, 0, 0}, {0, 0, 1}, {1, 1, 1}});
}

TEST(SmoothingTest, SharedEdgeGetsTheMeanAndEachCommandSwapsAfterwards) {
  Triangles t;
  SharedEdge(t);
  const std::vector<float3> flat = t.Normals();
  const float3 mean = Mean({flat[0], flat[3]});

  SmoothObject(t.object, SmoothingWalk::Smooth, false);
  EXPECT_TRUE(t.object.IsSmoothed());
  const std::vector<float3> smoothed{flat[0], mean, mean, mean, mean, flat[5]};
  EXPECT_EQ(t.Normals(), smoothed);

  SmoothObject(t.object, SmoothingWalk::Smooth, false);
  EXPECT_EQ(t.Normals(), flat);
  // The other command only swaps back to the first command's means.
  SmoothObject(t.object, SmoothingWalk::PitsSmooth, false);
  EXPECT_EQ(t.Normals(), smoothed);
}

TEST(SmoothingTest, ReapplyLeavesASmoothedObjectAsItIs) {
  Triangles t;
  SharedEdge(t);
  SmoothObject(t.object, SmoothingWalk::Smooth, false);
  SmoothObject(t.object, SmoothingWalk::Smooth, false);
  const std::vector<float3> shown = t.Normals();
  SmoothObject(t.object, SmoothingWalk::Smooth, true);
  EXPECT_EQ(t.Normals(), shown);
}

TEST(SmoothingTest, OnlyVerticesOfTheSameItemAreAveraged) {
  Triangles t;
  t.Item("a").Add({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}).Add({{0, 0, 0}, {0, 1, 0}, {-1, 0, 0}});
  t.Item("b").Add({{0, 0, 0}, {0, 0, -1}, {0, 1, 1}});
  const std::vector<float3> flat = t.Normals();
  SmoothObject(t.object, SmoothingWalk::Smooth, false);
  EXPECT_EQ(t.Normal(0), Mean({flat[0], flat[3]}));
  EXPECT_EQ(t.Normal(3), Mean({flat[0], flat[3]}));
  EXPECT_EQ(t.Normal(6), flat[6]);
}

TEST(SmoothingTest, OnlyExactlyEqualPositionsAreGrouped) {
  Triangles t;
  t.Item("a")
      .Add({{1, 2, 3}, {5, 0, 0}, {6, 0, 0}})
      .Add({{1, 2, 4}, {7, 0, 0}, {8, 1, 0}})       // same x and y, other z
      .Add({{1, 2.5f, 3}, {9, 0, 0}, {10, 1, 0}})   // same x and z, other y
      .Add({{1, 2, 3}, {11, 0, 1}, {12, 1, 0}});    // the same position as the first
  const std::vector<float3> flat = t.Normals();
  SmoothObject(t.object, SmoothingWalk::Smooth, false);
  const std::vector<float3> shown = t.Normals();
  std::vector<float3> expected = flat;
  expected[0] = expected[9] = Mean({flat[0], flat[9]});
  EXPECT_EQ(shown, expected);
}

TEST(SmoothingTest, ItemsNamedBarrasAndHiddenItemsKeepTheirNormals) {
  const struct {
    std::string name;
    bool visible;
    bool smoothed;
  } cases[] = {{"Barras", true, false}, {"barras", true, true}, {"Barras2", true, true},
               {"Bar", true, true},     {"pit", false, false},  {"pit", true, true}};
  Triangles t;
  for (const auto& c : cases) {
    t.Item(c.name, c.visible).Add({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}).Add({{1, 0, 0}, {0, 0, 1}, {1, 1, 1}});
  }
  const std::vector<float3> flat = t.Normals();
  SmoothObject(t.object, SmoothingWalk::Smooth, false);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::size_t v = 6 * i + 1;  // a vertex on the shared edge
    if (cases[i].smoothed) {
      EXPECT_EQ(t.Normal(v), Mean({flat[v - 1], flat[v + 2]})) << cases[i].name;
    } else {
      EXPECT_EQ(t.Normal(v), flat[v]) << cases[i].name << " " << cases[i].visible;
    }
  }
  // Unsmoothed items keep their flat normals through the swaps as well.
  SmoothObject(t.object, SmoothingWalk::Smooth, false);
  EXPECT_EQ(t.Normals(), flat);
  SmoothObject(t.object, SmoothingWalk::Smooth, false);
  EXPECT_EQ(t.Normal(1), flat[1]);
  EXPECT_EQ(t.Normal(6 * 4 + 1), flat[6 * 4 + 1]);
}

TEST(SmoothingTest, AnObjectWithoutVisibleItemsStaysUnsmoothedUntilOneIsShown) {
  Triangles t;
  SharedEdge(t);
  t.object.mItems[0]->visible = false;
  SmoothObject(t.object, SmoothingWalk::Smooth, false);
  EXPECT_FALSE(t.object.IsSmoothed());
  t.object.mItems[0]->visible = true;
  SmoothObject(t.object, SmoothingWalk::Smooth, false);
  EXPECT_TRUE(t.object.IsSmoothed());
  EXPECT_NE(t.Normal(1), t.Normal(0));
}

TEST(SmoothingTest, PitsSmoothingLeavesNormalsThatRoundToStraightUpFlat) {
  const float3 nearlyUp{0.001f, 0.99999f, -0.004f};
  const float3 notQuiteUp{0.0f, 0.994f, -0.006f};
  const float3 slopeA{0.6f, 0.8f, 0.0f};
  const float3 slopeB{0.0f, 0.8f, 0.6f};
  Triangles t;
  t.Item("pit")
      .Add({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}).WithNormal(nearlyUp)   // vertex 0 at the origin
      .Add({{0, 0, 0}, {-1, 1, 0}, {0, 1, 5}}).WithNormal(slopeA)    // vertex 3
      .Add({{0, 0, 0}, {0, 1, -1}, {-1, 2, 5}}).WithNormal(slopeB)   // vertex 6
      .Add({{5, 5, 5}, {6, 5, 5}, {5, 5, 6}}).WithNormal(notQuiteUp) // vertex 9 at (5, 5, 5)
      .Add({{5, 5, 5}, {4, 6, 5}, {5, 6, 4}}).WithNormal(slopeA);    // vertex 12
  const std::vector<float3> flat = t.Normals();

  SmoothObject(t.object, SmoothingWalk::PitsSmooth, false);
  EXPECT_EQ(t.Normal(0), nearlyUp);
  EXPECT_EQ(t.Normal(3), Mean({slopeA, slopeB}));
  EXPECT_EQ(t.Normal(6), Mean({slopeA, slopeB}));
  EXPECT_EQ(t.Normal(9), Mean({notQuiteUp, slopeA}));
  EXPECT_EQ(t.Normal(12), Mean({notQuiteUp, slopeA}));
  SmoothObject(t.object, SmoothingWalk::PitsSmooth, false);
  EXPECT_EQ(t.Normals(), flat);

  // The plain walk averages all three at the origin.
  Triangles all;
  all.object.AddItem(std::make_unique<GeometryItem>());
  all.object.mVertices = t.object.mVertices;
  all.object.mIndices = t.object.mIndices;
  all.object.mItems[0]->elementStarts = t.object.mItems[0]->elementStarts;
  all.object.mItems[0]->elementCount = t.object.mItems[0]->elementCount;
  SmoothObject(all.object, SmoothingWalk::Smooth, false);
  EXPECT_EQ(all.Normal(0), Mean({nearlyUp, slopeA, slopeB}));
}

TEST(SmoothingTest, PitsSmoothingRoundsNormalsInDoublePrecision) {
  // A vertex of the normal and one of a slope at the same position: the slope's
  // vertex is averaged with the other only when its normal does not count as up.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float3 slope{0.6f, 0.8f, 0.0f};
  const struct {
    const char* what;
    float3 normal;
    bool up;
  } cases[] = {
      // 0.005f is a little below 0.005: times 100 in doubles it rounds down; in floats the
      // product would be 0.5 and round up to 0.01.
      {"x just below 0.005", {0.005f, 1.0f, 0.0f}, true},
      {"z just below 0.005", {0.0f, 1.0f, 0.005f}, true},
      {"x above 0.005", {0.00500001f, 1.0f, 0.0f}, false},
      {"y 0.995 rounds to 1", {0.0f, 0.995f, 0.0f}, true},
      {"y just below 0.995", {0.0f, 0.99499994f, 0.0f}, false},
      {"x just above -0.005", {-0.005f, 1.0f, 0.0f}, true},
      {"x not a number", {nan, 1.0f, 0.0f}, false},
  };
  for (const auto& c : cases) {
    Triangles t;
    t.Item("pit")
        .Add({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}).WithNormal(c.normal)  // vertex 0
        .Add({{0, 0, 0}, {-1, 1, 0}, {0, 1, 5}}).WithNormal(slope);   // vertex 3
    SmoothObject(t.object, SmoothingWalk::PitsSmooth, false);
    if (c.up) {
      EXPECT_EQ(t.Normal(3), slope) << c.what;
    } else {
      const float3 mean = Mean({c.normal, slope});
      EXPECT_TRUE(t.Normal(3) == mean || (std::isnan(mean.x) && std::isnan(t.Normal(3).x))) << c.what;
    }
  }
}

TEST(SmoothingTest, ItemsWithOneOrNoTriangleStillBeginTheSmoothing) {
  Triangles t;
  t.Item("empty");
  SmoothObject(t.object, SmoothingWalk::Smooth, false);
  EXPECT_TRUE(t.object.IsSmoothed());
  EXPECT_TRUE(t.object.mNormalBackup.empty());

  Triangles one;
  one.Item("one").Add({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
  const std::vector<float3> flat = one.Normals();
  SmoothObject(one.object, SmoothingWalk::Smooth, false);
  EXPECT_TRUE(one.object.IsSmoothed());
  EXPECT_EQ(one.Normals(), flat);
  EXPECT_EQ(one.object.mNormalBackup, flat);
}

// A terrain of separate triangles over an n x n grid: every inner grid point is
// shared by six vertices, every grid x by 12 n of them.
void GridTerrain(Triangles& t, int n, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> height(0.0f, 3.0f);
  std::vector<float> h((n + 1) * (n + 1));
  for (float& v : h) v = height(random);
  const auto at = [&](int i, int j) {
    return float3{static_cast<float>(i) * 2.5f, h[i * (n + 1) + j], static_cast<float>(j) * 2.5f};
  };
  t.Item("terrain");
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      t.Add({at(i, j), at(i + 1, j), at(i, j + 1)}).Add({at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
    }
  }
}

TEST(SmoothingTest, LongRunsOfOneXFormTheSameGroupsAsThePairwiseWalk) {
  for (const bool pits : {false, true}) {
    Triangles t;
    GridTerrain(t, 40, 11);
    if (pits) {
      for (std::size_t v = 0; v < t.object.mVertices.size(); v += 9) t.object.mVertices[v].normal = {0, 1, 0};
    }
    const std::vector<float3> expected =
        reference::SmoothItem(t.object.mVertices, t.object.mItems[0]->elementStarts, pits);
    SmoothObject(t.object, pits ? SmoothingWalk::PitsSmooth : SmoothingWalk::Smooth, false);
    const std::vector<float3> shown = t.Normals();
    ASSERT_EQ(shown.size(), expected.size());
    int changed = 0;
    for (std::size_t v = 0; v < shown.size(); ++v) {
      // Equal keys may come out of the sort in another order: the sums may differ in the last bits.
      EXPECT_NEAR(shown[v].x, expected[v].x, 1e-6f) << v;
      EXPECT_NEAR(shown[v].y, expected[v].y, 1e-6f) << v;
      EXPECT_NEAR(shown[v].z, expected[v].z, 1e-6f) << v;
      changed += !(shown[v] == t.object.mNormalBackup[v]);
    }
    EXPECT_GT(changed, static_cast<int>(shown.size()) / 2) << pits;
  }
}

// The walk of the smoothing over the entries in the given order: each open entry
// gathers the later ones at its exact (y, z) and the sums run in that order.
std::vector<float3> WalkInOrder(const std::vector<VertexPNCT>& vertices, const std::vector<KeyedVertex>& order) {
  std::vector<float3> normals;
  for (const VertexPNCT& v : vertices) normals.push_back(v.normal);
  std::vector<bool> grouped(order.size(), false);
  for (std::size_t r = 0; r < order.size(); ++r) {
    if (grouped[r]) continue;
    const VertexPNCT& at = vertices[order[r].vertex];
    std::vector<std::uint32_t> members{order[r].vertex};
    float3 sum = at.normal;
    for (std::size_t j = r + 1; j < order.size() && vertices[order[j].vertex].position.x == at.position.x; ++j) {
      const VertexPNCT& other = vertices[order[j].vertex];
      if (grouped[j] || other.position.y != at.position.y || other.position.z != at.position.z) continue;
      grouped[j] = true;
      sum += other.normal;
      members.push_back(order[j].vertex);
    }
    if (members.size() < 2) continue;
    const auto count = static_cast<float>(members.size());
    for (const std::uint32_t v : members) normals[v] = {sum.x / count, sum.y / count, sum.z / count};
  }
  return normals;
}

TEST(SmoothingTest, LongRunSumsInSortedOrderAndTakesMinusZeroAsZero) {
  // 120 triangles with every corner at x = 0: one run of 360 entries. Corners lie
  // on 24 positions, some written with -0 and some with +0; normals of mixed
  // magnitudes, so that another order of the sums changes the last bits.
  std::mt19937 random(11);
  std::uniform_int_distribution<int> position(0, 23);
  std::uniform_real_distribution<float> component(-1.0f, 1.0f);
  const auto corner = [&] {
    const int p = position(random);
    const float y = p < 8 ? (p % 2 == 0 ? -0.0f : 0.0f) : static_cast<float>(p % 4);
    const float z = p < 8 ? static_cast<float>(p / 2) : static_cast<float>(p / 4);
    return float3{0, y, z};
  };
  Triangles t;
  t.Item("run");
  for (int i = 0; i < 120; ++i) t.Add({corner(), corner(), corner()});
  for (std::size_t v = 0; v < t.object.mVertices.size(); ++v) {
    const float scale = v % 3 == 0 ? 1e-3f : (v % 3 == 1 ? 1.0f : 1e3f);
    t.object.mVertices[v].normal = {component(random) * scale, component(random), component(random) * scale};
  }
  std::vector<KeyedVertex> order;
  for (std::uint32_t v = 0; v < t.object.mVertices.size(); ++v) order.push_back({t.object.mVertices[v].position.x, v});
  SortByKey(std::span<KeyedVertex>(order));
  const std::vector<float3> expected = WalkInOrder(t.object.mVertices, order);

  SmoothObject(t.object, SmoothingWalk::Smooth, false);
  const std::vector<float3> shown = t.Normals();
  ASSERT_EQ(shown.size(), expected.size());
  std::size_t wrong = 0, changed = 0;
  for (std::size_t v = 0; v < shown.size(); ++v) {
    wrong += !(shown[v] == expected[v]);
    changed += !(shown[v] == t.object.mNormalBackup[v]);
  }
  EXPECT_EQ(wrong, 0u);
  EXPECT_GT(changed, shown.size() / 2);
  // The corners written with -0 and +0 at one z share one mean.
  for (std::size_t a = 0; a < shown.size(); ++a) {
    for (std::size_t b = a + 1; b < shown.size(); ++b) {
      const float3 pa = t.object.mVertices[a].position, pb = t.object.mVertices[b].position;
      if (pa.y == 0 && pb.y == 0 && std::signbit(pa.y) != std::signbit(pb.y) && pa.z == pb.z) {
        ASSERT_EQ(shown[a], shown[b]) << a << " " << b;
      }
    }
  }
}

TEST(SmoothingTest, ShortRunsGiveExactlyThePairwiseWalksMeans) {
  // Randomly placed triangles that share a corner now and then: no x repeats often.
  std::mt19937 random(5);
  std::uniform_int_distribution<int> coordinate(0, 2000);
  const auto point = [&] {
    return float3{static_cast<float>(coordinate(random)) * 0.1f, static_cast<float>(coordinate(random) % 3) * 0.1f,
                  static_cast<float>(coordinate(random) % 3) * 0.1f};
  };
  for (const bool pits : {false, true}) {
    Triangles t;
    t.Item("scattered");
    for (int i = 0; i < 3000; ++i) {
      t.Add({point(), point(), point()});
      if (i % 4 == 0) t.WithNormal({0.001f, 0.99999f, 0.0f});
    }
    const std::vector<float3> expected =
        reference::SmoothItem(t.object.mVertices, t.object.mItems[0]->elementStarts, pits);
    SmoothObject(t.object, pits ? SmoothingWalk::PitsSmooth : SmoothingWalk::Smooth, false);
    EXPECT_EQ(t.Normals(), expected) << pits;
    std::size_t changed = 0;
    for (std::size_t v = 0; v < expected.size(); ++v) changed += !(expected[v] == t.object.mNormalBackup[v]);
    EXPECT_GT(changed, 50u) << pits;
  }
}

TEST(SmoothingTest, PositionsThatAreNotNumbersAreNeverGrouped) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  Triangles t;
  t.Item("odd")
      .Add({{nan, 0, 0}, {1, 0, 0}, {0, 0, 1}}).WithNormal({0, 1, 0})
      .Add({{nan, 0, 0}, {1, 0, 0}, {0, 1, 1}}).WithNormal({1, 0, 0})  // vertex 4 meets vertex 1
      .Add({{2, nan, 0}, {3, 0, 0}, {3, 0, 1}}).WithNormal({0, 0, 1})
      .Add({{2, nan, 0}, {4, 0, 0}, {4, 0, 1}}).WithNormal({0, 1, 1});
  const std::vector<float3> flat = t.Normals();
  SmoothObject(t.object, SmoothingWalk::Smooth, false);
  const std::vector<float3> shown = t.Normals();
  for (std::size_t v : {0u, 3u, 6u, 9u}) EXPECT_EQ(shown[v], flat[v]) << v;
  EXPECT_EQ(shown[1], Mean({flat[1], flat[4]}));
}

// Imported meshes share vertices through their indices and start elements at
// index positions.
TEST(SmoothingTest, SharedVerticesOfAnImportedMeshAreSmoothedOnceEach) {
  ZuTriangles object;
  object.AddItem(std::make_unique<GeometryItem>());
  // A quad folded along its diagonal as two mesh vertices per corner on the fold
  // (a hard edge), and a third item-less vertex out of reach.
  const float3 up{0, 1, 0}, side{1, 0, 0};
  object.mVertices = {
      {{0, 0, 0}, up, {}, {}}, {{1, 0, 0}, up, {}, {}}, {{0, 0, 1}, up, {}, {}},
      {{1, 0, 0}, side, {}, {}}, {{0, 0, 1}, side, {}, {}}, {{1, 1, 1}, side, {}, {}},
  };
  object.mIndices = {0, 1, 2, 1, 2, 0, 3, 5, 4, 99};
  for (std::uint32_t start : {0u, 3u, 6u, 9u}) object.RegisterElement(start, 3);
  SmoothObject(object, SmoothingWalk::Smooth, false);
  const float3 mean = Mean({up, side});
  const auto& v = object.mVertices;
  EXPECT_EQ(v[0].normal, up);
  EXPECT_EQ(v[1].normal, mean);
  EXPECT_EQ(v[2].normal, mean);
  EXPECT_EQ(v[3].normal, mean);
  EXPECT_EQ(v[4].normal, mean);
  EXPECT_EQ(v[5].normal, side);
  // Every vertex has its flat normal in the backup, so a swap restores them all.
  SmoothObject(object, SmoothingWalk::Smooth, false);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(v[i].normal, up) << i;
  for (std::size_t i = 3; i < 6; ++i) EXPECT_EQ(v[i].normal, side) << i;
}

TEST(SmoothingTest, OtherKindsAreLeftAlone) {
  Triangles t;
  SharedEdge(t);
  t.object.mKind = KindBlocks;
  SmoothObject(t.object, SmoothingWalk::Smooth, false);
  EXPECT_FALSE(t.object.IsSmoothed());
}

}  // namespace
