// The scene's effect wrapper on the compiled FX/Effects.fxo of the run folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>
#include <sstream>

#include "platform/fx/EffectSource.h"
#include "platform/fx/FxoFormat.h"
#include "scene/Effects.h"
#include "tests/support/files/FileBytes.h"
#include "tests/support/files/HangGuard.h"
#include "tests/support/files/NotRegularFiles.h"
#include "tests/support/gpu/HeadlessFixture.h"

namespace {

using ::testing::HasSubstr;

// These assertions stop the build if the light or material fields move from byte 48 or byte 32.
static_assert(offsetof(DirectionalLight, direction) == 48);
static_assert(offsetof(Material, specular) == 32);

class SceneEffectsTest : public gpu::test::HeadlessFixture {
 protected:
  // The global effect and layouts are released so the next test starts without them. The old
  // folder is restored before the temporary one is removed, so the removed folder is no longer the
  // current one.
  void TearDown() override {
    InputLayoutPNC.reset();
    InputLayoutPNCT.reset();
    InputLayoutPC.reset();
    MainEffect.reset();
    if (!mHome.empty()) std::filesystem::current_path(mHome);
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing during teardown.
    if (!mFolder.empty()) std::filesystem::remove_all(mFolder, ignored);
  }
  // Runs the rest of the test in a fresh folder whose FX/Effects.fxo holds bytes (none: no
  // file); a folder of this process, as the tests run side by side.
  void MoveToFolderWith(const std::string* bytes) {
    // mHome is overwritten on every call, so callers that call this more than once restore the
    // home folder first; otherwise the temporary folder would be recorded as home.
    mHome = std::filesystem::current_path();
    // The process id keeps concurrently running test processes in separate folders; within one
    // process every call reuses the same path, which is removed first.
    mFolder = std::filesystem::temp_directory_path() / ("fx-tests-scene-" + std::to_string(::getpid()));
    std::filesystem::remove_all(mFolder);
    std::filesystem::create_directories(mFolder / "FX");
    // The temporary stream is closed at the end of this statement, before the effect is loaded.
    if (bytes) std::ofstream(mFolder / "FX" / "Effects.fxo", std::ios::binary) << *bytes;
    std::filesystem::current_path(mFolder);
  }
  std::filesystem::path mHome;
  std::filesystem::path mFolder;
};

TEST_F(SceneEffectsTest, ValidEffectGivesEveryHandleAndTheThreeLayouts) {
  std::string error;
  ASSERT_TRUE(CreateBasicEffect(GetDevice(), &error)) << error;
  ASSERT_NE(MainEffect, nullptr);
  const BasicEffect& e = *MainEffect;
  // Nine techniques: one to three lights for each of the PNC, PNCT and PC vertex formats.
  for (const fx::Technique* t : {e.Light1PNC, e.Light2PNC, e.Light3PNC, e.Light1PNCT, e.Light2PNCT, e.Light3PNCT,
                                 e.Light1PC, e.Light2PC, e.Light3PC}) {
    EXPECT_TRUE(t->IsValid());
  }
  for (const fx::Variable* v : std::initializer_list<const fx::Variable*>{
           e.gWorldViewProj, e.gWorld, e.gWorldInvTranspose, e.gTexTransform, e.gEyePosW, e.gFogColor, e.gFogStart,
           e.gFogRange, e.gUseTextures, e.gDirLights, e.gMaterial, e.gDiffuseMap}) {
    EXPECT_TRUE(v->IsValid());
  }
  // An empty string means no expected name is missing.
  EXPECT_EQ(e.MissingNames(), "");
  fx::TechniqueDesc desc;
  ASSERT_EQ(e.Light3PNCT->GetDesc(&desc), gpu::S_Ok);
  EXPECT_STREQ(desc.name, "Light3PNCT");

  ASSERT_TRUE(CreateInputLayouts(GetDevice(), &error)) << error;
  using A = gpu::InputLayout::Attribute;
  // The stride is the largest offset plus attribute size: 16 for four floats, 12 for three, and
  // otherwise 8. For example the PNCT texcoord at 40 plus 8 gives 48.
  const auto stride = [](const gpu::InputLayout& layout) {
    unsigned end = 0;
    for (const A& a : layout.Attributes()) {
      const unsigned size = a.format == gpu::Format::R32G32B32A32_Float ? 16
                            : a.format == gpu::Format::R32G32B32_Float  ? 12
                                                                        : 8;
      end = std::max(end, a.offset + size);
    }
    return end;
  };
  ASSERT_NE(InputLayoutPNC, nullptr);
  ASSERT_NE(InputLayoutPNCT, nullptr);
  ASSERT_NE(InputLayoutPC, nullptr);
  EXPECT_EQ(stride(*InputLayoutPC), 28u);
  EXPECT_EQ(stride(*InputLayoutPNC), 40u);
  EXPECT_EQ(stride(*InputLayoutPNCT), 48u);
  const auto offsets = [](const gpu::InputLayout& layout) {
    std::vector<unsigned> result;
    for (const A& a : layout.Attributes()) result.push_back(a.offset);
    return result;
  };
  EXPECT_EQ(offsets(*InputLayoutPNC), (std::vector<unsigned>{0, 12, 24}));
  EXPECT_EQ(offsets(*InputLayoutPNCT), (std::vector<unsigned>{0, 12, 24, 40}));
  EXPECT_EQ(offsets(*InputLayoutPC), (std::vector<unsigned>{0, 12}));
}

TEST_F(SceneEffectsTest, MissingOrBrokenFilesAreReportedByName) {
  const std::string garbage = "this is not an effect";
  // The real file is read before any folder change, from the run folder.
  const std::string real = FileBytes("FX/Effects.fxo");
  // The first third of the real file is used; it must not be empty, or this case would be the same
  // as the garbage or missing one.
  const std::string truncated = real.substr(0, real.size() / 3);
  ASSERT_FALSE(truncated.empty());
  const struct {
    const std::string* bytes;
    const char* message;
  } cases[] = {
      {nullptr, "\"FX/Effects.fxo\" cannot be opened (current folder: "},
      {&garbage, "\"FX/Effects.fxo\" is not a valid compiled effect:\nnot a valid compiled effect: no effect header"},
      {&truncated, "\"FX/Effects.fxo\" is not a valid compiled effect:\nnot a valid compiled effect: truncated"},
  };
  for (const auto& c : cases) {
    MoveToFolderWith(c.bytes);
    std::string error;
    EXPECT_FALSE(CreateBasicEffect(GetDevice(), &error));
    EXPECT_EQ(MainEffect, nullptr);
    EXPECT_THAT(error, HasSubstr(c.message));
    // The layouts depend on the effect, so they fail as well and stay null.
    EXPECT_FALSE(CreateInputLayouts(GetDevice(), &error));
    EXPECT_EQ(InputLayoutPNC, nullptr);
    // The home folder is restored, so the next MoveToFolderWith records it again as mHome.
    std::filesystem::current_path(mHome);
  }
}

// "FX/Effects.fxo" that is no regular file (a link to a pipe, a device or a folder) cannot be opened.
TEST_F(SceneEffectsTest, AnEffectFileThatIsNoRegularFileCannotBeOpened) {
  MoveToFolderWith(nullptr);
  {
    // The braces end the lifetime of kinds while the temporary folder is still the current one.
    NotRegularFiles kinds(std::filesystem::current_path(), ".fxo");
    for (const std::filesystem::path& path : kinds.Paths()) {
      SCOPED_TRACE(path.filename().string());
      // The previous link is removed on each pass; on the first pass no file exists, and remove
      // just returns false.
      std::filesystem::remove("FX/Effects.fxo");
      std::filesystem::create_symlink(path, "FX/Effects.fxo");
      std::string error;
      const HangGuard guard;
      EXPECT_FALSE(CreateBasicEffect(GetDevice(), &error));
      EXPECT_EQ(MainEffect, nullptr);
      EXPECT_THAT(error, HasSubstr("\"FX/Effects.fxo\" cannot be opened (current folder: "));
    }
  }
  std::filesystem::current_path(mHome);
}

TEST_F(SceneEffectsTest, EffectWithoutSomeNamesIsRefused) {
  std::string reduced = FileBytes(EFFECTS_SOURCE);
  // The technique Light2PC is renamed (18 is the length of "technique Light2PC") and gFogStart
  // becomes an int (15 is the length of "float gFogStart"). Only the missing technique may be
  // reported.
  reduced.replace(reduced.find("technique Light2PC"), 18, "technique OtherPC");
  reduced.replace(reduced.find("float gFogStart"), 15, "int gFogStart");
  fx::CompiledEffect tables;
  std::string errors;
  // The changed source is parsed and serialized in this process, without running fxc.
  ASSERT_TRUE(fx::ParseEffectSource(reduced, "reduced.fx", tables, &errors)) << errors;
  const auto bytes = fx::SerializeEffect(tables);
  const std::string fxo(bytes.begin(), bytes.end());
  MoveToFolderWith(&fxo);
  std::string error;
  EXPECT_FALSE(CreateBasicEffect(GetDevice(), &error));
  EXPECT_EQ(MainEffect, nullptr);
  EXPECT_THAT(error, HasSubstr("\"FX/Effects.fxo\" is not the effect of this program: it lacks \"Light2PC\""));
  EXPECT_THAT(error, Not(HasSubstr("gFogStart")));  // an int is a scalar too
}

}  // namespace
