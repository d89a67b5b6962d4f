// The viewer's object menus: the editor's steps, shared.
#include "viewer/SceneViewMenus.h"
#include "viewer_only/Lumora.h"

// Built afresh on every call from the models, the id registry and the menu bar, so nothing is kept
// between calls.
sceneview::ObjectMenus Lumora::SceneObjectMenus() { return {mModels, mMenuIdRegistry, mMenu}; }

std::vector<std::uint32_t> Lumora::AssignMenuIds() { return SceneObjectMenus().AssignMenuIds(); }

void Lumora::AppendObjectMenuItems(std::uint32_t menuId) { SceneObjectMenus().AppendItemEntries(menuId); }

void Lumora::SyncAllNoneChecks(std::uint32_t menuId) { SceneObjectMenus().SyncAllNoneChecks(menuId); }

void Lumora::VisibilityCommand(std::uint32_t command) { SceneObjectMenus().VisibilityCommand(command); }

void Lumora::TransparencyCommand(std::uint32_t command) {
  // The command also sets mAnyItemTransparent, which decides whether DrawScene runs its
  // transparent pass.
  SceneObjectMenus().TransparencyCommand(command, mAnyItemTransparent);
}

void Lumora::RebuildObjectMenus() { SceneObjectMenus().RebuildAll(); }
