#pragma once
// Document steps of the application core: the file name of a path, the undo of
// a load that ran out of memory, the Open dialog and the menu entries that New
// clears.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Others/MenuIdRegistry.h"
#include "platform/math/Vector.h"
#include "platform/win/Dialogs.h"
#include "platform/win/Menu.h"
#include "platform/win/Window.h"
#include "scene/Model.h"
#include "scene/ProjectFileReader.h"

inline constexpr wchar_t LoadingCaption[] = L"Loading model... Please wait.";
inline constexpr wchar_t ModelNotFoundMessage[] = L"Model's archive not found.";
inline constexpr wchar_t LoadOutOfMemoryMessage[] = L"Not enough memory to load that file.";

namespace sceneview {

// A message box with the text and an OK button, no owner and no title.
void ShowMessage(const std::wstring& text);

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
