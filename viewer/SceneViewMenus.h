#pragma once
// The object menus that the editor and the viewer run alike: per-item numbers and
// entries in the "Visible Objects" and "Transparent Objects" kind popups, their
// checks, and the All, None and per-item commands, over the application's models,
// its menu registry and its menu bar.
#include <cstdint>
#include <memory>
#include <vector>

#include "Others/MenuIdRegistry.h"
#include "platform/win/Menu.h"
#include "scene/Model.h"

namespace sceneview {

class ObjectMenus {
 public:
  using ModelList = std::vector<std::unique_ptr<Model>>;
  // menuBar may be null: then no entry and no check changes.
  ObjectMenus(const ModelList& models, MenuIdRegistry& registry, win::Menu* menuBar)
      : mModels(models), mRegistry(registry), mMenuBar(menuBar) {}

  // Numbers for the items that have none, lowest free first in walk order. A kind
  // whose 1000 numbers are taken gives its further items no number (and so no
  // entry); they still follow All and None. Memory that runs out leaves every
  // item and the registry as they were (std::bad_alloc).
  std::vector<std::uint32_t> AssignMenuIds();
  // Both entries of a registered number, checked from its registry entry.
  void AppendItemEntries(std::uint32_t menuId) const;
  void RemoveItemEntries(std::uint32_t menuId) const;
  // The All/None checks of the number's kind from its items' flags.
  void SyncAllNoneChecks(std::uint32_t menuId) const;
  void VisibilityCommand(std::uint32_t command) const;
  // anyItemTransparent is set and cleared as the items end up.
  void TransparencyCommand(std::uint32_t command, bool& anyItemTransparent) const;
  // Every item's entries again, after the menu bar was reloaded.
  void RebuildAll() const;

 private:
  void Check(std::uint32_t command, bool checked) const {
    if (mMenuBar != nullptr) mMenuBar->Check(command, checked);
  }

  const ModelList& mModels;
  MenuIdRegistry& mRegistry;
  win::Menu* mMenuBar;
};

}  // namespace sceneview
