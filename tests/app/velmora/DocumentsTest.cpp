/*
 * Tests the viewer's document handling through the shared VelmoraApp fixture: New, Open,
 * LoadModel, Save and DropEmptyModels, run on files that WriteFile puts in the fixture's folder
 * and that are built with TrianglesRecord, LinesRecord and DrillHoleRecords. A scripted dialog
 * queue plays the user. Answers pushed before a call are used by the open and save dialogs, and
 * every dialog shown is logged so a test can filter the log with ShownOf. Failure tests first take
 * a snapshot of the scene: models, menu tree, menu id registry, scene box, named-item count and
 * camera. They then force the failure with allocation guards or odd paths, and compare afterwards.
 * Model 0 holds drawn lines and stays in place even when the open dialog is cancelled, so a loaded
 * file always starts at index 1.
 */
#include <sys/stat.h>

#include <cfloat>
#include <cmath>
#include <fstream>
#include <sstream>

#include <QApplication>
#include <QWidget>

#include "VelmoraFixture.h"
#include "scene/GeometryKind.h"
#include "scene/ProjectFileReader.h"
#include "tests/support/files/FileBytes.h"
#include "tests/support/files/HangGuard.h"
#include "tests/support/files/NotRegularFiles.h"
#include "tests/support/memory/AllocationFailures.h"
#include "viewer/RenderStates.h"

namespace velmora_test {
namespace {

using win::DialogAnswer;
using win::DialogKind;

// A 100 x 50 square at height 10 with a line above it: scene box (0..100, 10..30, 0..50) in stored axes.
std::string SquareProject() {
  // Each string holds nine coordinates, the three points of one triangle, and the two triangles
  // share the diagonal from (0,0) to (100,50). The file's third coordinate (10 for the square, 30
  // for the line) becomes the scene's y, which is why the box reads 10..30 in its middle
  // component.
  return TrianglesRecord("Pit", {"0,0,10,100,0,10,100,50,10", "0,0,10,100,50,10,0,50,10"}, 255) +
         LinesRecord("Contour", {"0,0,30,100,50,30"}, 65280);
}

// A quad of two triangles in the OBJ format.
constexpr const char* kQuadObj =
    "v 0 0 0\nv 10 0 0\nv 10 10 0\nv 0 10 0\nf 1 2 3\nf 1 3 4\n";

// Top-level windows on the screen with that title.
int VisibleWindowsTitled(const std::wstring& title) {
  int count = 0;
  // A widget counts only if it is visible and its title matches exactly, so a hidden progress
  // window that still exists gives 0.
  for (const QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->isVisible() && widget->windowTitle() == QString::fromStdWString(title)) ++count;
  }
  return count;
}

// Keeps the logged dialogs of one kind in the order they were shown. The log is not cleared here,
// so tests call ClearShown first when only later dialogs matter.
std::vector<win::ShownDialog> ShownOf(const win::DialogScript& script, DialogKind kind) {
  std::vector<win::ShownDialog> result;
  for (const auto& shown : script.Shown()) {
    if (shown.kind == kind) result.push_back(shown);
  }
  return result;
}

TEST(DocumentsFileNames, ExtensionAfterTheFirstDot) {
  struct Case {
    const char* path;
    const char* name;
    const char* extension;
    bool project;
  };
  const Case cases[] = {
      {"C:\\data\\pit.KVX", "pit.KVX", "KVX", true},
      {"/data/pit.kvx", "pit.kvx", "kvx", true},
      {"/data/data.kvx.bak", "data.kvx.bak", "kvx.bak", false},
      {"/data/LIN", "LIN", "LIN", true},
      {"dir\\sub/Survey.t3", "Survey.t3", "t3", true},
      {"/models/box.obj", "box.obj", "obj", false},
      {"\\\\\\", "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const ModelFileName file = SplitModelFileName(c.path);
    EXPECT_EQ(file.name, c.name);
    EXPECT_EQ(file.extension, c.extension);
    EXPECT_EQ(projectfile::IsProjectExtension(file.extension), c.project);
  }
  // Project kinds are matched without regard to case: KVX, tot, T3 and Sup are all accepted.
  for (const char* known : {"KVX", "tot", "T3", "lin", "Sup", "PTS"}) EXPECT_TRUE(projectfile::IsProjectExtension(known));
}

using VelmoraDocuments = VelmoraApp;

TEST_F(VelmoraDocuments, ConstructionValues) {
  EXPECT_EQ(app->GetMainWindow()->Title().substr(0, 12), L"Velmora 2014");
  EXPECT_EQ(app->mDirLights[2].direction, (math::float3{0.0f, -0.707f, -0.707f}));
  EXPECT_EQ(app->mSelectedMaterial.diffuse, (math::float4{5, 5, 0, 0.5f}));
  EXPECT_EQ(app->mHoverMaterial.ambient, (math::float4{5, 1.8f, 5.4f, 1}));
  EXPECT_EQ(app->mWorld.m[3][1], 1.0f);
  EXPECT_EQ(app->mTexTransform.m[2][2], 0.0f);
  EXPECT_EQ(app->mFieldOfView, 45.0f);
  // Before any New there is no model at all, and the scene minimum still holds FLT_MAX, a start
  // value that the first real bound replaces.
  EXPECT_EQ(app->Models().size(), 0u);
  EXPECT_EQ(app->SceneBoundsMin().x, FLT_MAX);
}

TEST_F(VelmoraDocuments, NewWithAProjectFileAddsItAfterTheEmptyModelZero) {
  const std::string path = WriteFile("square.KVX", SquareProject());
  ASSERT_TRUE(app->New(path));
  ASSERT_EQ(app->Models().size(), 2u);
  EXPECT_EQ(app->Models()[0]->objectCount, 0u);
  EXPECT_EQ(app->Models()[1]->objectCount, 2u);
  // One named item for each record of the file, Pit and Contour.
  EXPECT_EQ(app->NamedItemCount(), 2);
  EXPECT_EQ(app->SceneBoundsMin(), (math::float3{0, 10, 0}));
  EXPECT_EQ(app->SceneBoundsMax(), (math::float3{100, 30, 50}));
  // Fitted: radius twice the mean extent, target in the middle, gizmo built there.
  EXPECT_FLOAT_EQ(app->mRadius, 2.0f * (100 + 20 + 50) / 3.0f);
  // The target is the box centre, ((0+100)/2, (10+30)/2, (0+50)/2) = (50, 20, 25). The radius
  // checked above is 2 x 170 / 3, about 113.3.
  EXPECT_EQ(app->mTarget, (math::float3{50, 20, 25}));
  EXPECT_FLOAT_EQ(app->mOrthoHeight, 100);
  EXPECT_TRUE(app->mGizmoVB && app->mGizmoIB);
  // Gizmo vertex 1 lies 50 along x from the target.
  EXPECT_EQ(app->mGizmoVertices[1].position, (math::float3{100, 20, 25}));
  // A project load shows exactly one progress dialog and no message box.
  const auto progress = ShownOf(*script, DialogKind::Progress);
  ASSERT_EQ(progress.size(), 1u);
  EXPECT_EQ(progress[0].caption, std::wstring(L"Loading model... Please wait."));
  EXPECT_TRUE(ShownOf(*script, DialogKind::MessageBox).empty());
  // The popup closed when the load was done.
  EXPECT_EQ(VisibleWindowsTitled(L"Loading model... Please wait."), 0);
}

TEST_F(VelmoraDocuments, CancelInTheOpenDialogLeavesAnEmptyScene) {
  // New with an empty path asks for a file, and the pushed Cancel answers that open dialog.
  script->Push(DialogAnswer::Cancel());
  EXPECT_FALSE(app->New(""));
  const auto& shown = script->Shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].kind, DialogKind::OpenFile);
  EXPECT_TRUE(shown[0].hasOwner);
  ASSERT_EQ(shown[0].filters.size(), 4u);
  EXPECT_EQ(shown[0].filters[1].description, L"Torvek(*.KVX)");
  EXPECT_EQ(shown[0].filters[2].description, L"AutoCad Dxf(*.dxf)");
  EXPECT_EQ(shown[0].filters[3].pattern, L"*.3ds");
  EXPECT_EQ(shown[0].filterIndex, 1);
  EXPECT_EQ(shown[0].flags, win::OFN_FILEMUSTEXIST | win::OFN_PATHMUSTEXIST);
  // A cancelled dialog is reported as a missing file. The box has no caption and no owner window,
  // unlike the open dialog, which has an owner.
  EXPECT_EQ(shown[1].kind, DialogKind::MessageBox);
  EXPECT_EQ(shown[1].text, L"Model's archive not found.");
  EXPECT_FALSE(shown[1].caption.has_value());
  EXPECT_FALSE(shown[1].hasOwner);
  // Only model 0 is left, and the camera radius stays at 0 because nothing was fitted.
  ASSERT_EQ(app->Models().size(), 1u);
  EXPECT_EQ(app->mRadius, 0.0f);
}

TEST_F(VelmoraDocuments, TheDialogKeepsTheCurrentDirectoryAndItsFileIsOpened) {
  // The file dialog must not change the process's working directory. The chosen path is then
  // loaded as if it had been passed in directly.
  const auto before = std::filesystem::current_path();
  script->Push(DialogAnswer::Path(WriteFile("chosen.kvx", SquareProject())));
  EXPECT_TRUE(app->New(""));
  EXPECT_EQ(app->Models().size(), 2u);
  EXPECT_EQ(std::filesystem::current_path(), before);
}

TEST_F(VelmoraDocuments, OpenWhileModelsAreLoadedAddsAModel) {
  ASSERT_TRUE(app->New(WriteFile("a.kvx", SquareProject())));
  ASSERT_TRUE(app->Open(WriteFile("b.lin", LinesRecord("Far", {"200,0,0,300,100,0"}, 255))));
  ASSERT_EQ(app->Models().size(), 3u);
  EXPECT_EQ(app->Models()[1]->objectCount, 2u);
  EXPECT_EQ(app->Models()[2]->objectCount, 1u);
  EXPECT_EQ(app->NamedItemCount(), 3);
  // The scene box covers both files and the camera is fitted to it.
  EXPECT_EQ(app->SceneBoundsMax().x, 300.0f);
  // The line spans x 200..300 and the square 0..100, so the joined box runs 0..300 and the target
  // x is 150.
  EXPECT_EQ(app->mTarget.x, 150.0f);
}

TEST_F(VelmoraDocuments, ImportsAModelFile) {
  // A non-project extension goes through the importer. The two-face quad becomes a single triangle
  // object, and no progress dialog is shown.
  ASSERT_TRUE(app->New(WriteFile("quad.obj", kQuadObj)));
  ASSERT_EQ(app->Models().size(), 2u);
  const Model& model = *app->Models()[1];
  ASSERT_EQ(model.objectCount, 1u);
  EXPECT_EQ(model.objects[0]->mKind, KindTriangles);
  EXPECT_GT(app->mRadius, 0.0f);
  EXPECT_TRUE(script->Shown().empty());  // no progress bar, no message
}

// Every item of the menu tree: texts, numbers, checks and gray states.
std::wstring MenuTree(const win::Menu& menu) {
  // Recursion puts each submenu in brackets right after its parent item. Comparing two results
  // therefore catches any item added, removed, renumbered, checked or grayed at any depth.
  std::wstring text;
  for (int i = 0; i < menu.ItemCount(); ++i) {
    const win::Menu::Item& item = *menu.ItemAt(i);
    text += item.text + L" " + std::to_wstring(item.command) + (item.checked ? L" x" : L" -") +
            (item.grayed ? L" g" : L"") + L"\n";
    if (item.popup) text += L"[" + MenuTree(*item.popup) + L"]";
  }
  return text;
}

// A load whose large arrays find no memory (as under an address-space limit) is
// undone: one box says so, and the models, the drawn line, the menus with their
// numbers, the scene box, the count and the camera are as before. With memory it loads.
TEST_F(VelmoraDocuments, ALoadThatRunsOutOfMemoryLeavesTheSceneAsItWas) {
  ASSERT_TRUE(app->New(WriteFile("a.kvx", SquareProject())));
  // Two vertex picks of model 1 make a drawn line in model 0, which gives model 0 one object. Its
  // vertex count is checked again after the failed load.
  app->CreateDrawnLine({PickRecord{1, 0, 0, 0, KindTriangles, PickVertex},
                        PickRecord{1, 0, 0, 4, KindTriangles, PickVertex}});
  ASSERT_EQ(app->Models()[0]->objectCount, 1u);
  std::vector<std::string> triangles;
  // 20000 triangles spread over 500 x positions (0..499) make a record big enough to need large
  // arrays. The 499 shows up again in the bounds check after the load that succeeds.
  for (int i = 0; i < 20000; ++i) {
    const std::string x = std::to_string(i % 500);
    triangles.push_back(x + ",0,0," + x + ",1,0," + x + ",0,1");
  }
  // A first record that is read whole and widens the scene box, then one too big.
  const std::string big =
      WriteFile("big.kvx", LinesRecord("Far", {"200,0,0,300,100,0"}, 255) + TrianglesRecord("Big", triangles, 255));
  // Snapshot of the menus, the registry, the box, the radius and the drawn line, taken before the
  // failing Open.
  const std::wstring menus = MenuTree(*app->GetMenu());
  const MenuIdRegistry registry = app->mMenuIdRegistry;
  const math::float3 boundsMax = app->SceneBoundsMax(), boundsMin = app->SceneBoundsMin();
  const float radius = app->mRadius;
  const std::size_t drawnVertices = app->Models()[0]->objects[0]->VerticesPC().size();
  script->ClearShown();
  {
    // Inside this scope the guard refuses allocations it counts as large, with 512 << 10 = 524288
    // bytes as its limit. Leaving the scope lifts the limit before the retry below.
    const testmemory::LargeAllocationsFail failing(512 << 10);
    EXPECT_FALSE(app->Open(big));
    // A refusal count above zero shows the failure came from the guard and not from the file.
    EXPECT_GT(failing.Refused(), 0u);
  }
  const auto boxes = ShownOf(*script, DialogKind::MessageBox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Not enough memory to load that file.");
  EXPECT_FALSE(boxes[0].caption.has_value());
  EXPECT_FALSE(boxes[0].hasOwner);
  EXPECT_EQ(VisibleWindowsTitled(L"Loading model... Please wait."), 0);
  // The partly read model is not kept, and nothing after it changed even though the first record
  // had widened the box while being read.
  ASSERT_EQ(app->Models().size(), 2u);
  EXPECT_EQ(app->Models()[0]->objects[0]->VerticesPC().size(), drawnVertices);
  EXPECT_EQ(MenuTree(*app->GetMenu()), menus);
  EXPECT_EQ(app->mMenuIdRegistry.size(), registry.size());
  for (const auto& [id, entry] : registry) EXPECT_TRUE(app->mMenuIdRegistry.contains(id)) << id;
  EXPECT_EQ(app->SceneBoundsMax(), boundsMax);
  EXPECT_EQ(app->SceneBoundsMin(), boundsMin);
  EXPECT_EQ(app->NamedItemCount(), 3);
  EXPECT_EQ(app->mRadius, radius);
  // A frame drawn after the failure still shows pixels other than the background.
  EXPECT_GT(CountNonBackground(DrawFrame(), app->mBackgroundColour), 0);

  script->ClearShown();
  EXPECT_TRUE(app->Open(big));
  EXPECT_EQ(app->Models().size(), 3u);
  // Five named items: the three from before plus Far and Big.
  EXPECT_EQ(app->NamedItemCount(), 5);
  // 499 is the largest x among the triangles (i % 500), which beats the 300 of Far.
  EXPECT_EQ(app->SceneBoundsMax().x, 499.0f);
  EXPECT_TRUE(ShownOf(*script, DialogKind::MessageBox).empty());
}

// The smoothing of the mode that runs out of memory after a load (the model is
// in, its menu entries too) undoes the load with it.
TEST_F(VelmoraDocuments, ALoadWhoseSmoothingRunsOutOfMemoryIsUndone) {
  std::vector<std::string> triangles;
  // 8000 triangles over 90 x values, a size that passes the 64 KiB threshold below.
  for (int i = 0; i < 8000; ++i) triangles.push_back(std::to_string(i % 90) + ",0,0,0,1,0,0,0,1");
  const std::string other = WriteFile("other.kvx", TrianglesRecord("Other", triangles, 255));
  constexpr std::size_t kLarge = 64 << 10;
  // Each start builds a fresh single-model scene with smoothing on. The counting run and the
  // failing run then begin from the same state, so their allocation counts line up.
  const auto start = [&] {
    ASSERT_TRUE(app->New(WriteFile("a.kvx", SquareProject())));
    app->Smooth(false);
    app->mSmoothingMode = SmoothingMode::Smoothing;
  };
  start();
  // The large allocations of the load alone; the next one is the smoothing's.
  std::uint64_t loading = 0;
  {
    // With Never nothing is refused, and Seen() counts the large allocations. LoadModel is called
    // directly, so the count covers the load and not the smoothing that Open runs after it.
    const testmemory::AllocationFails counting(testmemory::AllocationFails::Never, kLarge);
    ASSERT_TRUE(app->LoadModel(other));
    loading = counting.Seen();
  }
  start();
  const std::wstring menus = MenuTree(*app->GetMenu());
  const MenuIdRegistry registry = app->mMenuIdRegistry;
  script->ClearShown();
  {
    // The count found above is passed as the point of failure, aiming past the load's own
    // allocations.
    const testmemory::AllocationFails failing(loading, kLarge);
    EXPECT_FALSE(app->Open(other));
    // Happened() confirms that a refusal really took place during the Open.
    EXPECT_TRUE(failing.Happened());
  }
  ASSERT_EQ(app->Models().size(), 2u);
  EXPECT_EQ(MenuTree(*app->GetMenu()), menus);
  EXPECT_EQ(app->mMenuIdRegistry.size(), registry.size());
  EXPECT_EQ(app->NamedItemCount(), 2);
  const auto boxes = ShownOf(*script, DialogKind::MessageBox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Not enough memory to load that file.");
  // The model smoothed before keeps its smoothing.
  const auto& earlier = *app->Models()[1];
  for (const auto& object : earlier.objects) {
    // Only triangle objects are checked for smoothing.
    if (object->mKind == KindTriangles) {
      EXPECT_TRUE(object->IsSmoothed());
    }
  }
}

// An import whose arrays find no memory, in Assimp or after it, is a load that
// runs out of memory: its box, and the scene as before.
TEST_F(VelmoraDocuments, AnImportThatRunsOutOfMemorySaysSoAndChangesNothing) {
  ASSERT_TRUE(app->New(WriteFile("a.kvx", SquareProject())));
  std::string obj;
  // 30000 vertices along x, with z cycling through 0..6, and faces over consecutive triples (i =
  // 1, 4, ..., 29998, so 10000 faces) keep the importer's arrays large.
  for (int i = 0; i < 30000; ++i) obj += "v " + std::to_string(i) + " 0 " + std::to_string(i % 7) + "\n";
  for (int i = 1; i + 2 <= 30000; i += 3) {
    obj += "f " + std::to_string(i) + " " + std::to_string(i + 1) + " " + std::to_string(i + 2) + "\n";
  }
  const std::string path = WriteFile("big.obj", obj);
  const float radius = app->mRadius;
  const std::size_t entries = app->mMenuIdRegistry.size();
  // The two limits, 64 KiB and 512 KiB, make different allocations fail. Both must end with one
  // box and an unchanged scene.
  for (const std::size_t large : {std::size_t{64} << 10, std::size_t{512} << 10}) {
    SCOPED_TRACE(large);
    script->ClearShown();
    {
      const testmemory::LargeAllocationsFail failing(large);
      EXPECT_FALSE(app->Open(path));
      EXPECT_GT(failing.Refused(), 0u);
    }
    const auto boxes = ShownOf(*script, DialogKind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Not enough memory to load that file.");
    EXPECT_EQ(app->Models().size(), 2u);
    EXPECT_EQ(app->mMenuIdRegistry.size(), entries);
    EXPECT_EQ(app->mRadius, radius);
  }
  // Without a guard the same file imports.
  EXPECT_TRUE(app->Open(path));
  EXPECT_EQ(app->Models().size(), 3u);
}

TEST_F(VelmoraDocuments, AFailedImportChangesNothingAndSaysNothing) {
  ASSERT_TRUE(app->New(WriteFile("a.kvx", SquareProject())));
  const float radius = app->mRadius;
  const math::float3 target = app->mTarget;
  script->ClearShown();
  // Content that is not a model, with control bytes at the end.
  EXPECT_FALSE(app->Open(WriteFile("broken.3ds", "this is not a model\n\x01\x02")));
  EXPECT_FALSE(app->Open((folder / "missing.3ds").string()));
  // Project records behind two dots go to the importer, which cannot read them.
  EXPECT_FALSE(app->Open(WriteFile("data.kvx.bak", SquareProject())));
  EXPECT_EQ(app->Models().size(), 2u);
  EXPECT_EQ(app->mRadius, radius);
  EXPECT_EQ(app->mTarget, target);
  // None of the three shows a box, unlike a project path that is not a regular file.
  EXPECT_TRUE(script->Shown().empty());
}

TEST_F(VelmoraDocuments, AProjectPathThatIsNoRegularFileSaysSoAndChangesNothing) {
  ASSERT_TRUE(app->New(WriteFile("a.kvx", SquareProject())));
  const float radius = app->mRadius;
  const math::float3 target = app->mTarget;
  const std::size_t entries = app->mMenuIdRegistry.size();

  // A directory, a symlink to /dev/zero and a FIFO, each named with a project kind, plus gone.kvx,
  // which is never created. The FIFO has no writer, so opening it for reading would block.
  std::filesystem::create_directory(folder / "folder.kvx");
  std::filesystem::create_symlink("/dev/zero", folder / "zero.kvx");
  ASSERT_EQ(::mkfifo((folder / "pipe.lin").c_str(), 0600), 0);
  for (const char* name : {"gone.kvx", "folder.kvx", "zero.kvx", "pipe.lin"}) {
    SCOPED_TRACE(name);
    script->ClearShown();
    EXPECT_FALSE(app->Open((folder / name).string()));
    ASSERT_EQ(script->Shown().size(), 1u);  // no progress bar
    EXPECT_EQ(script->Shown()[0].kind, DialogKind::MessageBox);
    EXPECT_EQ(script->Shown()[0].text, L"Model's archive not found.");
    EXPECT_EQ(app->Models().size(), 2u);
    EXPECT_EQ(app->mMenuIdRegistry.size(), entries);
    EXPECT_EQ(app->mRadius, radius);
    EXPECT_EQ(app->mTarget, target);
  }

  // An empty regular file opens: it becomes a model without objects, with no word.
  script->ClearShown();
  // Zero bytes is still a regular file, so it passes where the cases above failed.
  EXPECT_TRUE(app->Open(WriteFile("empty.kvx", "")));
  EXPECT_EQ(app->Models().size(), 3u);
  EXPECT_EQ(app->Models()[2]->objectCount, 0u);
  EXPECT_TRUE(ShownOf(*script, DialogKind::MessageBox).empty());
}

TEST_F(VelmoraDocuments, AModelPathThatIsNoRegularFileIsNotImported) {
  ASSERT_TRUE(app->New(WriteFile("a.kvx", SquareProject())));
  const float radius = app->mRadius;
  NotRegularFiles models(folder, ".obj");  // a folder, devices, a pipe with and without a writer
  script->ClearShown();
  for (const std::filesystem::path& path : models.Paths()) {
    SCOPED_TRACE(path.filename().string());
    // Each Open runs under its own HangGuard.
    const HangGuard guard;
    EXPECT_FALSE(app->Open(path.string()));
    EXPECT_EQ(app->Models().size(), 2u);
    EXPECT_EQ(app->mRadius, radius);
  }
  // Unlike the project paths above, no model path shows any dialog.
  EXPECT_TRUE(script->Shown().empty());
}

TEST_F(VelmoraDocuments, AFileNamedWithoutADotIsReadAsAProjectFileWhenItsNameIsAKind) {
  // LIN has no dot, so the whole name is the extension. It is a project kind, so the record is
  // read as lines.
  ASSERT_TRUE(app->New(WriteFile("LIN", LinesRecord("L", {"0,0,0,10,10,10"}, 255))));
  ASSERT_EQ(app->Models().size(), 2u);
  ASSERT_EQ(app->Models()[1]->objectCount, 1u);
  EXPECT_EQ(app->Models()[1]->objects[0]->mKind, KindLines);
}

TEST_F(VelmoraDocuments, AProjectFileWithoutRecordsStillBecomesAModelAndKeepsTheCameraFinite) {
  ASSERT_TRUE(app->New(WriteFile("empty.kvx", "nothing here\n")));
  EXPECT_EQ(app->Models().size(), 2u);
  EXPECT_EQ(app->Models()[1]->objectCount, 0u);
  // With no records the box is never set and the radius stays 0. UpdateScene must still give
  // finite matrices and a finite pick tolerance from that zero radius.
  EXPECT_EQ(app->mRadius, 0.0f);
  app->UpdateScene(0.0f);
  for (const auto& row : app->mProj.m) {
    for (const float value : row) EXPECT_TRUE(std::isfinite(value));
  }
  for (const auto& row : app->mView.m) {
    for (const float value : row) EXPECT_TRUE(std::isfinite(value));
  }
  EXPECT_TRUE(std::isfinite(app->mPickTolerance));
}

TEST_F(VelmoraDocuments, SaveOfAnEmptyModelZeroDoesNothing) {
  ASSERT_TRUE(app->New(WriteFile("a.kvx", SquareProject())));
  script->ClearShown();
  // Model 0 holds nothing after New, so Save succeeds without opening any dialog.
  EXPECT_TRUE(app->Save());
  EXPECT_TRUE(script->Shown().empty());
}

TEST_F(VelmoraDocuments, SaveWritesModelZeroOrReportsTheCancelledDialog) {
  ASSERT_TRUE(app->New(WriteFile("a.kvx", SquareProject())));
  int count = 0;
  math::float3 max = app->SceneBoundsMax(), min = app->SceneBoundsMin();
  // A line from (1,2,3) to (4,5,6) is added straight into model 0, so Save has something to write.
  app->mModels[0]->AddDrawnLine({1, 2, 3}, {4, 5, 6}, max, min, *app->GetDevice(), count);
  script->ClearShown();

  // Cancelling the save dialog makes Save return false and show a second dialog, the failure box.
  script->Push(DialogAnswer::Cancel());
  EXPECT_FALSE(app->Save());
  ASSERT_EQ(script->Shown().size(), 2u);
  const win::ShownDialog& dialog = script->Shown()[0];
  EXPECT_EQ(dialog.kind, DialogKind::SaveFile);
  ASSERT_EQ(dialog.filters.size(), 2u);
  EXPECT_EQ(dialog.filters[1].pattern, L"*.KVX");
  EXPECT_EQ(dialog.filterIndex, 2);
  EXPECT_EQ(dialog.flags, win::OFN_CREATEPROMPT | win::OFN_PATHMUSTEXIST | win::OFN_OVERWRITEPROMPT);
  EXPECT_EQ(script->Shown()[1].text, L"Couldn't save on that file.");

  const std::string target = (folder / "saved.kvx").string();
  script->Push(DialogAnswer::Path(target));
  EXPECT_TRUE(app->Save());
  // The saved bytes contain the "Torvek","LIN" pair that project records carry, so model 0 is
  // written as lines in the project format.
  EXPECT_NE(FileBytes(target).find("\"Torvek\",\"LIN\""), std::string::npos);
}

TEST_F(VelmoraDocuments, DropEmptyModelsRemovesEmptiedModelsAfterModelZero) {
  ASSERT_TRUE(app->New(WriteFile("a.kvx", SquareProject())));
  ASSERT_TRUE(app->Open(WriteFile("b.lin", LinesRecord("B", {"0,0,0,1,1,1"}, 255))));
  ASSERT_TRUE(app->Open(WriteFile("c.lin", LinesRecord("C", {"0,0,0,500,500,500"}, 255))));
  ASSERT_EQ(app->Models().size(), 4u);
  // Objects and objectCount are cleared together so both agree that the model is empty.
  for (const std::size_t emptied : {1u, 2u}) {
    app->mModels[emptied]->objects.clear();
    app->mModels[emptied]->objectCount = 0;
  }
  app->DropEmptyModels();
  // Model 0 stays although it is empty, and the former model 3 moves to index 1.
  ASSERT_EQ(app->Models().size(), 2u);
  EXPECT_EQ(app->Models()[1]->objectCount, 1u);
  // Refitted to the models that still hold objects.
  EXPECT_EQ(app->SceneBoundsMax(), (math::float3{500, 500, 500}));
  // The camera is refitted to the 0..500 line alone: (0+500)/2 on every axis.
  EXPECT_EQ(app->mTarget, (math::float3{250, 250, 250}));

  // With nothing left to fit, the camera stays as it was.
  app->mModels[1]->objects.clear();
  app->mModels[1]->objectCount = 0;
  const float radius = app->mRadius;
  // Only model 0 remains and there is nothing to fit, so the radius and target keep their values.
  app->DropEmptyModels();
  EXPECT_EQ(app->Models().size(), 1u);
  EXPECT_EQ(app->mRadius, radius);
  EXPECT_EQ(app->mTarget, (math::float3{250, 250, 250}));
}

TEST_F(VelmoraDocuments, DropEmptyModelsShrinksTheSceneBoxToTheModelsLeft) {
  ASSERT_TRUE(app->New(WriteFile("a.kvx", SquareProject())));
  // The far line stretches the box to 900 on every axis.
  ASSERT_TRUE(app->Open(WriteFile("far.lin", LinesRecord("Far", {"-900,-900,-900,900,900,900"}, 255))));
  ASSERT_EQ(app->SceneBoundsMax(), (math::float3{900, 900, 900}));
  app->mModels[2]->objects.clear();
  app->mModels[2]->objectCount = 0;
  app->DropEmptyModels();
  ASSERT_EQ(app->Models().size(), 2u);
  // The box, the camera and the gizmo are those of the square alone.
  EXPECT_EQ(app->SceneBoundsMin(), (math::float3{0, 10, 0}));
  // The box is rebuilt from the models that remain. If the old extremes were kept, the maximum
  // would stay at 900.
  EXPECT_EQ(app->SceneBoundsMax(), (math::float3{100, 30, 50}));
  EXPECT_EQ(app->mTarget, (math::float3{50, 20, 25}));
  EXPECT_FLOAT_EQ(app->mOrthoHeight, 100);
  EXPECT_EQ(app->mGizmoVertices[1].position, (math::float3{100, 20, 25}));
}

TEST_F(VelmoraDocuments, NewEmptiesTheObjectMenusAndResetsSmoothing) {
  win::Menu* menu = app->GetMenu();
  ASSERT_NE(menu, nullptr);
  // The third top-level menu; under it sit two groups of six kind popups.
  win::Menu* view = menu->SubMenu(2);
  ASSERT_NE(view, nullptr);
  for (int group = 0; group < 2; ++group) {
    for (int kind = 0; kind < 6; ++kind) {
      win::Menu* popup = view->SubMenu(group)->SubMenu(kind);
      ASSERT_NE(popup, nullptr);
      // Ids are 51001/51002 plus 1000 per kind plus 10000 per group. For example, group 1, kind 5
      // gives 66001 and 66002.
      popup->AppendString(static_cast<std::uint32_t>(51001 + 1000 * kind + 10000 * group), L"item one");
      popup->AppendString(static_cast<std::uint32_t>(51002 + 1000 * kind + 10000 * group), L"item two");
    }
  }
  app->mMenuIdRegistry[51001] = MenuEntry{"item one", true, false};
  // Check and gray states on two commands are set here so New can be seen resetting them.
  menu->Check(40232, true);
  menu->Enable(40235, false);
  app->mSmoothingMode = SmoothingMode::Smoothing;
  app->mAnyItemTransparent = true;
  // The state of 50000 before New, which New must leave as it found it.
  const bool allChecked = menu->IsChecked(50000);

  script->Push(DialogAnswer::Cancel());
  app->New("");
  for (int group = 0; group < 2; ++group) {
    // After New every popup holds exactly two items.
    for (int kind = 0; kind < 6; ++kind) EXPECT_EQ(view->SubMenu(group)->SubMenu(kind)->ItemCount(), 2);
  }
  EXPECT_TRUE(app->mMenuIdRegistry.empty());
  EXPECT_FALSE(menu->IsChecked(40232));
  EXPECT_FALSE(menu->IsGrayed(40235));
  EXPECT_EQ(app->mSmoothingMode, SmoothingMode::None);
  EXPECT_FALSE(app->mAnyItemTransparent);
  EXPECT_EQ(menu->IsChecked(50000), allChecked);
}

// New forgets the picks of the closed scene: the selection and the hovered element.
TEST_F(VelmoraDocuments, NewDropsTheSelectionAndTheHoveredElement) {
  ASSERT_TRUE(app->New(WriteFile("a.kvx", SquareProject())));
  PickRecord pick;
  pick.modelIndex = 1;
  pick.pickKind = PickTriangle;
  app->mHoverPick = pick;
  app->mClickedPicks = {pick};
  ASSERT_TRUE(app->New(WriteFile("b.kvx", SquareProject())));
  // Both picks are cleared: the hover becomes a default PickRecord and the clicked list is empty.
  EXPECT_EQ(app->mHoverPick, PickRecord{});
  EXPECT_TRUE(app->mClickedPicks.empty());
}

TEST_F(VelmoraDocuments, DestructionReleasesTheSharedEffectAndStates) {
  ASSERT_TRUE(app->New(WriteFile("a.kvx", SquareProject())));
  // The effect, the three input layouts and the four render states are globals. Destroying the app
  // must reset all of them.
  ASSERT_TRUE(MainEffect && InputLayoutPNC && InputLayoutPNCT && InputLayoutPC);
  ASSERT_TRUE(SceneRasterizerState && AlphaToCoverageBlendState && TransparentBlendState && LessEqualDepthState);
  app.reset();
  EXPECT_FALSE(MainEffect || InputLayoutPNC || InputLayoutPNCT || InputLayoutPC);
  EXPECT_FALSE(SceneRasterizerState || AlphaToCoverageBlendState || TransparentBlendState || LessEqualDepthState);
}

// File > New after a textured item: the closed model's texture view was the last one
// the effect and the context had bound. Neither keeps it: the next frames draw
// without it, and opening the project again shows the texture again.
TEST_F(VelmoraDocuments, NewAfterATexturedItemLeavesNoBindingToItsFreedTexture) {
  std::filesystem::copy_file(std::filesystem::path(TEST_SOURCE_DIR) / ".." / "samples" / "data" / "Sample_photo.bmp",
                             folder / "photo.bmp", std::filesystem::copy_options::overwrite_existing);
  // A one-item textured project that names photo.bmp, the image copied next to it above.
  const std::string path = WriteFile(
      "photo.KVX",
      "\"Torvek\",\"T3texture\",2,4,2,12\n0,16777215,16777215,\"photo.bmp\"\n\"Photo\",\"TRANS\",\"D4\",#TRUE#\n"
      "0,0,0,100,0,0,0,100,0,16777215,0,\"D1\"\n0,1,0,1,1,0,0,0,0\n");
  ASSERT_TRUE(app->New(path));
  ASSERT_EQ(app->NamedItemCount(), 1);
  const GeometryItem& item = *app->Models()[1]->objects[0]->mItems[0];
  ASSERT_NE(item.texture, nullptr);
  const gpu::Image textured = DrawFrame();
  gpu::Context& context = *app->GetImmediateContext();
  // After one frame, slot 0 of the context holds the item's texture view.
  ASSERT_EQ(context.GetShaderResource(0), item.texture.get());

  // Two rounds check that a second New with nothing loaded does not bring a stale binding back.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    script->Push(DialogAnswer::Cancel());
    app->New("");
    EXPECT_EQ(context.GetShaderResource(0), nullptr);
    // The effect's diffuse map variable itself stays valid; only the bound view is gone.
    EXPECT_EQ(MainEffect->gDiffuseMap->IsValid(), true);
    const gpu::Image empty = DrawFrame();
    EXPECT_EQ(context.GetShaderResource(0), nullptr);
    // With the textured model closed, the frame has fewer non-background pixels.
    EXPECT_LT(CountNonBackground(empty, app->mBackgroundColour), CountNonBackground(textured, app->mBackgroundColour));
  }
  ASSERT_TRUE(app->New(path));
  const gpu::Image again = DrawFrame();
  EXPECT_EQ(context.GetShaderResource(0), app->Models()[1]->objects[0]->mItems[0]->texture.get());
  // Reopening binds the new item's texture and draws the same number of pixels as the first time.
  EXPECT_EQ(CountNonBackground(again, app->mBackgroundColour), CountNonBackground(textured, app->mBackgroundColour));
}

}  // namespace
}  // namespace velmora_test
