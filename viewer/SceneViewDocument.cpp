/*
 * Snapshots what a model load changes and puts it back on Undo, runs the file dialogs with the
 * current directory restored, counts named items and clears the object menus for New. A
 * LoadRollback must be built before the load begins, since its constructor copies the menu-number
 * registry and reads the All/None checks that Undo later compares against and replays. Undo walks
 * the models while the new ones are still present, and only then trims them.
 */
#include "viewer/SceneViewDocument.h"

#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "Others/MenuCommands.h"
#include "viewer/ObjectMenuNumbers.h"
#include "viewer/SceneViewMenus.h"

namespace {

// Menu bar position of "View"; its popups "Visible Objects" and "Transparent
// Objects" each hold the six kind popups first.
constexpr int ViewMenuPosition = 2;
constexpr int KindPopupCount = 6;

// The current directory, put back when the dialog is done with it.
class CurrentDirectoryKeeper {
 public:
  // If reading the current directory fails, mError stays set and the destructor leaves the
  // directory alone.
  CurrentDirectoryKeeper() { mDirectory = std::filesystem::current_path(mError); }
  ~CurrentDirectoryKeeper() {
    // The error_code overload does not throw, so a failed restore cannot escape the destructor.
    if (!mError) std::filesystem::current_path(mDirectory, mError);
  }
  CurrentDirectoryKeeper(const CurrentDirectoryKeeper&) = delete;
  CurrentDirectoryKeeper& operator=(const CurrentDirectoryKeeper&) = delete;

 private:
  std::filesystem::path mDirectory;
  std::error_code mError;
};

}  // namespace

namespace sceneview {

void ShowMessage(const std::wstring& text) {
  win::MessageBox(nullptr, text, std::nullopt, win::MessageBoxButtons::Ok);
}

LoadRollback::LoadRollback(std::vector<std::unique_ptr<Model>>& models, MenuIdRegistry& registry,
                           win::Menu* menuBar, math::float3& sceneMax, math::float3& sceneMin,
                           std::int32_t& namedItemCount)
    : mModels(models),
      mRegistry(registry),
      mMenuBar(menuBar),
      mSceneMax(sceneMax),
      mSceneMin(sceneMin),
      mNamedItemCount(namedItemCount),
      mModelCount(models.size()),
      mRegistryBefore(registry),
      mSceneMaxBefore(sceneMax),
      mSceneMinBefore(sceneMin),
      mNamedItemCountBefore(namedItemCount) {
  // Without a menu bar the checks stay all false, and Undo skips them too.
  if (mMenuBar == nullptr) return;
  std::size_t check = 0;
  for (const std::uint32_t base : {objectmenu::VisibleAllBase, objectmenu::TransparentAllBase}) {
    for (std::uint32_t kind = 1; kind <= objectmenu::KindCount; ++kind) {
      const std::uint32_t all = objectmenu::AllCommand(base, kind);
      // Two entries per kind per group, All then None, in the order Undo reads them back.
      mAllNoneChecks[check++] = mMenuBar->IsChecked(all);
      mAllNoneChecks[check++] = mMenuBar->IsChecked(all + 1);
    }
  }
}

void LoadRollback::Undo() {
  // Built before the models are trimmed so the loop below can still reach the new models' items.
  const ObjectMenus menus(mModels, mRegistry, mMenuBar);
  // Numbers handed out since: the new models' and any an earlier item took.
  for (const auto& model : mModels) {
    for (const auto& object : model->objects) {
      for (const auto& item : object->mItems) {
        // A number counts as new when the pre-load registry lacks it; resetting the item to 0 lets
        // a later AssignMenuIds number it afresh.
        if (item->menuId == 0 || mRegistryBefore.contains(item->menuId)) continue;
        menus.RemoveItemEntries(item->menuId);
        item->menuId = 0;
      }
    }
  }
  // Models past the pre-load count are the ones the load appended.
  if (mModels.size() > mModelCount) mModels.erase(mModels.begin() + static_cast<std::ptrdiff_t>(mModelCount), mModels.end());
  // Swapping avoids a copy; mRegistryBefore is left holding the post-load registry.
  mRegistry.swap(mRegistryBefore);
  if (mMenuBar != nullptr) {
    std::size_t check = 0;
    for (const std::uint32_t base : {objectmenu::VisibleAllBase, objectmenu::TransparentAllBase}) {
      for (std::uint32_t kind = 1; kind <= objectmenu::KindCount; ++kind) {
        const std::uint32_t all = objectmenu::AllCommand(base, kind);
        mMenuBar->Check(all, mAllNoneChecks[check++]);
        mMenuBar->Check(all + 1, mAllNoneChecks[check++]);
      }
    }
  }
  mSceneMax = mSceneMaxBefore;
  mSceneMin = mSceneMinBefore;
  mNamedItemCount = mNamedItemCountBefore;
}

std::int32_t CountNamedItems(const std::vector<std::unique_ptr<Model>>& models) {
  std::int32_t count = 0;
  for (const auto& model : models) {
    // Sums each object's mItemCount, not the length of its mItems.
    for (const auto& object : model->objects) count += static_cast<std::int32_t>(object->mItemCount);
  }
  return count;
}

win::FileDialogRequest OpenModelRequest(win::Window* owner) {
  win::FileDialogRequest request;
  request.owner = owner;
  request.filters = {{L"*.*", L"*.*"},
                     {L"Torvek(*.KVX)", L"*.KVX"},
                     {L"AutoCad Dxf(*.dxf)", L"*.dxf"},
                     {L"AutoDesk 3ds(*.3ds)", L"*.3ds"}};
  request.filterIndex = 1;
  // The dialog only accepts a file and folder that already exist.
  request.flags = win::OFN_FILEMUSTEXIST | win::OFN_PATHMUSTEXIST;
  return request;
}

std::string RunFileDialog(const win::FileDialogRequest& request, bool save) {
  // Lives until return, so the directory is restored whether the user picks a file or cancels.
  const CurrentDirectoryKeeper keeper;
  const win::FileDialogResult result = save ? win::GetSaveFileName(request) : win::GetOpenFileName(request);
  return result.ok ? result.path : std::string();
}

void ResetDocumentMenus(win::Menu* menuBar) {
  if (menuBar == nullptr) return;
  if (win::Menu* view = menuBar->SubMenu(ViewMenuPosition)) {
    for (int group = 0; group < 2; ++group) {
      win::Menu* objects = view->SubMenu(group);
      // A missing View menu, group or popup is skipped without error.
      if (objects == nullptr) continue;
      // Deleting position 2 until two items remain keeps All and None; a popup of five items loses
      // three.
      for (int kind = 0; kind < KindPopupCount; ++kind) {
        win::Menu* popup = objects->SubMenu(kind);
        if (popup == nullptr) continue;
        while (popup->ItemCount() > 2) popup->DeleteByPosition(2);
      }
    }
  }
  for (const std::uint32_t command : {cmd::Smoothing, cmd::PitsSmoothing}) {
    menuBar->Enable(command, true);
    menuBar->Check(command, false);
  }
}

}  // namespace sceneview
