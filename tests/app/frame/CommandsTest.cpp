// Menu commands: what each calls, the state it sets and the checks it leaves,
// and the language switch that replaces the menu bar.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenuBar>
#include <functional>

#include "FrameTestSupport.h"
#include "Others/MenuCommands.h"
#include "Others/RasterizerState.h"
#include "platform/win/MessageLoop.h"

namespace frame_test {
namespace {

using Calls = std::vector<std::string>;

// The order matches camera view values 0 to 6 in the view test below.
const std::uint32_t kViewCommands[] = {cmd::View3D,   cmd::ViewNorth, cmd::ViewSouth, cmd::ViewEast,
                                       cmd::ViewWest, cmd::ViewTop,   cmd::ViewBottom};
// The order matches modeValues in the mouse-mode test, whose numbers are not contiguous (4, 9 and
// 13 are absent).
const std::uint32_t kMouseCommands[] = {cmd::MouseCamera,  cmd::PickTriangles,   cmd::PickVertices,
                                        cmd::PickLines,    cmd::DrawPoints,      cmd::DrawLines,
                                        cmd::DrawSurfaces, cmd::DrawTriangles,   cmd::DeletePoints,
                                        cmd::DeleteLines,  cmd::DeleteTriangles, cmd::ChangeLinesColour,
                                        cmd::ChangeTrianglesColour};

// Every fixed command whose check carries state (not the language and smoothing items).
std::vector<std::uint32_t> StateCommands() {
  // Used to take a snapshot of the checks before a language switch and compare it afterwards.
  std::vector<std::uint32_t> commands{cmd::CollarNames, cmd::Perspective, cmd::Orthogonal, cmd::Solid,
                                      cmd::Wire,        cmd::FrontFaces,  cmd::BackFaces,  cmd::Antialiased};
  commands.insert(commands.end(), std::begin(kViewCommands), std::end(kViewCommands));
  commands.insert(commands.end(), std::begin(kMouseCommands), std::end(kMouseCommands));
  return commands;
}

class FrameCommands : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(StartUp(app));
    // The calls made during start-up are dropped, so each test sees only those of its own
    // commands.
    app.calls.clear();
  }
  void TearDown() override {
    win::Message message;
    // Drains pending messages so none reach the next test.
    while (win::PeekMessage(message)) {
    }
  }
  bool Checked(std::uint32_t command) const { return app.GetMenu()->IsChecked(command); }
  // The commands checked among a group.
  std::vector<std::uint32_t> CheckedAmong(const std::vector<std::uint32_t>& group) const {
    std::vector<std::uint32_t> checked;
    for (const std::uint32_t command : group) {
      if (Checked(command)) checked.push_back(command);
    }
    return checked;
  }
  // A map keyed by command, so two snapshots compare equal only if every check matches.
  std::map<std::uint32_t, bool> Checks(const std::vector<std::uint32_t>& commands) const {
    std::map<std::uint32_t, bool> checks;
    for (const std::uint32_t command : commands) checks[command] = Checked(command);
    return checks;
  }

  // Members are built in declaration order, so the temporary settings folder and the dialog script
  // exist before the app starts.
  TempRunFolder folder{SettingsFile{}.Xml()};
  win::DialogScript script;
  RecordingApp app;
};

TEST_F(FrameCommands, AllAndNoneCommandsClearTheSelectionDispatchAndCheckTheirPair) {
  for (std::uint32_t first : {cmd::VisibleAllFirst, cmd::TransparentAllFirst}) {
    const char* operation = first == cmd::VisibleAllFirst ? "VisibilityCommand " : "TransparencyCommand ";
    for (std::uint32_t command = first; command < first + 12; ++command) {
      SCOPED_TRACE(command);
      // An even number n pairs with n + 1 and an odd one with n - 1; for this to give six pairs,
      // the first number of each range must be even.
      const std::uint32_t partner = command % 2 == 0 ? command + 1 : command - 1;
      // The command starts unchecked and its partner checked, so the checks below show that the
      // command flipped both.
      app.CheckMenuCommand(command, false);
      app.CheckMenuCommand(partner, true);
      app.calls.clear();
      EXPECT_EQ(app.Command(command), 0);
      // Exactly two calls, in this order: the selection is cleared before the operation receives
      // the command number.
      EXPECT_EQ(app.calls, (Calls{"ClearSelectionCommand", operation + std::to_string(command)}));
      EXPECT_TRUE(Checked(command));
      EXPECT_FALSE(Checked(partner));
    }
  }
}

TEST_F(FrameCommands, ViewAndMouseModeCommandsSelectOneItemOfTheirGroup) {
  const std::vector<std::uint32_t> views(std::begin(kViewCommands), std::end(kViewCommands));
  // Each view's expected value equals its position in kViewCommands.
  const std::vector<int> viewValues{0, 1, 2, 3, 4, 5, 6};
  for (std::size_t i = 0; i < views.size(); ++i) {
    SCOPED_TRACE(views[i]);
    app.calls.clear();
    app.Command(views[i]);
    EXPECT_EQ(static_cast<int>(app.mCameraView), viewValues[i]);
    EXPECT_EQ(CheckedAmong(views), std::vector<std::uint32_t>{views[i]});
    EXPECT_EQ(app.calls, Calls{"ApplyCameraView"});
  }
  const std::vector<std::uint32_t> modes(std::begin(kMouseCommands), std::end(kMouseCommands));
  const std::vector<int> modeValues{0, 1, 2, 3, 5, 6, 7, 8, 10, 11, 12, 14, 15};
  // Runs from the last mode to the first, so MouseCamera, the first mode, is selected last and its
  // check has to move off another mode.
  for (std::size_t i = modes.size(); i-- > 0;) {
    SCOPED_TRACE(modes[i]);
    app.calls.clear();
    app.Command(modes[i]);
    EXPECT_EQ(static_cast<int>(app.mMouseMode), modeValues[i]);
    EXPECT_EQ(CheckedAmong(modes), std::vector<std::uint32_t>{modes[i]});
    // A mode change records only the selection clear.
    EXPECT_EQ(app.calls, Calls{"ClearSelectionCommand"});
  }
}

TEST_F(FrameCommands, DocumentProjectionAndFlagCommands) {
  struct Case {
    const char* what;
    std::uint32_t command;
    Calls calls;
    std::function<void(FrameCommands&)> check;
  };
  // Cases run in order on one fixture, so the first CollarNames case turns the names off and the
  // second turns them back on.
  const Case cases[] = {
      {"Open", cmd::Open, {"Open "}, nullptr},
      {"Save", cmd::Save, {"Save"}, nullptr},
      {"Reset Camera", cmd::ResetCamera, {"CentreTarget"}, nullptr},
      {"Orthogonal", cmd::Orthogonal, {"UpdateProjection"},
       [](FrameCommands& t) {
         EXPECT_EQ(t.app.GetSettings().ProjectionType(), "Orthogonal");
         EXPECT_FALSE(t.Checked(cmd::Perspective));
         EXPECT_TRUE(t.Checked(cmd::Orthogonal));
       }},
      {"Perspective", cmd::Perspective, {"UpdateProjection"},
       [](FrameCommands& t) {
         EXPECT_EQ(t.app.GetSettings().ProjectionType(), "Perspective");
         EXPECT_TRUE(t.Checked(cmd::Perspective));
         EXPECT_FALSE(t.Checked(cmd::Orthogonal));
       }},
      {"DHole Names off", cmd::CollarNames, {},
       [](FrameCommands& t) {
         EXPECT_FALSE(t.app.mCollarNamesVisible);
         EXPECT_FALSE(t.Checked(cmd::CollarNames));
       }},
      {"DHole Names on", cmd::CollarNames, {},
       [](FrameCommands& t) {
         EXPECT_TRUE(t.app.mCollarNamesVisible);
         EXPECT_TRUE(t.Checked(cmd::CollarNames));
       }},
      // Numbers without a case of their own: up to 60000 visibility, above transparency, 32 bits wide.
      {"About", cmd::About, {"VisibilityCommand 40013"}, nullptr},
      {"item visibility", 51001, {"VisibilityCommand 51001"}, nullptr},
      {"last visibility number", 60000 - 1, {"VisibilityCommand 59999"}, nullptr},
      {"item transparency", 61001, {"TransparencyCommand 61001"}, nullptr},
      {"drill-hole transparency", 66001, {"TransparencyCommand 66001"}, nullptr},
      {"beyond", 70000, {"TransparencyCommand 70000"}, nullptr},
  };
  // The calls are cleared per case, so each list holds only that command's calls.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app.calls.clear();
    EXPECT_EQ(app.Command(c.command), 0);
    EXPECT_EQ(app.calls, c.calls);
    if (c.check) c.check(*this);
  }
  // No dialog appears for any case, Open included.
  EXPECT_TRUE(script.Shown().empty());
}

TEST_F(FrameCommands, FillAntialiasingAndFacesReplaceTheRasterizerState) {
  struct Step {
    std::uint32_t command;
    FillMode fill;
    CullMode cull;
    bool antialiased;
    bool front, back;  // checks of the two face items
  };
  // The steps build on each other. At most one face item is unchecked at a time. Choosing the
  // other face item moves the cull to it, and choosing the unchecked one again shows both faces,
  // e.g. BackFaces, BackFaces, BackFaces gives Front, None, Front.
  const Step steps[] = {
      {cmd::Wire, FillMode::Wireframe, CullMode::None, false, true, true},
      {cmd::Solid, FillMode::Solid, CullMode::None, false, true, true},
      {cmd::Antialiased, FillMode::Solid, CullMode::None, true, true, true},
      {cmd::FrontFaces, FillMode::Solid, CullMode::Back, true, false, true},  // hide the front faces
      {cmd::BackFaces, FillMode::Solid, CullMode::Front, true, true, false},  // front again, back hidden
      {cmd::BackFaces, FillMode::Solid, CullMode::None, true, true, true},
      {cmd::BackFaces, FillMode::Solid, CullMode::Front, true, true, false},
      {cmd::FrontFaces, FillMode::Solid, CullMode::Back, true, false, true},
      {cmd::FrontFaces, FillMode::Solid, CullMode::None, true, true, true},
      {cmd::Antialiased, FillMode::Solid, CullMode::None, false, true, true},
  };
  // Indexed by the integer value of CullMode, so this table must follow that enum's order.
  const gpu::CullMode gpuCull[] = {gpu::CullMode::None, gpu::CullMode::None, gpu::CullMode::Front,
                                   gpu::CullMode::Back};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.command);
    app.Command(step.command);
    EXPECT_EQ(app.mFillMode, step.fill);
    EXPECT_EQ(app.mCullMode, step.cull);
    EXPECT_EQ(app.mAntialiasedLines, step.antialiased);
    EXPECT_EQ(Checked(cmd::Solid), step.fill == FillMode::Solid);
    EXPECT_EQ(Checked(cmd::Wire), step.fill == FillMode::Wireframe);
    EXPECT_EQ(Checked(cmd::Antialiased), step.antialiased);
    EXPECT_EQ(Checked(cmd::FrontFaces), step.front);
    EXPECT_EQ(Checked(cmd::BackFaces), step.back);
    ASSERT_NE(SceneRasterizerState, nullptr);
    // The command builds a new state object, and the immediate context must hold that one.
    EXPECT_EQ(app.GetImmediateContext()->RSGetState(), SceneRasterizerState.get());
    const gpu::RasterizerDesc& desc = SceneRasterizerState->Desc();
    EXPECT_EQ(desc.fillMode, step.fill == FillMode::Solid ? gpu::FillMode::Solid : gpu::FillMode::Wireframe);
    EXPECT_EQ(desc.cullMode, gpuCull[static_cast<int>(step.cull)]);
    EXPECT_EQ(desc.antialiasedLineEnable, step.antialiased);
    EXPECT_TRUE(desc.frontCounterClockwise);
    EXPECT_TRUE(desc.depthClipEnable);
    EXPECT_FALSE(desc.multisampleEnable);
  }
  // None of these commands records a call.
  EXPECT_TRUE(app.calls.empty());
}

TEST_F(FrameCommands, SmoothingCommandsToggleTheirItemAndGrayTheOther) {
  struct Step {
    std::uint32_t command;
    const char* call;
    SmoothingMode mode;
    bool smoothChecked, pitsChecked;
    bool smoothGray, pitsGray;
  };
  // Graying stays once set: after Smoothing the pits item stays gray even when smoothing is turned
  // off, and after PitsSmoothing both items stay gray.
  const Step steps[] = {
      {cmd::Smoothing, "Smooth 0", SmoothingMode::Smoothing, true, false, false, true},
      {cmd::Smoothing, "Smooth 0", SmoothingMode::None, false, false, false, true},
      {cmd::PitsSmoothing, "PitsSmooth 0", SmoothingMode::PitsSmoothing, false, true, true, true},
      {cmd::PitsSmoothing, "PitsSmooth 0", SmoothingMode::None, false, false, true, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.call);
    app.calls.clear();
    app.Command(step.command);
    EXPECT_EQ(app.calls, Calls{step.call});
    EXPECT_EQ(app.mSmoothingMode, step.mode);
    EXPECT_EQ(Checked(cmd::Smoothing), step.smoothChecked);
    EXPECT_EQ(Checked(cmd::PitsSmoothing), step.pitsChecked);
    EXPECT_EQ(app.GetMenu()->IsGrayed(cmd::Smoothing), step.smoothGray);
    EXPECT_EQ(app.GetMenu()->IsGrayed(cmd::PitsSmoothing), step.pitsGray);
  }
}

TEST_F(FrameCommands, NewAsksFirstAndCancelKeepsTheScene) {
  // The answers are used in order: Cancel blocks the first New and Ok lets the second through.
  script.Push(win::DialogAnswer::Cancel());
  app.Command(cmd::New);
  EXPECT_TRUE(app.calls.empty());
  script.Push(win::DialogAnswer::Ok());
  app.Command(cmd::New);
  EXPECT_EQ(app.calls, Calls{"New "});
  ASSERT_EQ(script.Shown().size(), 2u);
  for (const win::ShownDialog& box : script.Shown()) {
    EXPECT_EQ(box.kind, win::DialogKind::MessageBox);
    EXPECT_EQ(box.text, L"Are you sure? Previous things will be deleted...");
    EXPECT_EQ(box.caption, std::optional<std::wstring>(L"Warning"));
    EXPECT_EQ(box.buttons, win::MessageBoxButtons::OkCancel);
    EXPECT_EQ(box.icon, win::MessageBoxIcon::Warning);
    EXPECT_FALSE(box.hasOwner);
    EXPECT_TRUE(box.answered);
  }
}

TEST_F(FrameCommands, BackgroundColourChangesOnlyOnOkAndTheTextFollows) {
  const math::float4 before = app.mBackgroundColour;
  const std::uint32_t textBefore = app.mTextColour;
  script.Push(win::DialogAnswer::Cancel());
  app.Command(cmd::BackgroundColour);
  EXPECT_EQ(app.mBackgroundColour, before);
  EXPECT_EQ(app.mTextColour, textBefore);

  // The low byte 0x40 goes to x, 0x80 to y and 0xFF to z, with alpha 1; the text colour becomes
  // the bitwise complement, 0xFF007FBF.
  script.Push(win::DialogAnswer::Colour(0x00FF8040u));
  app.Command(cmd::BackgroundColour);
  EXPECT_FLOAT_EQ(app.mBackgroundColour.x, 0x40 / 255.0f);
  EXPECT_FLOAT_EQ(app.mBackgroundColour.y, 0x80 / 255.0f);
  EXPECT_FLOAT_EQ(app.mBackgroundColour.z, 1.0f);
  EXPECT_FLOAT_EQ(app.mBackgroundColour.w, 1.0f);
  EXPECT_EQ(app.mTextColour, ~0x00FF8040u);
  ASSERT_EQ(script.Shown().size(), 2u);
  const win::ShownDialog& dialog = script.Shown()[1];
  EXPECT_EQ(dialog.kind, win::DialogKind::Colour);
  EXPECT_TRUE(dialog.hasOwner);
  EXPECT_EQ(dialog.initialColour, 0u);
  EXPECT_TRUE(dialog.fullOpen);
  EXPECT_TRUE(app.calls.empty());
}

TEST_F(FrameCommands, LanguageSwitchReplacesTheMenuAndRestoresTheChecks) {
  // A state far from the resource's checks.
  for (const std::uint32_t command : {cmd::Wire, cmd::FrontFaces, cmd::Antialiased, cmd::CollarNames,
                                      cmd::DrawLines, cmd::ViewNorth, cmd::Orthogonal, cmd::Smoothing}) {
    // Each command toggles or selects away from the starting state.
    app.Command(command);
  }
  const std::vector<std::uint32_t> stateCommands = StateCommands();
  const std::map<std::uint32_t, bool> checksBefore = Checks(stateCommands);
  EXPECT_EQ(app.GetMainWindow()->QtMenuBar()->actions().at(0)->text(), QString("File"));

  app.calls.clear();
  app.Command(cmd::Spanish);
  EXPECT_EQ(app.GetSettings().Language(), "SP");
  ASSERT_NE(app.GetMenu(), nullptr);
  EXPECT_EQ(app.GetMenu(), app.GetMainWindow()->GetMenu());
  EXPECT_EQ(app.GetMenu()->ItemAt(0)->text, L"Archivo");
  EXPECT_EQ(app.GetMainWindow()->QtMenuBar()->actions().at(0)->text(), QString("Archivo"));
  // The switch records only the rebuild of the per-object menus.
  EXPECT_EQ(app.calls, Calls{"RebuildObjectMenus"});
  // Every state check matches its value from before the switch.
  EXPECT_EQ(Checks(stateCommands), checksBefore);
  EXPECT_FALSE(Checked(cmd::Solid));
  EXPECT_TRUE(Checked(cmd::Wire));
  EXPECT_FALSE(Checked(cmd::FrontFaces));
  EXPECT_TRUE(Checked(cmd::BackFaces));
  EXPECT_TRUE(Checked(cmd::Antialiased));
  EXPECT_FALSE(Checked(cmd::CollarNames));
  EXPECT_TRUE(Checked(cmd::DrawLines));
  EXPECT_TRUE(Checked(cmd::ViewNorth));
  EXPECT_TRUE(Checked(cmd::Orthogonal));
  EXPECT_TRUE(Checked(cmd::Spanish));
  EXPECT_FALSE(Checked(cmd::English));
  // The smoothing items come back enabled and unchecked; the mode stays.
  EXPECT_FALSE(Checked(cmd::Smoothing));
  EXPECT_FALSE(app.GetMenu()->IsGrayed(cmd::PitsSmoothing));
  EXPECT_EQ(app.mSmoothingMode, SmoothingMode::Smoothing);
  // The application's per-item entries are appended again.
  EXPECT_NE(app.GetMenu()->FindCommand(51001), nullptr);

  // The command of the language already shown does nothing.
  const win::Menu* spanishMenu = app.GetMenu();
  app.calls.clear();
  app.Command(cmd::Spanish);
  // The menu object is not replaced.
  EXPECT_EQ(app.GetMenu(), spanishMenu);
  EXPECT_TRUE(app.calls.empty());

  app.Command(cmd::English);
  EXPECT_EQ(app.GetSettings().Language(), "EN");
  EXPECT_EQ(app.GetMenu()->ItemAt(0)->text, L"File");
  // Switching back restores the English text and again keeps every state check.
  EXPECT_EQ(Checks(stateCommands), checksBefore);
  EXPECT_TRUE(Checked(cmd::English));
  EXPECT_EQ(app.calls, Calls{"RebuildObjectMenus"});
}

}  // namespace
}  // namespace frame_test
