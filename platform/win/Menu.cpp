/*
 * A menu owns its popups through unique_ptr, and each popup points back to its parent. Every
 * change goes through Changed, which climbs to the root and calls the root's observer with the
 * menu and position that changed. Lookups by command number use Find, which searches depth first
 * and returns the menu and index holding the item. LoadMenu builds a tree from resource data by
 * recursing through popups.
 */
#include "platform/win/Menu.h"

namespace win {

Menu::~Menu() = default;

void Menu::AppendString(std::uint32_t command, std::wstring_view text, bool checked) {
  Item item;
  item.kind = MenuItemKind::Command;
  item.text = text;
  item.command = command;
  item.checked = checked;
  mItems.push_back(std::move(item));
  // The new item's position is the last index after the push.
  Changed(MenuChange::Kind::Inserted, ItemCount() - 1);
}

void Menu::AppendSeparator() {
  Item item;
  item.kind = MenuItemKind::Separator;
  mItems.push_back(std::move(item));
  Changed(MenuChange::Kind::Inserted, ItemCount() - 1);
}

Menu* Menu::AppendPopup(std::wstring_view text, std::unique_ptr<Menu> popup) {
  if (!popup) popup = std::make_unique<Menu>();
  // Only the root's observer is ever called, so a popup's own observer is cleared. mParent lets
  // Changed find the root.
  popup->mParent = this;
  popup->mObserver = nullptr;
  Item item;
  item.kind = MenuItemKind::Popup;
  item.text = text;
  item.popup = std::move(popup);
  // The popup Menu lives on the heap, so this pointer stays valid after the item moves into the
  // vector or the vector grows.
  Menu* result = item.popup.get();
  mItems.push_back(std::move(item));
  Changed(MenuChange::Kind::Inserted, ItemCount() - 1);
  return result;
}

const Menu::Item* Menu::ItemAt(int position) const {
  if (position < 0 || position >= ItemCount()) return nullptr;
  return &mItems[static_cast<std::size_t>(position)];
}

Menu* Menu::SubMenu(int position) const {
  const Item* item = ItemAt(position);
  return item ? item->popup.get() : nullptr;
}

// Depth first: a popup is searched completely before the items that follow it, and the first match
// wins. For a root holding popup P with command 5, followed by a command 5, the item in P is
// found.
Menu::Place Menu::Find(std::uint32_t command) {
  for (int i = 0; i < ItemCount(); ++i) {
    const Item& item = mItems[static_cast<std::size_t>(i)];
    if (item.kind == MenuItemKind::Popup) {
      if (const Place found = item.popup->Find(command); found.menu) return found;
    } else if (item.kind == MenuItemKind::Command && item.command == command) {
      return Place{this, i};
    }
  }
  return {};
}

const Menu::Item* Menu::FindCommand(std::uint32_t command) const {
  // Find changes nothing, so casting away const only lets this reuse it.
  return const_cast<Menu*>(this)->Find(command).Get();
}

bool Menu::DeleteByCommand(std::uint32_t command) {
  const Place place = Find(command);
  // The delete runs in the menu holding the item, so the change reports that menu and its
  // position.
  return place.menu && place.menu->DeleteByPosition(place.position);
}

bool Menu::DeleteByPosition(int position) {
  if (position < 0 || position >= ItemCount()) return false;
  // Erasing a popup item destroys its Menu and everything under it.
  mItems.erase(mItems.begin() + position);
  Changed(MenuChange::Kind::Removed, position);
  return true;
}

int Menu::Check(std::uint32_t command, bool checked) {
  const Place place = Find(command);
  Item* item = place.Get();
  if (!item) return -1;
  // The previous state is read before the change. A notice goes out only when the state actually
  // flips.
  const int previous = item->checked ? 1 : 0;
  if (item->checked != checked) {
    item->checked = checked;
    place.menu->Changed(MenuChange::Kind::Updated, place.position);
  }
  return previous;
}

int Menu::Enable(std::uint32_t command, bool enabled) {
  const Place place = Find(command);
  Item* item = place.Get();
  if (!item) return -1;
  const int previous = item->grayed ? 1 : 0;
  // grayed equal to enabled means the state must flip. For example, Enable(c, true) on a grayed
  // item clears grayed, notifies, and returns 1.
  if (item->grayed == enabled) {
    item->grayed = !enabled;
    place.menu->Changed(MenuChange::Kind::Updated, place.position);
  }
  return previous;
}

bool Menu::IsChecked(std::uint32_t command) const {
  const Item* item = FindCommand(command);
  return item && item->checked;
}

bool Menu::IsGrayed(std::uint32_t command) const {
  const Item* item = FindCommand(command);
  return item && item->grayed;
}

// The notice names this menu rather than the root, so the observer can tell which submenu changed.
void Menu::Changed(MenuChange::Kind kind, int position) const {
  const Menu* root = this;
  while (root->mParent) root = root->mParent;
  if (root->mObserver) root->mObserver(MenuChange{kind, this, position});
}

MenuResourceItem MenuCommand(std::wstring text, std::uint32_t command, bool checked) {
  MenuResourceItem item;
  item.kind = MenuItemKind::Command;
  item.text = std::move(text);
  item.command = command;
  item.checked = checked;
  return item;
}

MenuResourceItem MenuSeparator() {
  MenuResourceItem item;
  item.kind = MenuItemKind::Separator;
  return item;
}

MenuResourceItem MenuPopup(std::wstring text, std::vector<MenuResourceItem> items) {
  MenuResourceItem item;
  item.kind = MenuItemKind::Popup;
  item.text = std::move(text);
  item.items = std::move(items);
  return item;
}

namespace {

void Fill(Menu& menu, const std::vector<MenuResourceItem>& items) {
  for (const MenuResourceItem& item : items) {
    switch (item.kind) {
      case MenuItemKind::Command:
        menu.AppendString(item.command, item.text, item.checked);
        // AppendString takes no gray flag, so graying is applied afterwards through Enable, looked
        // up by command number.
        if (item.grayed) menu.Enable(item.command, false);
        break;
      case MenuItemKind::Separator:
        menu.AppendSeparator();
        break;
      case MenuItemKind::Popup:
        // AppendPopup with no popup supplied creates an empty menu, which the recursion then
        // fills.
        Fill(*menu.AppendPopup(item.text), item.items);
        break;
    }
  }
}

}  // namespace

// The returned tree has no observer yet.
std::unique_ptr<Menu> LoadMenu(const MenuResource& resource) {
  auto menu = std::make_unique<Menu>();
  Fill(*menu, resource);
  return menu;
}

}  // namespace win
