#pragma once
// Random command sequences for the editor and the viewer, which share the frame:
// the generator of steps (every command of the menu bar as it is now, dialog
// answers, mouse gestures aimed at vertices or anywhere, wheel, window sizes), the
// steps run through the message handler, and the checks after each step (no GL
// error, the menu checks follow the state, the object entries follow the items,
// the elements change only by a command that changes them and not by an Open of a
// pipe or a device, a saved file reads back as what was saved, a failed save
// leaves the file it was given as it was, and no save succeeds on a pipe, a device
// or a full disk).
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>
#include <cfloat>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Others/MenuCommands.h"
#include "platform/math/Matrix.h"
#include "platform/win/DialogScript.h"
#include "platform/win/Menu.h"
#include "platform/win/MessageLoop.h"
#include "scene/GeometryKind.h"
#include "scene/Model.h"
#include "tests/support/files/FileBytes.h"
#include "tests/support/win/RandomCommands.h"
#ifndef VIEWER_ONLY_BUILD
#include "scene/ProjectFileReader.h"
#endif

namespace random_commands {

// Kind, item names and indices of every object of a model, as text.
inline std::string ObjectsText(const Model& model) {
  std::ostringstream out;
  for (const auto& object : model.objects) {
    out << object->mKind << ':' << object->mIndices.size();
    for (const auto& item : object->mItems) out << ' ' << item->name;
    out << '\n';
  }
  return out.str();
}

// App: the test's subclass of Velmora or Lumora, with the frame's members in reach.
template <class App>
class SceneProgramDriver {
 public:
  static constexpr bool Editor = requires(App& a) { a.mClickedPicks; };

  SceneProgramDriver(App& app, std::unique_ptr<win::DialogScript>& script, std::filesystem::path folder,
                     std::function<void()> drawFrame)
      : mApp(app), mScript(script), mFolder(std::move(folder)), mAnswers(mFolder), mDrawFrame(std::move(drawFrame)) {
    while (glGetError() != GL_NO_ERROR) {
    }
  }

  Step Generate(Dice& dice) {
    if (mPending.Empty()) Plan(dice);
    return mPending.Next();
  }

  void Run(const Step& step) {
    mBefore = ElementsText();
    mShownBefore = mScript->Shown().size();
    if (step.verb == "answer") {
      Answer(step);
    } else if (step.verb == "command") {
      const auto command = static_cast<std::uint32_t>(step.Arg(0));
      if (command == cmd::Spanish || command == cmd::English) mSmoothingChecksFollow = false;
      if (command == cmd::Save) mSaveTargetBefore = FileState(AnsweredPath());
      Send(Message(win::WM_COMMAND, [&](win::Message& m) { m.command = static_cast<std::uint32_t>(step.Arg(0)); }));
    } else if (step.verb == "key") {
      Send(Message(win::WM_KEYDOWN, [&](win::Message& m) { m.virtualKey = static_cast<std::uint32_t>(step.Arg(0)); }));
    } else if (step.verb == "move" || step.verb == "down" || step.verb == "up") {
      const win::MessageKind kind = step.verb == "move" ? win::WM_MOUSEMOVE : ButtonMessage(step.verb, step.Arg(2));
      Send(Message(kind, [&](win::Message& m) {
        m.x = step.Arg(0) * mApp.mClientWidth / 1000;
        m.y = step.Arg(1) * mApp.mClientHeight / 1000;
        m.keyFlags = static_cast<std::uint32_t>(step.Arg(2));
      }));
    } else if (step.verb == "wheel") {
      Send(Message(win::WM_MOUSEWHEEL, [&](win::Message& m) {
        m.wheelDelta = step.Arg(0);
        m.keyFlags = static_cast<std::uint32_t>(step.Arg(1));
      }));
    } else if (step.verb == "size") {
      Send(Message(win::WM_SIZE, [&](win::Message& m) {
        m.width = step.Arg(0);
        m.height = step.Arg(1);
        m.sizeType = static_cast<std::uint32_t>(step.Arg(2));
      }));
    } else if (step.verb == "activate") {
      Send(Message(win::WM_ACTIVATE, [&](win::Message& m) { m.activation = static_cast<std::uint32_t>(step.Arg(0)); }));
    } else if (step.verb == "sizemove") {
      Send(Message(step.Arg(0) != 0 ? win::WM_ENTERSIZEMOVE : win::WM_EXITSIZEMOVE, [](win::Message&) {}));
    } else if (step.verb == "space") {
      SpaceKey(true);
      Send(Message(win::WM_MOUSEMOVE, [&](win::Message& m) {
        m.x = step.Arg(0) * mApp.mClientWidth / 1000;
        m.y = step.Arg(1) * mApp.mClientHeight / 1000;
      }));
      SpaceKey(false);
    } else {
      ADD_FAILURE() << "unknown step " << step.Text();
    }
    win::ProcessPendingEvents();
    // Answers are for the command they come before: what it left is dropped.
    if (step.verb != "answer" && mScript->PendingAnswers() > 0) {
      mScript.reset();
      mScript = std::make_unique<win::DialogScript>();
      mShownBefore = 0;
    }
    // The loop draws when the program is not paused.
    if (!mApp.mPaused) mDrawFrame();
  }

  void Check(const Step& step) {
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << step.Text();
    CheckMenuChecks();
    CheckObjectEntries();
    CheckElementChanges(step);
#ifndef VIEWER_ONLY_BUILD
    CheckSaved(step);
#endif
  }

 private:
  template <class Fill>
  win::Message Message(win::MessageKind kind, Fill fill) const {
    win::Message message;
    message.kind = kind;
    message.window = mApp.GetMainWindow();
    fill(message);
    return message;
  }
  void Send(const win::Message& message) { mApp.HandleMessage(message); }

  static win::MessageKind ButtonMessage(const std::string& verb, int flags) {
    const bool down = verb == "down";
    if (flags & win::MK_RBUTTON) return down ? win::WM_RBUTTONDOWN : win::WM_RBUTTONUP;
    if (flags & win::MK_MBUTTON) return down ? win::WM_MBUTTONDOWN : win::WM_MBUTTONUP;
    return down ? win::WM_LBUTTONDOWN : win::WM_LBUTTONUP;
  }

  void SpaceKey(bool down) const {
    QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
    QCoreApplication::sendEvent(mApp.GetMainWindow()->ClientWidget(), &event);
  }

  void Answer(const Step& step) {
    const int what = step.Arg(0);
    if (what == 0) mScript->Push(win::DialogAnswer::Ok());
    if (what == 1) mScript->Push(win::DialogAnswer::Cancel());
    if (what == 2) {
      mLastFile = static_cast<std::size_t>(step.Arg(1)) % AnswerFiles().size();
      mScript->Push(win::DialogAnswer::Path(AnsweredPath().string()));
    }
    if (what == 3) mScript->Push(win::DialogAnswer::Colour(static_cast<std::uint32_t>(step.Arg(1))));
  }

  // Every command of the menu bar as it is now that can be clicked, but Exit.
  std::vector<std::uint32_t> MenuCommands() const {
    std::vector<std::uint32_t> commands;
    if (const win::Menu* bar = mApp.GetMenu()) CollectClickable(*bar, cmd::Exit, commands);
    return commands;
  }

  // A vertex of the object, or the middle of one of its triangles or segments.
  static std::optional<math::float3> PointOf(const ZuGeometryObject& object, Dice& dice) {
    const bool triangles = object.mKind == KindTriangles;
    std::vector<math::float3> positions;
    if (triangles) {
      for (const auto& vertex : object.VerticesPNCT()) positions.push_back(vertex.position);
    } else {
      for (const auto& vertex : object.VerticesPC()) positions.push_back(vertex.position);
    }
    if (positions.empty()) return std::nullopt;
    const std::vector<std::uint32_t>& indices = object.mIndices;
    const std::size_t corners = triangles ? 3 : 2;
    if (indices.size() >= corners && dice.Chance(50)) {
      const std::size_t first = static_cast<std::size_t>(dice.Between(0, static_cast<int>(indices.size() / corners) - 1)) * corners;
      math::float3 sum{};
      for (std::size_t k = 0; k < corners; ++k) {
        if (indices[first + k] >= positions.size()) return std::nullopt;
        sum += positions[indices[first + k]];
      }
      return sum * (1.0f / static_cast<float>(corners));
    }
    return positions[static_cast<std::size_t>(dice.Between(0, static_cast<int>(positions.size()) - 1))];
  }

  // Thousandths of the client area where a point of a random object appears.
  // Aim filters the objects: triangles only (1), all but triangles (-1) or any (0).
  std::pair<int, int> AimAtVertex(Dice& dice, int aim = 0) const {
    std::vector<const ZuGeometryObject*> objects;
    for (const auto& model : mApp.mModels) {
      for (const auto& object : model->objects) {
        const bool triangles = object->mKind == KindTriangles;
        if (aim == 0 || (aim > 0) == triangles) objects.push_back(object.get());
      }
    }
    const std::optional<math::float3> point = objects.empty() ? std::nullopt : PointOf(*dice.Pick(objects), dice);
    if (!point) return {dice.Between(0, 1000), dice.Between(0, 1000)};
    const math::float3 clip = math::Vector3TransformCoord(*point, mApp.mWorld * mApp.mView * mApp.mProj);
    const auto thousandths = [](float v) { return static_cast<int>(std::clamp(v, -2.0f, 3.0f) * 1000.0f); };
    return {thousandths((clip.x + 1.0f) * 0.5f), thousandths((1.0f - clip.y) * 0.5f)};
  }

  std::pair<int, int> Position(Dice& dice) const {
    if (dice.Chance(60)) return AimAtVertex(dice);
    return {dice.Between(-100, 1100), dice.Between(-100, 1100)};
  }

  void Push(std::string verb, std::vector<int> args) { mPending.Push(std::move(verb), std::move(args)); }

  void Plan(Dice& dice) {
    const int roll = dice.Between(0, 99);
    if (roll < 40) {
      const std::vector<std::uint32_t> commands = MenuCommands();
      if (commands.empty()) return Push("key", {dice.Between(1, 255)});
      const std::uint32_t command = dice.Pick(commands);
      if (command == cmd::New) {
        Push("answer", {dice.Chance(85) ? 0 : 1});
        mPending.PushFileAnswer(dice);
      } else if (command == cmd::Open) {
        mPending.PushFileAnswer(dice);
      } else if (command == cmd::Save) {
        if (dice.Chance(85)) {
          mPending.PushSaveAnswer(dice);
        } else {
          Push("answer", {1});
        }
      } else if (command == cmd::BackgroundColour) {
        mPending.PushColourAnswer(dice);
      }
      return Push("command", {static_cast<int>(command)});
    }
    if (roll < 45) {
      int key = dice.Between(1, 255);
      if (key == win::VK_ESCAPE) key = win::VK_SPACE;
      return Push("key", {key});
    }
    if (roll < 60) {
      // Hover, then a click of the left button (the editor's tools act on it).
      const auto [x, y] = Position(dice);
      Push("move", {x, y, 0});
      if (dice.Chance(70)) {
        Push("down", {x, y, static_cast<int>(win::MK_LBUTTON)});
        Push("up", {x, y, 0});
      }
      return;
    }
    if (roll < 75) {
      const auto [x, y] = Position(dice);
      return mPending.PushDrag(dice, x, y);
    }
    if (roll < 83) return mPending.PushWheel(dice);
    if (roll < 90) {
      static const std::vector<int> sizes{0, 1, 2, 3, 17, 64, 200, 640, 801};
      const int type = dice.Chance(70) ? 0 : dice.Between(1, 2);
      if (dice.Chance(20)) Push("sizemove", {1});
      Push("size", {type == 1 ? 0 : dice.Pick(sizes), type == 1 ? 0 : dice.Pick(sizes), type});
      if (dice.Chance(50)) Push("sizemove", {0});
      if (dice.Chance(60)) Push("size", {640, 480, 0});
      if (dice.Chance(20)) {
        // Another window takes the focus for a while.
        Push("activate", {0});
        if (dice.Chance(50)) Push("wheel", {win::WHEEL_DELTA, 0});
        Push("activate", {1});
      }
      return;
    }
    if (Editor && roll < 93) {
      const auto [x, y] = Position(dice);
      if (dice.Chance(50)) mPending.PushColourAnswer(dice);
      return Push("space", {x, y});
    }
    if (Editor) return PlanToolWork(dice);
    const auto [x, y] = Position(dice);
    Push("move", {x, y, 0});
  }

  // A tool of the Tools menu, a few clicks on vertices with it, now and then a Save.
  void PlanToolWork(Dice& dice) {
    static const std::vector<std::uint32_t> tools{
        cmd::PickTriangles, cmd::PickVertices,  cmd::PickLines,       cmd::DrawLines,
        cmd::DrawSurfaces,  cmd::DrawTriangles, cmd::DeletePoints,    cmd::DeleteLines,
        cmd::DeleteTriangles, cmd::ChangeLinesColour, cmd::ChangeTrianglesColour};
    const std::uint32_t tool = dice.Pick(tools);
    const bool onTriangles = tool == cmd::PickTriangles || tool == cmd::DeleteTriangles || tool == cmd::ChangeTrianglesColour;
    const bool onSegments = tool == cmd::PickLines || tool == cmd::DeleteLines || tool == cmd::ChangeLinesColour;
    Push("command", {static_cast<int>(tool)});
    for (int n = dice.Between(1, 4); n > 0; --n) {
      const auto [x, y] = AimAtVertex(dice, onTriangles ? 1 : onSegments ? -1 : 0);
      Push("move", {x, y, 0});
      Push("down", {x, y, static_cast<int>(win::MK_LBUTTON)});
      Push("up", {x, y, 0});
    }
    if (dice.Chance(40)) {
      mPending.PushSaveAnswer(dice);
      Push("command", {static_cast<int>(cmd::Save)});
    }
  }

  bool Checked(std::uint32_t command) const { return mApp.GetMenu()->IsChecked(command); }

  void CheckMenuChecks() {
    if (mApp.GetMenu() == nullptr) return;
    const std::pair<std::uint32_t, CameraView> views[] = {
        {cmd::View3D, CameraView::View3D}, {cmd::ViewNorth, CameraView::North}, {cmd::ViewSouth, CameraView::South},
        {cmd::ViewEast, CameraView::East}, {cmd::ViewWest, CameraView::West},   {cmd::ViewTop, CameraView::Top},
        {cmd::ViewBottom, CameraView::Bottom}};
    for (const auto& [command, view] : views) EXPECT_EQ(Checked(command), mApp.mCameraView == view) << command;
    const bool perspective = mApp.mSettings.ProjectionType() == "Perspective";
    EXPECT_EQ(Checked(cmd::Perspective), perspective);
    EXPECT_EQ(Checked(cmd::Orthogonal), !perspective);
    EXPECT_EQ(Checked(cmd::Solid), mApp.mFillMode == FillMode::Solid);
    EXPECT_EQ(Checked(cmd::Wire), mApp.mFillMode == FillMode::Wireframe);
    EXPECT_EQ(Checked(cmd::FrontFaces), mApp.mCullMode != CullMode::Back);
    EXPECT_EQ(Checked(cmd::BackFaces), mApp.mCullMode != CullMode::Front);
    EXPECT_EQ(Checked(cmd::Antialiased), mApp.mAntialiasedLines);
    EXPECT_EQ(Checked(cmd::CollarNames), mApp.mCollarNamesVisible);
    // A language switch leaves both smoothing items unchecked and enabled whatever
    // the mode; they follow it again from a state without smoothing.
    const bool noneChecked = !Checked(cmd::Smoothing) && !Checked(cmd::PitsSmoothing);
    if (noneChecked && mApp.mSmoothingMode == SmoothingMode::None) mSmoothingChecksFollow = true;
    if (mSmoothingChecksFollow) {
      EXPECT_EQ(Checked(cmd::Smoothing), mApp.mSmoothingMode == SmoothingMode::Smoothing);
      EXPECT_EQ(Checked(cmd::PitsSmoothing), mApp.mSmoothingMode == SmoothingMode::PitsSmoothing);
    }
    if constexpr (!Editor) {
      EXPECT_EQ(Checked(cmd::Axis), mApp.mAxisVisible);
    }
  }

  void CheckObjectEntries() const {
    const win::Menu* bar = mApp.GetMenu();
    if (bar == nullptr) return;
    bool anyTransparent = false;
    for (const auto& model : mApp.mModels) {
      for (const auto& object : model->objects) {
        for (const auto& item : object->mItems) {
          anyTransparent = anyTransparent || item->transparent;
          if (item->menuId == 0) continue;
          SCOPED_TRACE(item->name);
          const auto entry = mApp.mMenuIdRegistry.find(item->menuId);
          ASSERT_NE(entry, mApp.mMenuIdRegistry.end());
          EXPECT_EQ(entry->second.visible, item->visible);
          EXPECT_EQ(entry->second.transparent, item->transparent);
          ASSERT_NE(bar->FindCommand(item->menuId), nullptr);
          ASSERT_NE(bar->FindCommand(item->menuId + 10000), nullptr);
          EXPECT_EQ(bar->IsChecked(item->menuId), item->visible);
          EXPECT_EQ(bar->IsChecked(item->menuId + 10000), item->transparent);
        }
      }
    }
    // A transparent item is drawn in the transparent pass only while the pass runs.
    if (anyTransparent) {
      EXPECT_TRUE(mApp.mAnyItemTransparent);
    }
  }

  std::string ElementsText() const {
    std::string text;
    for (const auto& model : mApp.mModels) text += ObjectsText(*model) + "--\n";
    return text;
  }

  bool ChangesElements(const Step& step) const {
    if (step.verb == "command") {
      const auto command = static_cast<std::uint32_t>(step.Arg(0));
      return command == cmd::New || command == cmd::Open;
    }
    if constexpr (Editor) {
      // A left click of a drawing or deleting tool.
      return step.verb == "down" && (step.Arg(2) & static_cast<int>(win::MK_LBUTTON)) != 0 &&
             mApp.mMouseMode != MouseMode::Camera;
    }
    return false;
  }

  void CheckElementChanges(const Step& step) const {
    if (!ChangesElements(step)) {
      EXPECT_EQ(ElementsText(), mBefore) << step.Text();
    }
    // An Open of a pipe or a device says that the file is not found and adds nothing.
    if (step.verb == "command" && static_cast<std::uint32_t>(step.Arg(0)) == cmd::Open && IsNoRegularFile(mLastFile) &&
        AnsweredDialog(win::DialogKind::OpenFile)) {
      EXPECT_EQ(ElementsText(), mBefore) << step.Text();
      EXPECT_TRUE(ShownMessage()) << step.Text();
    }
  }

  std::filesystem::path AnsweredPath() const { return mFolder / AnswerFiles().at(mLastFile); }

  // Whether the last step had a dialog of the kind answered, or a message box shown.
  bool AnsweredDialog(win::DialogKind kind) const {
    for (std::size_t i = mShownBefore; i < mScript->Shown().size(); ++i) {
      if (mScript->Shown()[i].kind == kind && mScript->Shown()[i].answered) return true;
    }
    return false;
  }
  bool ShownMessage() const {
    for (std::size_t i = mShownBefore; i < mScript->Shown().size(); ++i) {
      if (mScript->Shown()[i].kind == win::DialogKind::MessageBox) return true;
    }
    return false;
  }

  // What a save may change of a file: its kind and, for a regular file, its bytes.
  struct SavedFile {
    std::filesystem::file_type type = std::filesystem::file_type::none;
    std::string bytes;
    bool operator==(const SavedFile&) const = default;
  };
  static SavedFile FileState(const std::filesystem::path& path) {
    SavedFile file;
    std::error_code error;
    file.type = std::filesystem::symlink_status(path, error).type();
    if (file.type == std::filesystem::file_type::regular) {
      file.bytes = FileBytes(path);
    }
    return file;
  }

#ifndef VIEWER_ONLY_BUILD
  // A Save that asked for a file and said no word wrote what model 0 holds; one that
  // said it failed left the file as it was, and nothing beside it. A pipe, a device
  // and a full disk take no save.
  void CheckSaved(const Step& step) const {
    if (step.verb != "command" || static_cast<std::uint32_t>(step.Arg(0)) != cmd::Save) return;
    const bool asked = AnsweredDialog(win::DialogKind::SaveFile);
    const bool failed = ShownMessage();
    if (!asked || mApp.mModels.empty()) return;
    const std::filesystem::path target = AnsweredPath();
    const bool cannotTake =
        IsNoRegularFile(mLastFile) || (mLastFile == static_cast<std::size_t>(kFullDiskFile) && mAnswers.DiskIsFull());
    if (cannotTake) {
      EXPECT_TRUE(failed) << target;
    }
    for (const auto& entry : std::filesystem::directory_iterator(target.parent_path())) {
      EXPECT_FALSE(entry.path().filename().string().starts_with("." + target.filename().string() + ".saving-"))
          << "left beside it: " << entry.path();
    }
    if (failed) {
      EXPECT_TRUE(FileState(target) == mSaveTargetBefore) << "a failed save changed " << target;
      return;
    }
    Model reread;
    math::float3 max{-FLT_MAX, -FLT_MAX, -FLT_MAX}, min{FLT_MAX, FLT_MAX, FLT_MAX};
    projectfile::LoadProjectFileWithoutDevice(reread, target.string(), max, min, nullptr);
    EXPECT_EQ(ObjectsText(reread), ObjectsText(*mApp.mModels.front()));
  }
#endif

  App& mApp;
  std::unique_ptr<win::DialogScript>& mScript;
  std::filesystem::path mFolder;
  AnswerFolder mAnswers;
  std::function<void()> mDrawFrame;
  StepQueue mPending;
  std::string mBefore;
  std::size_t mShownBefore = 0;
  bool mSmoothingChecksFollow = true;
  std::size_t mLastFile = 0;  // of the last file answer
  SavedFile mSaveTargetBefore;
};

// The listed steps, or the opening steps and then count generated ones of the
// seed, each run and checked by the driver.
template <class App>
void RunSceneSequence(SceneProgramDriver<App>& driver, const std::vector<std::string>& opening,
                      const std::optional<std::vector<Step>>& listed, std::uint32_t seed, int count) {
  const auto first = Listed(listed ? std::vector<Step>{} : ParseSteps(opening));
  const auto rest = listed ? Listed(*listed) : Generated(seed, count, [&driver](Dice& dice) { return driver.Generate(dice); });
  RunSteps(
      [&]() -> std::optional<Step> {
        if (auto step = first()) return step;
        return rest();
      },
      [&](const Step& step) { driver.Run(step); }, [&](const Step& step) { driver.Check(step); });
}

}  // namespace random_commands
