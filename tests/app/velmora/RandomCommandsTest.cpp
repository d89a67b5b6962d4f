// The editor under seeded random command sequences: every command of its menu
// bar (object entries included), the dialogs answered or cancelled, the editing
// tools clicked on vertices and anywhere, drags, wheel and window sizes down to
// 0 x 0, each step followed by a frame and the checks of RandomSceneCommands.h.
// The fixed seeds run in CI; a longer run, a log and a replay are asked for by
// the environment (see tests/support/win/RandomCommands.h):
//   RANDOM_COMMANDS_SEED=7 RANDOM_COMMANDS_COUNT=5000 velmora_app_tests --gtest_filter='RandomCommands.*'
#include "VelmoraFixture.h"
#include "tests/support/scene/RandomSceneCommands.h"

namespace velmora_test {
namespace {

using random_commands::Step;

class RandomCommands : public VelmoraApp {
 protected:
  using Driver = random_commands::SceneProgramDriver<TestVelmora>;

  // A fresh editor for each sequence.
  void Restart() {
    app.reset();
    script = std::make_unique<win::DialogScript>();
    app = std::make_unique<TestVelmora>();
    ASSERT_TRUE(app->LoadSettings());
    ASSERT_TRUE(app->CreateMainWindow());
    ASSERT_TRUE(app->InitDevice());
    ASSERT_TRUE(app->CreateSceneResources());
    win::ProcessPendingEvents();
  }

  // The listed steps, or the window activated, the project opened by New, the OBJ by
  // Open and then count generated steps of the seed.
  void Run(const std::optional<std::vector<Step>>& listed, std::uint32_t seed = 0, int count = 0) {
    Driver driver(*app, script, folder, [this] {
      app->UpdateScene(0.016f);
      app->DrawScene();
    });
    random_commands::RunSceneSequence(driver, {"activate 1", "answer 0", "answer 2 0", "command 40008", "answer 2 1", "command 40009"}, listed, seed, count);
  }
};

TEST_F(RandomCommands, SeededSequencesKeepTheEditorSound) {
  if (const auto replay = random_commands::ReplayFromEnvironment()) return Run(replay);
  // Seeds whose sequences save drawn elements and read them back, among all else.
  random_commands::RunSeeds({8, 9, 10, 11, 12}, 800, [this] { Restart(); },
                            [this](std::uint32_t seed, int count) { Run(std::nullopt, seed, count); });
}

}  // namespace
}  // namespace velmora_test
