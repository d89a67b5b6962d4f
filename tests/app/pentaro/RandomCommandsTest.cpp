// Pentaro under seeded random command sequences: every command of its menu bar
// (object items included), the dialogs answered or cancelled, drags with each
// button and key, wheel, full screen and real window sizes down to the smallest
// the window layer gives, each step followed by a frame. After each step: no GL
// error, the menu checks follow the state, the scene arrays agree with each
// other and change only by New and Open, and an Open of a pipe or a device shows
// the read error and changes nothing. The fixed seeds run in CI; a longer
// run, a log and a replay are asked for by the environment (see
// tests/support/win/RandomCommands.h):
//   RANDOM_COMMANDS_SEED=7 RANDOM_COMMANDS_COUNT=5000 pentaro_app_tests --gtest_filter='RandomCommands.*'
#include <epoxy/gl.h>

#include <QWidget>

#include <numeric>

#include "PentaroFixture.h"
#include "legacy/DeviceObjects.h"
#include "legacy/MenuTexts.h"
#include "legacy/ObjectCommands.h"
#include "legacy/Renderer.h"
#include "platform/win/Menu.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/Window.h"
#include "tests/support/win/RandomCommands.h"

namespace pentaro::testing {
namespace {

using random_commands::Dice;
using random_commands::Step;

class RandomCommands : public PentaroTest {
 protected:
  // A fresh program for each sequence, started on the project.
  void Restart() {
    program.reset();
    DrainMessages();
    script = std::make_unique<win::DialogScript>();
    program = std::make_unique<Pentaro>();
    mAnswers.reset();
    mAnswers.emplace(folder);
    Start(scene_test::EveryKindProject());
    ASSERT_GT(State().objectCount, 5);
    while (glGetError() != GL_NO_ERROR) {
    }
  }

  win::Menu* Bar() const { return program->window ? program->window->GetMenu() : nullptr; }

  // Every command of the menu bar as it is now that can be clicked, but End.
  std::vector<std::uint32_t> MenuCommands() const {
    std::vector<std::uint32_t> commands;
    if (const win::Menu* bar = Bar()) random_commands::CollectClickable(*bar, cmd::End, commands);
    return commands;
  }

  void Push(std::string verb, std::vector<int> args) { mPending.Push(std::move(verb), std::move(args)); }

  Step Generate(Dice& dice) {
    if (mPending.Empty()) Plan(dice);
    return mPending.Next();
  }

  void Plan(Dice& dice) {
    const int roll = dice.Between(0, 99);
    if (roll < 40) {
      const std::vector<std::uint32_t> commands = MenuCommands();
      if (commands.empty()) return Push("wheel", {win::WHEEL_DELTA, 0});
      const std::uint32_t command = dice.Pick(commands);
      if (command == cmd::New || command == cmd::Open) mPending.PushFileAnswer(dice);
      if (command == cmd::BackColor) mPending.PushColourAnswer(dice);
      return Push("command", {static_cast<int>(command)});
    }
    if (roll < 70) return mPending.PushDrag(dice, dice.Between(-100, 1100), dice.Between(-100, 1100));
    if (roll < 85) return mPending.PushWheel(dice);
    if (roll < 95) {
      static const std::vector<int> sizes{0, 1, 2, 17, 120, 640, 1000};
      Push("size", {dice.Pick(sizes), dice.Pick(sizes)});
      if (dice.Chance(50)) Push("size", {640, 480});
      return;
    }
    // Enter in an open menu: full screen on and off.
    Push("menuchar", {13});
    if (dice.Chance(70)) Push("menuchar", {13});
  }

  void TearDown() override {
    mAnswers.reset();  // the tiny disk goes before the folder
    PentaroTest::TearDown();
  }

  void Run(const Step& step) {
    mObjectsBefore = ObjectsText();
    mShownBefore = script->Shown().size();
    if (step.verb == "answer") {
      const int what = step.Arg(0);
      if (what == 1) script->Push(win::DialogAnswer::Cancel());
      if (what == 2) {
        const auto& files = random_commands::AnswerFiles();
        mLastFile = static_cast<std::size_t>(step.Arg(1)) % files.size();
        script->Push(win::DialogAnswer::Path((folder / files.at(mLastFile)).string()));
      }
      if (what == 3) script->Push(win::DialogAnswer::Colour(static_cast<std::uint32_t>(step.Arg(1))));
      return;
    }
    if (step.verb == "command") {
      Command(static_cast<std::uint32_t>(step.Arg(0)));
    } else if (step.verb == "down" || step.verb == "move" || step.verb == "up") {
      const win::Size client = program->window->ClientSize();
      const int x = step.Arg(0) * client.width / 1000, y = step.Arg(1) * client.height / 1000;
      const int flags = step.Arg(2);
      const bool down = step.verb == "down";
      win::MessageKind kind = win::WM_MOUSEMOVE;
      if (step.verb != "move") {
        kind = (flags & win::MK_RBUTTON) ? (down ? win::WM_RBUTTONDOWN : win::WM_RBUTTONUP)
               : (flags & win::MK_MBUTTON) ? (down ? win::WM_MBUTTONDOWN : win::WM_MBUTTONUP)
                                             : (down ? win::WM_LBUTTONDOWN : win::WM_LBUTTONUP);
      }
      Mouse(kind, x, y, static_cast<std::uint32_t>(flags));
    } else if (step.verb == "wheel") {
      Wheel(step.Arg(0), static_cast<std::uint32_t>(step.Arg(1)));
    } else if (step.verb == "size") {
      program->window->FrameWidget()->resize(step.Arg(0), step.Arg(1));
    } else if (step.verb == "menuchar") {
      win::Message message;
      message.kind = win::WM_MENUCHAR;
      message.character = static_cast<char32_t>(step.Arg(0));
      Send(message);
    } else {
      ADD_FAILURE() << "unknown step " << step.Text();
    }
    // Answers are for the command they come before: what it left is dropped.
    if (script->PendingAnswers() > 0) {
      script = std::make_unique<win::DialogScript>();
      mShownBefore = 0;
    }
    DrainMessages();
    if (program->window && !program->window->IsDestroyed()) RenderFrame(State());
  }

  std::string ObjectsText() const {
    const ViewerState& s = program->state;
    std::string text = std::to_string(s.objectCount) + " " + std::to_string(s.vertexCount) + ":";
    for (const std::int32_t count : s.objectElementCounts) text += " " + std::to_string(count);
    return text;
  }

  void Check(const Step& step) {
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << step.Text();
    const ViewerState& s = program->state;
    // The scene's arrays agree with each other.
    const auto objects = static_cast<std::size_t>(s.objectCount);
    ASSERT_EQ(s.objectElementCounts.size(), objects);
    ASSERT_EQ(s.objectVertsPerElement.size(), objects);
    ASSERT_EQ(s.objectFirstVertex.size(), objects);
    ASSERT_EQ(s.objectVisible.size(), objects);
    ASSERT_EQ(s.objectTransparent.size(), objects);
    EXPECT_EQ(std::accumulate(s.kindObjectCounts.begin(), s.kindObjectCounts.end(), 0), s.objectCount);
    std::int64_t vertices = 0;
    for (std::size_t k = 0; k < objects; ++k) {
      EXPECT_EQ(s.objectFirstVertex[k], vertices) << k;
      vertices += std::int64_t{s.objectElementCounts[k]} * s.objectVertsPerElement[k];
    }
    // New keeps the vertex array until the next open rebuilds it from vertex 0.
    EXPECT_LE(vertices, s.vertexCount);
    EXPECT_GE(s.sceneVertices.size(), static_cast<std::size_t>(s.vertexCount));
    const bool opens = step.verb == "command" &&
                       (static_cast<std::uint32_t>(step.Arg(0)) == cmd::New || static_cast<std::uint32_t>(step.Arg(0)) == cmd::Open);
    if (!opens) {
      EXPECT_EQ(ObjectsText(), mObjectsBefore) << step.Text();
    }
    // Open (Add) of a pipe or a device: the read error, and what is loaded stays.
    if (opens && static_cast<std::uint32_t>(step.Arg(0)) == cmd::Open && random_commands::IsNoRegularFile(mLastFile) &&
        AnsweredOpenDialog()) {
      EXPECT_EQ(ObjectsText(), mObjectsBefore) << step.Text();
      EXPECT_TRUE(ShownReadError()) << step.Text();
    }

    const win::Menu* bar = Bar();
    if (bar == nullptr) return;
    EXPECT_EQ(bar->IsChecked(cmd::SmoothAtOpen), s.smoothOnOpen);
    EXPECT_EQ(bar->IsChecked(cmd::SolidFace), s.opaqueRasterizerDesc.fillMode == gpu::FillMode::Solid);
    EXPECT_EQ(s.transparentRasterizerDesc.fillMode, s.opaqueRasterizerDesc.fillMode);
    EXPECT_EQ(bar->IsChecked(cmd::Antialiased), s.opaqueRasterizerDesc.antialiasedLineEnable);
    EXPECT_EQ(bar->IsChecked(cmd::Spanish), s.language == 1);
    EXPECT_EQ(bar->IsChecked(cmd::English), s.language != 1);
    const bool front = bar->IsChecked(cmd::FrontFace), back = bar->IsChecked(cmd::BackFace);
    EXPECT_TRUE(front || back);
    EXPECT_EQ(s.opaqueRasterizerDesc.cullMode, front && back ? gpu::CullMode::None
                                               : front       ? gpu::CullMode::Front
                                                             : gpu::CullMode::Back);
    for (std::size_t k = 0; k < objects; ++k) {
      const auto command = VisibilityCommandOf(k);
      if (bar->FindCommand(command) != nullptr) {
        EXPECT_EQ(bar->IsChecked(command), s.objectVisible[k]) << command;
      }
      const auto transparency = TransparencyCommandOf(k);
      if (bar->FindCommand(transparency) != nullptr) {
        EXPECT_EQ(bar->IsChecked(transparency), s.objectTransparent[k]) << transparency;
      }
    }
  }

  bool AnsweredOpenDialog() const {
    for (std::size_t i = mShownBefore; i < script->Shown().size(); ++i) {
      if (script->Shown()[i].kind == win::DialogKind::OpenFile && script->Shown()[i].answered) return true;
    }
    return false;
  }
  bool ShownReadError() const {
    for (std::size_t i = mShownBefore; i < script->Shown().size(); ++i) {
      if (script->Shown()[i].text == L"Error en la lectura del fichero.") return true;
    }
    return false;
  }

  void RunSequence(const std::function<std::optional<Step>()>& steps) {
    random_commands::RunSteps(steps, [this](const Step& step) { Run(step); }, [this](const Step& step) { Check(step); });
  }

  random_commands::StepQueue mPending;
  std::optional<random_commands::AnswerFolder> mAnswers;
  std::string mObjectsBefore;
  std::size_t mShownBefore = 0;
  std::size_t mLastFile = 0;  // of the last file answer
};

TEST_F(RandomCommands, SeededSequencesKeepPentaroSound) {
  if (const auto replay = random_commands::ReplayFromEnvironment()) {
    Restart();
    return RunSequence(random_commands::Listed(*replay));
  }
  random_commands::RunSeeds({1, 2, 3, 4, 5}, 600, [this] { Restart(); }, [this](std::uint32_t seed, int count) {
    mPending.Clear();
    RunSequence(random_commands::Generated(seed, count, [this](Dice& dice) { return Generate(dice); }));
  });
}

}  // namespace
}  // namespace pentaro::testing
