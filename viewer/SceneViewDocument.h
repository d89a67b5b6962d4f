#pragma once
// Document steps that the editor and the viewer run alike: the file name of a
// path, reading one file into a new model, the Open dialog and the menu entries
// that New clears.
#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "Others/MenuIdRegistry.h"
#include "Others/ProgressBar.h"
#include "Others/d3dApp.h"
#include "platform/math/Vector.h"
#include "platform/win/Dialogs.h"
#include "platform/win/Menu.h"
#include "platform/win/Window.h"
#include "scene/Model.h"

inline constexpr wchar_t LoadingCaption[] = L"Loading model... Please wait.";
inline constexpr wchar_t ModelNotFoundMessage[] = L"Model's archive not found.";
inline constexpr wchar_t LoadOutOfMemoryMessage[] = L"Not enough memory to load that file.";

// The file name (after the last '\' or '/') and its extension: the text after the
// first dot, or the whole name when it has no dot. Empty for a path of separators.
struct ModelFileName {
  std::string name;
  std::string extension;
};
ModelFileName SplitModelFileName(const std::string& path);

namespace sceneview {

// A message box with the text and an OK button, no owner and no title.
void ShowMessage(const std::wstring& text);

// Reads the file into a new model appended to models, widening the scene box: a
// project file under a progress window that the frame opens into progressWindow
// (the model is added whatever the reader found), any other file through the
// importer. False, and nothing added, when the path names no file, when a project
// path does not open as a regular file or the frame has no device (after "Model's
// archive not found."), when the progress window cannot be made, or when the
// import fails or its path is no regular file (without a word, as the importer
// fails). std::bad_alloc, with nothing added but the scene box perhaps widened,
// when memory runs out, GPU memory for the model's buffers too. The caller
// closes the progress window.
bool AddModelFile(D3DApp& frame, const std::unique_ptr<ProgressBar>& progressWindow, const std::string& path,
                  math::float3& sceneMax, math::float3& sceneMin, std::vector<std::unique_ptr<Model>>& models);

// What a load may change before it is done, taken when it begins: the models,
// the menu numbers with their entries and the All/None checks, the scene box
// and the count of named items. Undo puts them back when the load runs out of
// memory half-way: the models added meanwhile go, with their entries.
class LoadRollback {
 public:
  LoadRollback(std::vector<std::unique_ptr<Model>>& models, MenuIdRegistry& registry, win::Menu* menuBar,
               math::float3& sceneMax, math::float3& sceneMin, std::int32_t& namedItemCount);
  void Undo();

 private:
  std::vector<std::unique_ptr<Model>>& mModels;
  MenuIdRegistry& mRegistry;
  win::Menu* mMenuBar;
  math::float3& mSceneMax;
  math::float3& mSceneMin;
  std::int32_t& mNamedItemCount;
  std::size_t mModelCount;
  MenuIdRegistry mRegistryBefore;
  std::array<bool, 24> mAllNoneChecks{};  // All, None of each kind: visible, then transparent
  math::float3 mSceneMaxBefore;
  math::float3 mSceneMinBefore;
  std::int32_t mNamedItemCountBefore;
};

// The object menu entries of the items that the last load numbered: for each
// number in order, its entry and then the All/None checks of its popup.
template <class App>
void AppendNewItemMenus(App& app) {
  for (const std::uint32_t menuId : app.AssignMenuIds()) {
    app.AppendObjectMenuItems(menuId);
    app.SyncAllNoneChecks(menuId);
  }
}

// LoadModel of both programs: the file as a new model (as AddModelFile), the menu
// entries of the items it numbered, and the progress window closed, also when
// memory runs out (std::bad_alloc goes on to the caller).
template <class App>
[[nodiscard]] bool LoadModelFile(App& app, const std::unique_ptr<ProgressBar>& progressWindow, const std::string& path,
                                 math::float3& sceneMax, math::float3& sceneMin,
                                 std::vector<std::unique_ptr<Model>>& models) {
  try {
    if (!AddModelFile(app, progressWindow, path, sceneMax, sceneMin, models)) return false;
    AppendNewItemMenus(app);
  } catch (const std::bad_alloc&) {
    app.DestroyProgressWindow();
    throw;
  }
  app.DestroyProgressWindow();
  return true;
}

// Open of both programs: the path, or the one chosen in the Open dialog when it is
// empty, loaded, with the after-load steps (the smoothing of the mode); then the
// camera fitted, the projection and the axis gizmo. False, with the view
// untouched, when the load fails. A load that runs out of memory is undone by
// the rollback taken before it, and a box says so.
template <class App, class FitCamera>
[[nodiscard]] bool OpenModelFile(App& app, const std::string& path, LoadRollback rollback, FitCamera fitCamera) {
  const std::string chosen = path.empty() ? app.OpenFileDialog() : path;
  try {
    if (!app.LoadModel(chosen)) return false;
    app.AfterLoad();
  } catch (const std::bad_alloc&) {
    rollback.Undo();
    ShowMessage(LoadOutOfMemoryMessage);
    return false;
  }
  fitCamera();
  app.UpdateProjection();
  app.BuildAxisGizmo();
  return true;
}

// The named items of all objects of all models, as counted after every load.
std::int32_t CountNamedItems(const std::vector<std::unique_ptr<Model>>& models);

// The Open dialog for models: all files, KVX, DXF and 3DS, the first chosen.
win::FileDialogRequest OpenModelRequest(win::Window* owner);
// Shows the Open or Save dialog and puts the current directory back afterwards;
// the chosen path, empty on Cancel.
std::string RunFileDialog(const win::FileDialogRequest& request, bool save);

// What New leaves of the menus: only All and None in the six kind popups of
// View > Visible Objects and View > Transparent Objects, and both smoothing
// commands enabled and unchecked. Nothing without a menu bar.
void ResetDocumentMenus(win::Menu* menuBar);

}  // namespace sceneview
