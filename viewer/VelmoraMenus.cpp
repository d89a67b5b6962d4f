// The editor's object menus: the steps shared with the viewer, and the removal
// of an item's entries and number that only the editing tools need.
#include "viewer/SceneViewMenus.h"
#include "viewer/Velmora.h"

sceneview::ObjectMenus Velmora::SceneObjectMenus() { return {mModels, mMenuIdRegistry, mMenu}; }

std::vector<std::uint32_t> Velmora::AssignMenuIds() { return SceneObjectMenus().AssignMenuIds(); }

void Velmora::AppendObjectMenuItems(std::uint32_t menuId) { SceneObjectMenus().AppendItemEntries(menuId); }

void Velmora::RemoveObjectMenuItems(std::uint32_t menuId) { SceneObjectMenus().RemoveItemEntries(menuId); }

void Velmora::UnregisterMenuId(std::uint32_t menuId) { mMenuIdRegistry.erase(menuId); }

void Velmora::SyncAllNoneChecks(std::uint32_t menuId) { SceneObjectMenus().SyncAllNoneChecks(menuId); }

void Velmora::VisibilityCommand(std::uint32_t command) { SceneObjectMenus().VisibilityCommand(command); }

void Velmora::TransparencyCommand(std::uint32_t command) {
  SceneObjectMenus().TransparencyCommand(command, mAnyItemTransparent);
}

void Velmora::RebuildObjectMenus() { SceneObjectMenus().RebuildAll(); }
