// The object menus: per-item numbers and entries in the "Visible Objects" and
// "Transparent Objects" kind popups, their checks, and the All, None and
// per-item commands.
#include <array>
#include <string>

#include "viewer/ObjectMenuNumbers.h"
#include "viewer/Velmora.h"

namespace {

using namespace objectmenu;

// Menu bar position of "View"; inside it "Visible Objects" and "Transparent Objects".
constexpr int ViewMenuPosition = 2;
constexpr int VisibleGroup = 0;
constexpr int TransparentGroup = 1;

using ModelList = std::vector<std::unique_ptr<Model>>;

// The kind popup of a group, or null when the menu bar has none there.
win::Menu* KindPopup(win::Menu* menuBar, int group, std::uint64_t kind) {
  if (menuBar == nullptr || !IsKind(kind)) return nullptr;
  win::Menu* view = menuBar->SubMenu(ViewMenuPosition);
  win::Menu* objects = view != nullptr ? view->SubMenu(group) : nullptr;
  return objects != nullptr ? objects->SubMenu(static_cast<int>(kind) - 1) : nullptr;
}

// Item names are 8-bit text; each byte is one Latin-1 character.
std::wstring MenuText(const std::string& name) {
  std::wstring text;
  text.reserve(name.size());
  for (const char c : name) text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
  return text;
}

template <class Visit>
void ForEachItemOfKind(const ModelList& models, std::uint64_t kind, Visit visit) {
  for (const auto& model : models) {
    for (const auto& object : model->objects) {
      if (object->mKind != kind) continue;
      for (const auto& item : object->mItems) visit(*item);
    }
  }
}

template <class Flag>
bool AnyItemOfKindDiffers(const ModelList& models, std::uint64_t kind, bool value, Flag flag) {
  bool differs = false;
  ForEachItemOfKind(models, kind, [&](const GeometryItem& item) { differs = differs || flag(item) != value; });
  return differs;
}

}  // namespace

std::vector<std::uint32_t> Velmora::AssignMenuIds() {
  std::array<std::uint32_t, KindCount> counters{};
  for (std::uint32_t kind = 1; kind <= KindCount; ++kind) counters[kind - 1] = FirstItemNumber(kind);
  std::vector<std::uint32_t> assigned;
  for (const auto& model : mModels) {
    for (const auto& object : model->objects) {
      const std::uint32_t kind = object->mKind;
      if (!IsKind(kind)) continue;
      std::uint32_t& counter = counters[kind - 1];
      for (const auto& item : object->mItems) {
        if (item->menuId != 0) continue;
        while (counter <= LastItemNumber(kind) && mMenuIdRegistry.contains(counter)) ++counter;
        // A kind whose numbers are all taken gives its further items no menu entries.
        if (counter > LastItemNumber(kind)) break;
        mMenuIdRegistry.emplace(counter, MenuEntry{item->name, item->visible, item->transparent});
        item->menuId = counter;
        assigned.push_back(counter);
      }
    }
  }
  return assigned;
}

void Velmora::AppendObjectMenuItems(std::uint32_t menuId) {
  const auto registered = mMenuIdRegistry.find(menuId);
  if (registered == mMenuIdRegistry.end()) return;
  const MenuEntry& entry = registered->second;
  const std::uint64_t kind = KindOfItemNumber(menuId);
  const std::wstring text = MenuText(entry.name);
  if (win::Menu* popup = KindPopup(mMenu, VisibleGroup, kind)) popup->AppendString(menuId, text);
  if (win::Menu* popup = KindPopup(mMenu, TransparentGroup, kind)) {
    popup->AppendString(menuId + TransparencyOffset, text);
  }
  CheckMenuCommand(menuId, entry.visible);
  CheckMenuCommand(menuId + TransparencyOffset, entry.transparent);
}

void Velmora::RemoveObjectMenuItems(std::uint32_t menuId) {
  const std::uint64_t kind = KindOfItemNumber(menuId);
  if (win::Menu* popup = KindPopup(mMenu, VisibleGroup, kind)) popup->DeleteByCommand(menuId);
  if (win::Menu* popup = KindPopup(mMenu, TransparentGroup, kind)) {
    popup->DeleteByCommand(menuId + TransparencyOffset);
  }
}

void Velmora::UnregisterMenuId(std::uint32_t menuId) { mMenuIdRegistry.erase(menuId); }

void Velmora::SyncAllNoneChecks(std::uint32_t menuId) {
  const std::uint64_t kind = KindOfItemNumber(menuId);
  if (!IsKind(kind)) return;
  int visible = 0, hidden = 0, transparent = 0, opaque = 0;
  ForEachItemOfKind(mModels, kind, [&](const GeometryItem& item) {
    ++(item.visible ? visible : hidden);
    ++(item.transparent ? transparent : opaque);
  });
  // Only set: All. Only clear: None. Both: neither. No item: as they are.
  const auto sync = [this](std::uint32_t all, int set, int clear) {
    if (set == 0 && clear == 0) return;
    CheckMenuCommand(all, clear == 0);
    CheckMenuCommand(all + 1, set == 0);
  };
  const auto k = static_cast<std::uint32_t>(kind);
  sync(AllCommand(VisibleAllBase, k), visible, hidden);
  sync(AllCommand(TransparentAllBase, k), transparent, opaque);
}

void Velmora::VisibilityCommand(std::uint32_t command) {
  if (mModels.empty()) return;
  // All and None: their own checks are the dispatcher's.
  if (const std::optional<FixedCommand> fixed = FixedCommandOf(command, VisibleAllBase)) {
    ForEachItemOfKind(mModels, fixed->kind, [&](GeometryItem& item) {
      if (item.visible == fixed->all) return;
      item.visible = fixed->all;
      if (const auto entry = mMenuIdRegistry.find(item.menuId); entry != mMenuIdRegistry.end()) {
        entry->second.visible = item.visible;
      }
      if (item.menuId != 0) CheckMenuCommand(item.menuId, item.visible);
    });
    return;
  }

  const std::uint64_t kind = KindOfItemNumber(command);
  bool value = false;
  for (const auto& model : mModels) {
    for (const auto& object : model->objects) {
      if (object->mKind != kind) continue;
      GeometryItem* item = object->FindItemByMenuId(command);
      if (item == nullptr) continue;
      item->visible = !item->visible;
      value = item->visible;
      if (const auto entry = mMenuIdRegistry.find(command); entry != mMenuIdRegistry.end()) {
        entry->second.visible = value;
      }
      CheckMenuCommand(command, value);
    }
  }
  if (!IsKind(kind)) return;
  const std::uint32_t all = AllCommand(VisibleAllBase, static_cast<std::uint32_t>(kind));
  const bool mixed =
      AnyItemOfKindDiffers(mModels, kind, value, [](const GeometryItem& item) { return item.visible; });
  CheckMenuCommand(all, !mixed && value);
  CheckMenuCommand(all + 1, !mixed && !value);
}

void Velmora::TransparencyCommand(std::uint32_t command) {
  if (const std::optional<FixedCommand> fixed = FixedCommandOf(command, TransparentAllBase)) {
    if (fixed->all) {
      for (const auto& model : mModels) {
        if (!model->objects.empty()) mAnyItemTransparent = true;
      }
    }
    ForEachItemOfKind(mModels, fixed->kind, [&](GeometryItem& item) {
      if (item.transparent == fixed->all) return;
      item.transparent = fixed->all;
      if (const auto entry = mMenuIdRegistry.find(item.menuId); entry != mMenuIdRegistry.end()) {
        entry->second.transparent = item.transparent;
      }
      if (item.menuId != 0) CheckMenuCommand(item.menuId + TransparencyOffset, item.transparent);
    });
  } else {
    const std::uint64_t kind = KindOfTransparencyNumber(command);
    bool value = false;
    if (IsKind(kind)) {
      const std::uint32_t menuId = command - TransparencyOffset;
      for (const auto& model : mModels) {
        for (const auto& object : model->objects) {
          if (object->mKind != kind) continue;
          GeometryItem* item = object->FindItemByMenuId(menuId);
          if (item == nullptr) continue;
          item->transparent = !item->transparent;
          value = item->transparent;
          if (const auto entry = mMenuIdRegistry.find(menuId); entry != mMenuIdRegistry.end()) {
            entry->second.transparent = value;
          }
          if (value) mAnyItemTransparent = true;
          CheckMenuCommand(command, value);
        }
      }
      const std::uint32_t all = AllCommand(TransparentAllBase, static_cast<std::uint32_t>(kind));
      const bool mixed =
          AnyItemOfKindDiffers(mModels, kind, value, [](const GeometryItem& item) { return item.transparent; });
      if (mixed) mAnyItemTransparent = true;
      CheckMenuCommand(all, !mixed && value);
      CheckMenuCommand(all + 1, !mixed && !value);
    }
  }

  if (!mAnyItemTransparent) return;
  for (const auto& model : mModels) {
    for (const auto& object : model->objects) {
      for (const auto& item : object->mItems) {
        if (item->transparent) return;
      }
    }
  }
  mAnyItemTransparent = false;
}

void Velmora::RebuildObjectMenus() {
  for (const auto& model : mModels) {
    for (const auto& object : model->objects) {
      for (const auto& item : object->mItems) {
        AppendObjectMenuItems(item->menuId);
        SyncAllNoneChecks(item->menuId);
      }
    }
  }
}
