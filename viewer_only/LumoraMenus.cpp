// The object menus of the viewer: every item reached through the copied lists
// of models, objects and items, and its flags set through the item pointers.
#include <array>
#include <string>

#include "viewer/ObjectMenuNumbers.h"
#include "viewer_only/Lumora.h"

namespace {

using namespace objectmenu;

constexpr int ViewMenuPosition = 2;

std::wstring MenuText(const std::string& name) {
  std::wstring text;
  for (const char c : name) text += static_cast<wchar_t>(static_cast<unsigned char>(c));
  return text;
}

}  // namespace

std::vector<GeometryItem*> Lumora::ItemsOfKind(std::uint64_t kind) const {
  std::vector<GeometryItem*> items;
  for (const auto& model : mModels) {
    for (const ZuGeometryObject* object : model->Objects()) {
      if (object->Kind() != kind) continue;
      for (GeometryItem* item : object->Items()) items.push_back(item);
    }
  }
  return items;
}

std::vector<std::uint32_t> Lumora::AssignMenuIds() {
  std::array<std::uint32_t, KindCount> counters{};
  for (std::uint32_t k = 1; k <= KindCount; ++k) counters[k - 1] = FirstItemNumber(k);
  std::vector<std::uint32_t> assigned;
  for (const auto& model : mModels) {
    for (const ZuGeometryObject* object : model->Objects()) {
      if (!IsKind(object->Kind())) continue;
      std::uint32_t& counter = counters[object->Kind() - 1];
      for (GeometryItem* item : object->Items()) {
        if (item->MenuId() != 0) continue;
        while (mMenuIdRegistry.contains(counter)) ++counter;
        mMenuIdRegistry[counter] = MenuEntry{item->Name(), item->IsVisible(), item->IsTransparent()};
        item->SetMenuId(counter);
        assigned.push_back(counter);
      }
    }
  }
  return assigned;
}

void Lumora::AppendObjectMenuItems(std::uint32_t menuId) {
  const auto entry = mMenuIdRegistry.find(menuId);
  if (entry == mMenuIdRegistry.end() || mMenu == nullptr) return;
  const std::uint64_t kind = KindOfItemNumber(menuId);
  if (!IsKind(kind)) return;
  win::Menu* view = mMenu->SubMenu(ViewMenuPosition);
  if (view == nullptr) return;
  const std::wstring text = MenuText(entry->second.name);
  const int position = static_cast<int>(kind) - 1;
  if (win::Menu* objects = view->SubMenu(0); objects != nullptr) {
    if (win::Menu* popup = objects->SubMenu(position)) popup->AppendString(menuId, text);
  }
  if (win::Menu* objects = view->SubMenu(1); objects != nullptr) {
    if (win::Menu* popup = objects->SubMenu(position)) popup->AppendString(menuId + TransparencyOffset, text);
  }
  CheckMenuCommand(menuId, entry->second.visible);
  CheckMenuCommand(menuId + TransparencyOffset, entry->second.transparent);
}

void Lumora::SyncAllNoneChecks(std::uint32_t menuId) {
  const std::uint64_t kind = KindOfItemNumber(menuId);
  if (!IsKind(kind)) return;
  int shown = 0, hidden = 0, transparent = 0, opaque = 0;
  for (const GeometryItem* item : ItemsOfKind(kind)) {
    ++(item->IsVisible() ? shown : hidden);
    ++(item->IsTransparent() ? transparent : opaque);
  }
  const auto sync = [this](std::uint32_t all, int set, int clear) {
    if (set == 0 && clear == 0) return;
    CheckMenuCommand(all, set > 0 && clear == 0);
    CheckMenuCommand(all + 1, set == 0);
  };
  const auto k = static_cast<std::uint32_t>(kind);
  sync(AllCommand(VisibleAllBase, k), shown, hidden);
  sync(AllCommand(TransparentAllBase, k), transparent, opaque);
}

void Lumora::SyncPairAfterToggle(std::uint32_t base, std::uint32_t kind, bool transparent, bool newValue) {
  const std::uint32_t all = AllCommand(base, kind);
  bool differs = false;
  for (const GeometryItem* item : ItemsOfKind(kind)) {
    differs |= (transparent ? item->IsTransparent() : item->IsVisible()) != newValue;
  }
  if (differs) {
    CheckMenuCommand(all, false);
    CheckMenuCommand(all + 1, false);
    if (transparent) mAnyItemTransparent = true;
    return;
  }
  CheckMenuCommand(all, newValue);
  CheckMenuCommand(all + 1, !newValue);
}

void Lumora::VisibilityCommand(std::uint32_t command) {
  if (mModels.empty()) return;
  if (const auto fixed = FixedCommandOf(command, VisibleAllBase)) {
    for (GeometryItem* item : ItemsOfKind(fixed->kind)) {
      if (item->IsVisible() == fixed->all) continue;
      item->visible = fixed->all;
      if (const auto entry = mMenuIdRegistry.find(item->MenuId()); entry != mMenuIdRegistry.end()) {
        entry->second.visible = fixed->all;
      }
      CheckMenuCommand(item->MenuId(), fixed->all);
    }
    return;
  }
  const std::uint64_t kind = KindOfItemNumber(command);
  bool newValue = false;
  for (const auto& model : mModels) {
    for (const ZuGeometryObject* object : model->Objects()) {
      if (object->Kind() != kind) continue;
      GeometryItem* item = object->FindItemByMenuId(command);
      if (item == nullptr) continue;
      item->visible = !item->IsVisible();
      newValue = item->IsVisible();
      if (const auto entry = mMenuIdRegistry.find(command); entry != mMenuIdRegistry.end()) {
        entry->second.visible = newValue;
      }
      CheckMenuCommand(command, newValue);
    }
  }
  if (IsKind(kind)) SyncPairAfterToggle(VisibleAllBase, static_cast<std::uint32_t>(kind), false, newValue);
}

void Lumora::TransparencyCommand(std::uint32_t command) {
  if (const auto fixed = FixedCommandOf(command, TransparentAllBase)) {
    if (fixed->all) {
      for (const auto& model : mModels) {
        if (!model->Objects().empty()) mAnyItemTransparent = true;
      }
    }
    for (GeometryItem* item : ItemsOfKind(fixed->kind)) {
      if (item->IsTransparent() == fixed->all) continue;
      item->transparent = fixed->all;
      if (const auto entry = mMenuIdRegistry.find(item->MenuId()); entry != mMenuIdRegistry.end()) {
        entry->second.transparent = fixed->all;
      }
      CheckMenuCommand(item->MenuId() + TransparencyOffset, fixed->all);
    }
  } else {
    const std::uint64_t kind = KindOfTransparencyNumber(command);
    const std::uint32_t menuId = command - TransparencyOffset;
    bool newValue = false;
    for (const auto& model : mModels) {
      for (const ZuGeometryObject* object : model->Objects()) {
        if (object->Kind() != kind) continue;
        GeometryItem* item = object->FindItemByMenuId(menuId);
        if (item == nullptr) continue;
        item->transparent = !item->IsTransparent();
        newValue = item->IsTransparent();
        if (const auto entry = mMenuIdRegistry.find(menuId); entry != mMenuIdRegistry.end()) {
          entry->second.transparent = newValue;
        }
        if (newValue) mAnyItemTransparent = true;
        CheckMenuCommand(command, newValue);
      }
    }
    if (IsKind(kind)) SyncPairAfterToggle(TransparentAllBase, static_cast<std::uint32_t>(kind), true, newValue);
  }
  if (!mAnyItemTransparent) return;
  for (const auto& model : mModels) {
    for (const ZuGeometryObject* object : model->Objects()) {
      for (const GeometryItem* item : object->Items()) {
        if (item->IsTransparent()) return;
      }
    }
  }
  mAnyItemTransparent = false;
}

void Lumora::RebuildObjectMenus() {
  for (const auto& model : mModels) {
    for (const ZuGeometryObject* object : model->Objects()) {
      for (const GeometryItem* item : object->Items()) {
        AppendObjectMenuItems(item->MenuId());
        SyncAllNoneChecks(item->MenuId());
      }
    }
  }
}
