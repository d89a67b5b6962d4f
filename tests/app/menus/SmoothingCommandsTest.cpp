#include "MenusFixture.h"
#include "scene/GeometryKind.h"
#include "tests/support/memory/AllocationFailures.h"

namespace velmora_test {
namespace {

// Three triangles sharing the edge (0,0,0)-(10,0,0) in file axes: one lying flat,
// facing up, and two sloping ones. Vertex k of the object is corner k.
std::string FlatAndSlopes() {
  return TrianglesRecord("Pit",
                         {"0,0,0,0,10,0,10,0,0", "10,0,0,0,0,0,5,-10,-5", "0,0,0,10,0,0,5,-10,5"}, 255);
}

// Vertices at the file position (0, 0, 0): one per triangle.
constexpr std::uint32_t kFlat = 0, kSlopeA = 4, kSlopeB = 6, kFlatFar = 2;

class SmoothingCommands : public ObjectMenus {
 protected:
  math::float3 Normal(std::size_t model, std::uint32_t vertex) const {
    return app->Models().at(model)->objects.at(0)->VerticesPNCT().at(vertex).normal;
  }
  static void ExpectNear(math::float3 a, math::float3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-6f);
    EXPECT_NEAR(a.y, b.y, 1e-6f);
    EXPECT_NEAR(a.z, b.z, 1e-6f);
  }
  static math::float3 Mean(std::initializer_list<math::float3> normals) {
    math::float3 sum{0, 0, 0};
    for (const math::float3& n : normals) sum += n;
    const auto count = static_cast<float>(normals.size());
    return {sum.x / count, sum.y / count, sum.z / count};
  }
  bool Grayed(std::uint32_t command) const { return Menu().IsGrayed(command); }
};

TEST_F(SmoothingCommands, SmoothingTogglesGraysPitsAndIsReappliedAfterTheNextLoad) {
  const std::string path = WriteFile("pit.kvx", FlatAndSlopes());
  ASSERT_TRUE(app->New(path));
  const math::float3 flat = Normal(1, kFlat), slopeA = Normal(1, kSlopeA), slopeB = Normal(1, kSlopeB);
  ASSERT_EQ(flat, (math::float3{0, 1, 0}));
  const math::float3 mean = Mean({flat, slopeA, slopeB});

  Command(40232);
  EXPECT_EQ(app->mSmoothingMode, SmoothingMode::Smoothing);
  EXPECT_TRUE(Checked(40232));
  EXPECT_TRUE(Grayed(40235));
  EXPECT_FALSE(Grayed(40232));
  for (const std::uint32_t v : {kFlat, kSlopeA, kSlopeB}) ExpectNear(Normal(1, v), mean);

  Command(40232);
  EXPECT_EQ(app->mSmoothingMode, SmoothingMode::None);
  EXPECT_FALSE(Checked(40232));
  EXPECT_TRUE(Grayed(40235));
  EXPECT_EQ(Normal(1, kFlat), flat);
  EXPECT_EQ(Normal(1, kSlopeA), slopeA);

  Command(40232);
  EXPECT_EQ(app->mSmoothingMode, SmoothingMode::Smoothing);
  ExpectNear(Normal(1, kSlopeB), mean);

  // The next load is smoothed on arrival; the first model is not swapped back.
  ASSERT_TRUE(app->Open(path));
  ASSERT_EQ(app->Models().size(), 3u);
  for (const std::uint32_t v : {kFlat, kSlopeA, kSlopeB}) {
    ExpectNear(Normal(2, v), mean);
    ExpectNear(Normal(1, v), mean);
  }
  EXPECT_TRUE(Checked(40232));

  // New returns both items to their start.
  ASSERT_TRUE(app->New(path));
  EXPECT_EQ(app->mSmoothingMode, SmoothingMode::None);
  EXPECT_FALSE(Checked(40232));
  EXPECT_FALSE(Grayed(40235));
  EXPECT_EQ(Normal(1, kFlat), flat);
}

TEST_F(SmoothingCommands, PitsSmoothingKeepsFacesThatPointUpOutOfTheMeans) {
  const std::string path = WriteFile("pit.kvx", FlatAndSlopes());
  ASSERT_TRUE(app->New(path));
  const math::float3 flat = Normal(1, kFlat), slopeA = Normal(1, kSlopeA), slopeB = Normal(1, kSlopeB);
  const math::float3 slopes = Mean({slopeA, slopeB});

  Command(40235);
  EXPECT_EQ(app->mSmoothingMode, SmoothingMode::PitsSmoothing);
  EXPECT_TRUE(Checked(40235));
  EXPECT_TRUE(Grayed(40232));
  EXPECT_EQ(Normal(1, kFlat), flat);
  EXPECT_EQ(Normal(1, kFlatFar), flat);
  ExpectNear(Normal(1, kSlopeA), slopes);
  ExpectNear(Normal(1, kSlopeB), slopes);

  // The next load is pits-smoothed on arrival.
  ASSERT_TRUE(app->Open(WriteFile("other.kvx", FlatAndSlopes())));
  ExpectNear(Normal(2, kSlopeA), slopes);
  EXPECT_EQ(Normal(2, kFlat), flat);

  Command(40235);
  EXPECT_EQ(app->mSmoothingMode, SmoothingMode::None);
  EXPECT_FALSE(Checked(40235));
  EXPECT_TRUE(Grayed(40232));
  for (const std::size_t model : {1u, 2u}) EXPECT_EQ(Normal(model, kSlopeA), slopeA);
}

// A hidden item keeps its flat normals, also where its vertices meet those of another item.
TEST_F(SmoothingCommands, OnlyVisibleItemsAreSmoothed) {
  ASSERT_TRUE(app->New(WriteFile("two.kvx", FlatAndSlopes() + TrianglesRecord("Hidden", {
      "0,0,0,10,0,0,5,-10,5", "10,0,0,0,0,0,5,-10,-5"}, 255))));
  Command(51002);  // hide the second item
  const math::float3 hidden = Normal(1, 9);
  Command(40232);
  EXPECT_EQ(Normal(1, 9), hidden);
  ExpectNear(Normal(1, kSlopeA), Normal(1, kFlat));
  ExpectNear(Normal(1, kSlopeB), Normal(1, kFlat));
}

// A smoothing command that runs out of memory, through the window procedure as
// the menu sends it: one box says so, and the mode, the menu and the normals
// stay as they were; the program goes on and the next command smooths.
TEST_F(SmoothingCommands, ASmoothingThatRunsOutOfMemoryChangesNothingAndSaysSo) {
  std::string pits;
  for (int i = 0; i < 3000; ++i) pits += FlatAndSlopes();
  ASSERT_TRUE(app->New(WriteFile("pits.kvx", pits)));
  std::vector<math::float3> before;
  for (const VertexPNCT& vertex : app->Models()[1]->objects[0]->VerticesPNCT()) before.push_back(vertex.normal);
  win::Message message;
  message.kind = win::WM_COMMAND;
  message.window = app->GetMainWindow();
  message.command = 40232;
  script->ClearShown();
  {
    const testmemory::LargeAllocationsFail failing(64 << 10);
    EXPECT_EQ(MainWindowProc(message), 0);
    EXPECT_GT(failing.Refused(), 0u);
  }
  ASSERT_EQ(script->Shown().size(), 1u);
  EXPECT_EQ(script->Shown()[0].text, L"Not enough memory for that command.");
  EXPECT_FALSE(script->Shown()[0].caption.has_value());
  EXPECT_EQ(app->mSmoothingMode, SmoothingMode::None);
  EXPECT_FALSE(Checked(40232));
  EXPECT_FALSE(Grayed(40235));
  const ZuGeometryObject& triangles = *app->Models()[1]->objects[0];
  EXPECT_FALSE(triangles.IsSmoothed());
  EXPECT_TRUE(triangles.BuffersComplete());
  std::size_t changed = 0;
  for (std::size_t v = 0; v < before.size(); ++v) changed += triangles.VerticesPNCT()[v].normal != before[v];
  EXPECT_EQ(changed, 0u);

  EXPECT_EQ(MainWindowProc(message), 0);
  EXPECT_EQ(app->mSmoothingMode, SmoothingMode::Smoothing);
  EXPECT_TRUE(triangles.IsSmoothed());
}

}  // namespace
}  // namespace velmora_test
