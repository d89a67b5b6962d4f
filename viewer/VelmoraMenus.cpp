// The removal of an item's entries and number that only the editing tools need.
#include "viewer/SceneViewMenus.h"
#include "viewer/Velmora.h"

void Velmora::RemoveObjectMenuItems(std::uint32_t menuId) { SceneObjectMenus().RemoveItemEntries(menuId); }

void Velmora::UnregisterMenuId(std::uint32_t menuId) { mMenuIdRegistry.erase(menuId); }
