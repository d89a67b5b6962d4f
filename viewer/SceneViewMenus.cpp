/*
 * Keeps three records of each geometry item in step: its flags in the models, its MenuEntry in the
 * registry keyed by menu number, and its two popup entries under the View menu, one at the item
 * number and one at that number plus TransparencyOffset. Numbers are handed out per kind between
 * FirstItemNumber and LastItemNumber, skipping registered ones. Command handlers flip item flags,
 * copy them into registry and checks, then recompute the kind's All/None pair.
 */
#include "viewer/SceneViewMenus.h"

#include <array>
#include <new>
#include <optional>
#include <string>

#include "viewer/ObjectMenuNumbers.h"

namespace sceneview {
namespace {

using namespace objectmenu;
using ModelList = ObjectMenus::ModelList;

// Menu bar position of "View"; inside it "Visible Objects" and "Transparent Objects".
constexpr int ViewMenuPosition = 2;
constexpr int VisibleGroup = 0;
constexpr int TransparentGroup = 1;

// The kind popup of a group, or null when the menu bar has none there.
win::Menu* KindPopup(win::Menu* menuBar, int group, std::uint64_t kind) {
  if (menuBar == nullptr || !IsKind(kind)) return nullptr;
  win::Menu* view = menuBar->SubMenu(ViewMenuPosition);
  win::Menu* objects = view != nullptr ? view->SubMenu(group) : nullptr;
  // Kinds are numbered from 1 and popups from 0: kind 1 is popup 0.
  return objects != nullptr ? objects->SubMenu(static_cast<int>(kind) - 1) : nullptr;
}

// Item names are 8-bit text; each byte is one Latin-1 character.
std::wstring MenuText(const std::string& name) {
  std::wstring text;
  text.reserve(name.size());
  // Going through unsigned char keeps byte 0xE9 at 233 instead of a negative wchar_t.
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

std::vector<std::uint32_t> ObjectMenus::AssignMenuIds() {
  std::array<std::uint32_t, KindCount> counters{};
  // Each kind counts from its own first number; counters are indexed by kind minus 1.
  for (std::uint32_t kind = 1; kind <= KindCount; ++kind) counters[kind - 1] = FirstItemNumber(kind);
  std::vector<std::uint32_t> assigned;
  std::vector<GeometryItem*> numbered;
  try {
    for (const auto& model : mModels) {
      for (const auto& object : model->objects) {
        const std::uint32_t kind = object->mKind;
        // Objects of no known kind are skipped and their items keep number 0.
        if (!IsKind(kind)) continue;
        std::uint32_t& counter = counters[kind - 1];
        for (const auto& item : object->mItems) {
          // Numbered items keep their numbers, so repeated calls only number new items.
          if (item->menuId != 0) continue;
          while (counter <= LastItemNumber(kind) && mRegistry.contains(counter)) ++counter;
          // A kind whose numbers are all taken gives its further items no menu entries.
          if (counter > LastItemNumber(kind)) break;
          // Pushed before registering so the catch below can undo a half-finished step.
          assigned.push_back(counter);
          numbered.push_back(item.get());
          // The counter is not advanced here; the next item's while loop skips this number because
          // the registry now holds it.
          mRegistry.emplace(counter, MenuEntry{item->name, item->visible, item->transparent});
          item->menuId = counter;
        }
      }
    }
  } catch (const std::bad_alloc&) {
    // All or nothing: the numbers handed out so far are taken back.
    for (std::size_t k = 0; k < assigned.size(); ++k) {
      mRegistry.erase(assigned[k]);
      // numbered may be one shorter than assigned when its push_back threw, hence the bound check.
      if (k < numbered.size()) numbered[k]->menuId = 0;
    }
    throw;
  }
  return assigned;
}

void ObjectMenus::AppendItemEntries(std::uint32_t menuId) const {
  const auto registered = mRegistry.find(menuId);
  // Only registered numbers get entries; the text and checks come from the registry, not from the
  // item.
  if (registered == mRegistry.end()) return;
  const MenuEntry& entry = registered->second;
  const std::uint64_t kind = KindOfItemNumber(menuId);
  const std::wstring text = MenuText(entry.name);
  if (win::Menu* popup = KindPopup(mMenuBar, VisibleGroup, kind)) popup->AppendString(menuId, text);
  if (win::Menu* popup = KindPopup(mMenuBar, TransparentGroup, kind)) {
    popup->AppendString(menuId + TransparencyOffset, text);
  }
  Check(menuId, entry.visible);
  Check(menuId + TransparencyOffset, entry.transparent);
}

void ObjectMenus::RemoveItemEntries(std::uint32_t menuId) const {
  const std::uint64_t kind = KindOfItemNumber(menuId);
  if (win::Menu* popup = KindPopup(mMenuBar, VisibleGroup, kind)) popup->DeleteByCommand(menuId);
  if (win::Menu* popup = KindPopup(mMenuBar, TransparentGroup, kind)) {
    popup->DeleteByCommand(menuId + TransparencyOffset);
  }
}

void ObjectMenus::SyncAllNoneChecks(std::uint32_t menuId) const {
  const std::uint64_t kind = KindOfItemNumber(menuId);
  if (!IsKind(kind)) return;
  // Each item adds to one of visible/hidden and one of transparent/opaque, so both pairs sum to
  // the kind's item count.
  int visible = 0, hidden = 0, transparent = 0, opaque = 0;
  ForEachItemOfKind(mModels, kind, [&](const GeometryItem& item) {
    ++(item.visible ? visible : hidden);
    ++(item.transparent ? transparent : opaque);
  });
  // Only set: All. Only clear: None. Both: neither. No item: as they are.
  const auto sync = [this](std::uint32_t all, int set, int clear) {
    if (set == 0 && clear == 0) return;
    Check(all, clear == 0);
    Check(all + 1, set == 0);
  };
  const auto k = static_cast<std::uint32_t>(kind);
  // Three visible items and none hidden check All and clear None; two visible and one hidden clear
  // both.
  sync(AllCommand(VisibleAllBase, k), visible, hidden);
  sync(AllCommand(TransparentAllBase, k), transparent, opaque);
}

void ObjectMenus::VisibilityCommand(std::uint32_t command) const {
  if (mModels.empty()) return;
  // All and None: their own checks are the dispatcher's.
  if (const std::optional<FixedCommand> fixed = FixedCommandOf(command, VisibleAllBase)) {
    // Items already at the target value are left alone, so their checks are not rewritten.
    ForEachItemOfKind(mModels, fixed->kind, [&](GeometryItem& item) {
      if (item.visible == fixed->all) return;
      item.visible = fixed->all;
      if (const auto entry = mRegistry.find(item.menuId); entry != mRegistry.end()) {
        entry->second.visible = item.visible;
      }
      // An item with number 0 has no popup entry to check.
      if (item.menuId != 0) Check(item.menuId, item.visible);
    });
    return;
  }

  const std::uint64_t kind = KindOfItemNumber(command);
  bool value = false;
  for (const auto& model : mModels) {
    for (const auto& object : model->objects) {
      if (object->mKind != kind) continue;
      // Every object of the kind is searched, and value ends as the state of the last item
      // toggled.
      GeometryItem* item = object->FindItemByMenuId(command);
      if (item == nullptr) continue;
      item->visible = !item->visible;
      value = item->visible;
      if (const auto entry = mRegistry.find(command); entry != mRegistry.end()) entry->second.visible = value;
      Check(command, value);
    }
  }
  // A command whose number maps to no kind updates no All/None pair.
  if (!IsKind(kind)) return;
  const std::uint32_t all = AllCommand(VisibleAllBase, static_cast<std::uint32_t>(kind));
  // mixed is true when some item of the kind differs from the new value: hiding one of three
  // visible items makes it true, clearing both All and None.
  const bool mixed =
      AnyItemOfKindDiffers(mModels, kind, value, [](const GeometryItem& item) { return item.visible; });
  Check(all, !mixed && value);
  Check(all + 1, !mixed && !value);
}

void ObjectMenus::TransparencyCommand(std::uint32_t command, bool& anyItemTransparent) const {
  if (const std::optional<FixedCommand> fixed = FixedCommandOf(command, TransparentAllBase)) {
    // All sets the flag as soon as any model has objects; the scan at the end clears it again if
    // no item turned transparent.
    if (fixed->all) {
      for (const auto& model : mModels) {
        if (!model->objects.empty()) anyItemTransparent = true;
      }
    }
    ForEachItemOfKind(mModels, fixed->kind, [&](GeometryItem& item) {
      if (item.transparent == fixed->all) return;
      item.transparent = fixed->all;
      if (const auto entry = mRegistry.find(item.menuId); entry != mRegistry.end()) {
        entry->second.transparent = item.transparent;
      }
      if (item.menuId != 0) Check(item.menuId + TransparencyOffset, item.transparent);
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
          if (const auto entry = mRegistry.find(menuId); entry != mRegistry.end()) entry->second.transparent = value;
          if (value) anyItemTransparent = true;
          Check(command, value);
        }
      }
      const std::uint32_t all = AllCommand(TransparentAllBase, static_cast<std::uint32_t>(kind));
      const bool mixed =
          AnyItemOfKindDiffers(mModels, kind, value, [](const GeometryItem& item) { return item.transparent; });
      // Mixed means the kind holds both states, so some item is transparent.
      if (mixed) anyItemTransparent = true;
      Check(all, !mixed && value);
      Check(all + 1, !mixed && !value);
    }
  }

  // A false flag is never set here; a true one survives only if some item is still transparent,
  // and the scan stops at the first.
  if (!anyItemTransparent) return;
  for (const auto& model : mModels) {
    for (const auto& object : model->objects) {
      for (const auto& item : object->mItems) {
        if (item->transparent) return;
      }
    }
  }
  anyItemTransparent = false;
}

void ObjectMenus::RebuildAll() const {
  for (const auto& model : mModels) {
    for (const auto& object : model->objects) {
      for (const auto& item : object->mItems) {
        // Appends each item's entries, then re-syncs its kind, so a kind of n items is synced n
        // times, each from the same model flags.
        AppendItemEntries(item->menuId);
        SyncAllNoneChecks(item->menuId);
      }
    }
  }
}

}  // namespace sceneview
