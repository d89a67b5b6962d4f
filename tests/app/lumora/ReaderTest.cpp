// The viewer's SONNAMES rule: a quoted name goes on over the following tokens
// until one ends in a double quote, and nothing is read ahead; names that are no
// regular file.
#include "LumoraFixture.h"
#include "scene/GeometryKind.h"
#include "scene/ZuDHoles.h"
#include "tests/support/files/HangGuard.h"
#include "tests/support/files/NotRegularFiles.h"
#include "tests/support/memory/AllocationFailures.h"

namespace lumora_test {
namespace {

// what is printed when a case fails, tokens are the lines after the SONNAMES header, count is the
// label count that header declares, and names are the labels expected.
struct NamesCase {
  const char* what;
  std::vector<std::string> tokens;
  int count;
  std::vector<std::string> names;
};

class LumoraReaderNames : public LumoraApp, public ::testing::WithParamInterface<NamesCase> {};

// Returns the first object of that kind, or nullptr so that the caller's ASSERT_NE stops the test.
const ZuGeometryObject* ObjectOfKind(const Model& model, std::uint32_t kind) {
  for (const ZuGeometryObject* object : model.Objects()) {
    if (object->Kind() == kind) return object;
  }
  return nullptr;
}

TEST_P(LumoraReaderNames, ReadsTheNamesAndLeavesTheNextRecordWhole) {
  const NamesCase& c = GetParam();
  StartUpWith("");
  // A lines record follows the drill holes. Finding it whole shows the names reader consumed
  // nothing past its own labels.
  const std::string path =
      WriteFile("holes.KVX", DrillHoleRecords("H1", {"0,0,0,0,0,-50"}, c.tokens, c.count) +
                                 LinesRecord("Road", {"0,0,0,50,50,0", "50,50,0,60,60,0"}, 65280));
  ASSERT_TRUE(app->Open(path));
  const Model& model = *app->Models().back();
  // dynamic_cast gives nullptr if the object of that kind is not a ZuDHoles, and the assertion
  // then stops the case.
  const auto* holes = dynamic_cast<const ZuDHoles*>(ObjectOfKind(model, KindDHoles));
  ASSERT_NE(holes, nullptr);
  std::vector<std::string> names;
  for (const CollarLabel& label : holes->CollarLabels()) names.push_back(label.name);
  EXPECT_EQ(names, c.names) << c.what;
  const ZuGeometryObject* lines = ObjectOfKind(model, KindLines);
  ASSERT_NE(lines, nullptr) << c.what;
  // Two segments of two endpoints each give 4 vertices.
  EXPECT_EQ(lines->VerticesPC().size(), 4u);
  EXPECT_EQ(lines->Items().front()->Name(), "Road");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LumoraReaderNames,
    ::testing::Values(
        NamesCase{"one blank: two tokens", {"1,2,3,\"Dh one\""}, 1, {"Dh one"}},
        NamesCase{"two blanks: three tokens", {"1,2,3,\"a b c\"", "4,5,6,\"d\""}, 2, {"a b c", "d"}},
        NamesCase{"a continuation with commas stays whole", {"1,2,3,\"a", "x,y\""}, 1, {"a x,y"}},
        NamesCase{"blanks in a row become one", {"1,2,3,\"a    b\""}, 1, {"a b"}},
        NamesCase{"a comma inside the quotes cuts the first token", {"1,2,3,\"a,b", "c\""}, 1, {"a c"}},
        NamesCase{"two quotes give the empty name", {"1,2,3,\"\""}, 1, {""}},
        NamesCase{"a count of 0 reads no label", {}, 0, {}}),
    [](const ::testing::TestParamInfo<NamesCase>& param) { return "Case" + std::to_string(param.index); });

using LumoraReaderNamesAtEnd = LumoraApp;

// The header declares 3 labels but the file ends inside the second. The partly read name is kept
// and no third label is made.
TEST_F(LumoraReaderNamesAtEnd, ANameCutOffByTheEndOfTheFileKeepsWhatWasRead) {
  StartUpWith("");
  const std::string path = WriteFile("holes.KVX", DrillHoleRecords("H1", {"0,0,0,0,0,-50"},
                                                                   {"1,2,3,\"first\"", "4,5,6,\"Dh two"}, 3));
  ASSERT_TRUE(app->Open(path));
  const auto* holes = dynamic_cast<const ZuDHoles*>(ObjectOfKind(*app->Models().back(), KindDHoles));
  ASSERT_NE(holes, nullptr);
  const std::vector<CollarLabel> labels = holes->CollarLabels();
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[0].name, "first");
  EXPECT_EQ(labels[1].name, "Dh tw");  // "\"Dh two" without its first and last character
  // The stored tokens 4,5,6 come out as x = 4, y = 6 and z = 5, so the second and third values
  // swap places.
  EXPECT_EQ(labels[1].position.x, 4.0f);
  EXPECT_EQ(labels[1].position.y, 6.0f);
  EXPECT_EQ(labels[1].position.z, 5.0f);
}

// A project name that is no regular file is a file not found; a model name of that
// kind is not imported, with no word; nothing waits, and the scene stays.
using LumoraReader = LumoraApp;

TEST_F(LumoraReader, ANameThatIsNoRegularFileChangesNothing) {
  StartUpWith(WriteFile("a.kvx", LinesRecord("L", {"0,0,0,10,10,10"}, 255)));
  ASSERT_EQ(app->mModels.size(), 2u);
  // Recorded so the loop can check that no failed open added menu numbers.
  const std::size_t entries = app->mMenuIdRegistry.size();
  NotRegularFiles projects(folder, ".kvx");
  NotRegularFiles models(folder, ".obj");
  for (const NotRegularFiles* kinds : {&projects, &models}) {
    for (const std::filesystem::path& path : kinds->Paths()) {
      SCOPED_TRACE(path.filename().string());
      script->ClearShown();
      {
        const HangGuard guard;
        // The guard is scoped to this one Open call.
        EXPECT_FALSE(app->Open(path.string()));
      }
      // A project path gets exactly one message box, while a model path gets no dialog at all.
      if (kinds == &projects) {
        ASSERT_EQ(script->Shown().size(), 1u);
        EXPECT_EQ(script->Shown()[0].kind, win::DialogKind::MessageBox);
        EXPECT_EQ(script->Shown()[0].text, L"Model's archive not found.");
      } else {
        EXPECT_TRUE(script->Shown().empty());
      }
      EXPECT_EQ(app->mModels.size(), 2u);
      EXPECT_EQ(app->mMenuIdRegistry.size(), entries);
    }
  }
}

// A load that runs out of memory half-way is undone as in the editor: the box,
// and the models, menu numbers, scene box and count as before.
TEST_F(LumoraReader, ALoadThatRunsOutOfMemoryLeavesTheSceneAsItWas) {
  StartUpWith(WriteFile("a.kvx", LinesRecord("L", {"0,0,0,10,10,10"}, 255)));
  ASSERT_EQ(app->mModels.size(), 2u);
  std::vector<std::string> triangles;
  // 20000 triangles make the load ask for large blocks; i % 500 varies the first coordinate.
  for (int i = 0; i < 20000; ++i) triangles.push_back(std::to_string(i % 500) + ",0,0,0,1,0,0,0,1");
  // The "Far" line at 200..300 would widen the scene box, so an unchanged SceneBoundsMax shows
  // that the box was put back.
  const std::string big = WriteFile("big.kvx", LinesRecord("Far", {"200,0,0,300,100,0"}, 255) +
                                                   TrianglesRecord("Big", triangles, 255));
  const MenuIdRegistry registry = app->mMenuIdRegistry;
  const math::float3 boundsMax = app->SceneBoundsMax();
  script->ClearShown();
  {
    // The argument is 512 << 10 = 524288 bytes, and the limit lasts only for this block.
    const testmemory::LargeAllocationsFail failing(512 << 10);
    EXPECT_FALSE(app->Open(big));
    EXPECT_GT(failing.Refused(), 0u);
  }
  // The progress bar is shown first, then the out-of-memory box.
  ASSERT_EQ(script->Shown().size(), 2u);  // the progress bar, then the box
  EXPECT_EQ(script->Shown()[1].kind, win::DialogKind::MessageBox);
  EXPECT_EQ(script->Shown()[1].text, L"Not enough memory to load that file.");
  EXPECT_EQ(app->mModels.size(), 2u);
  EXPECT_EQ(app->mMenuIdRegistry.size(), registry.size());
  EXPECT_EQ(app->SceneBoundsMax(), boundsMax);
  // Only "L" from the first project is still counted.
  EXPECT_EQ(app->NamedItemCount(), 1);
  // With the limit gone the same file loads and adds a third model, so the earlier failure came
  // from the refused allocations.
  EXPECT_TRUE(app->Open(big));
  EXPECT_EQ(app->mModels.size(), 3u);
}

}  // namespace
}  // namespace lumora_test
