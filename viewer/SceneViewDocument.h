#pragma once
// Document steps that the editor and the viewer run alike: the file name of a
// path, reading one file into a new model, the Open dialog and the menu entries
// that New clears.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Others/ProgressBar.h"
#include "Others/d3dApp.h"
#include "platform/math/Vector.h"
#include "platform/win/Dialogs.h"
#include "platform/win/Menu.h"
#include "platform/win/Window.h"
#include "scene/Model.h"

inline constexpr wchar_t LoadingCaption[] = L"Loading model... Please wait.";
inline constexpr wchar_t ModelNotFoundMessage[] = L"Model's archive not found.";

// The file name (after the last '\' or '/') and its extension: the text after the
// first dot, or the whole name when it has no dot. Empty for a path of separators.
struct ModelFileName {
  std::string name;
  std::string extension;
};
ModelFileName SplitModelFileName(const std::string& path);
// True for the project-file extensions KVX, TOT, T3, LIN, SUP and PTS in any case.
bool IsProjectExtension(const std::string& extension);

namespace sceneview {

// A message box with the text and an OK button, no owner and no title.
void ShowMessage(const std::wstring& text);

// Reads the file into a new model appended to models, widening the scene box: a
// project file under a progress window that the frame opens into progressWindow
// (the model is added whatever the reader found), any other file through the
// importer. False, and nothing added, when the path names no file or the frame
// has no device (after "Model's archive not found."), when the progress window
// cannot be made or the import fails. The caller closes the progress window.
bool AddModelFile(D3DApp& frame, const std::unique_ptr<ProgressBar>& progressWindow, const std::string& path,
                  math::float3& sceneMax, math::float3& sceneMin, std::vector<std::unique_ptr<Model>>& models);

// The object menu entries of the items that the last load numbered: for each
// number in order, its entry and then the All/None checks of its popup.
template <class App>
void AppendNewItemMenus(App& app) {
  for (const std::uint32_t menuId : app.AssignMenuIds()) {
    app.AppendObjectMenuItems(menuId);
    app.SyncAllNoneChecks(menuId);
  }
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
