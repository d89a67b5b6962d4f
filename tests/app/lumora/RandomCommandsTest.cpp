// The viewer under seeded random command sequences: every command of its menu
// bar (object entries included), the dialogs answered or cancelled, drags,
// clicks, wheel and window sizes down to 0 x 0, each step followed by a frame
// and the checks of RandomSceneCommands.h. The fixed seeds run in CI; a longer
// run, a log and a replay are asked for by the environment (see
// tests/support/win/RandomCommands.h):
//   RANDOM_COMMANDS_SEED=7 RANDOM_COMMANDS_COUNT=5000 lumora_app_tests --gtest_filter='RandomCommands.*'
#include "LumoraFixture.h"
#include "tests/support/scene/RandomSceneCommands.h"

namespace lumora_test {
namespace {

using random_commands::Step;

class RandomCommands : public LumoraApp {
 protected:
  using Driver = random_commands::SceneProgramDriver<TestLumora>;

  // A fresh viewer for each sequence, started on the project as its command line.
  void Restart() {
    app.reset();
    script = std::make_unique<win::DialogScript>();
    app = std::make_unique<TestLumora>();
    random_commands::WriteAnswerFiles(folder);
    StartUpWith((folder / "project.kvx").string());
    ASSERT_EQ(app->Models().size(), 2u);  // the empty model 0 and the project
  }

  // The listed steps, or the window active, the OBJ opened and then count generated ones of the seed.
  void Run(const std::optional<std::vector<Step>>& listed, std::uint32_t seed = 0, int count = 0) {
    Driver driver(*app, script, folder, [this] {
      app->UpdateScene(0.016f);
      app->DrawScene();
    });
    random_commands::RunSceneSequence(driver, {"activate 1", "answer 2 1", "command 40009"}, listed, seed, count);
  }
};

TEST_F(RandomCommands, SeededSequencesKeepTheViewerSound) {
  if (const auto replay = random_commands::ReplayFromEnvironment()) {
    Restart();
    return Run(replay);
  }
  random_commands::RunSeeds({1, 2, 3, 4, 5}, 800, [this] { Restart(); },
                            [this](std::uint32_t seed, int count) { Run(std::nullopt, seed, count); });
}

}  // namespace
}  // namespace lumora_test
