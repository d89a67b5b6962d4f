#pragma once
// Menus: a tree of string items with command numbers, separators and popups.
// A menu bar attached to a window is mirrored by the window's Qt menu bar, change
// by change; choosing an item there sends WM_COMMAND with the item's number.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace win {

enum class MenuItemKind { Command, Separator, Popup };

class Menu;

// One change of a menu tree: the item at a position of `menu` (the root or one of its popups)
// was inserted, removed (a popup with its items) or changed its text, check or gray state.
struct MenuChange {
  enum class Kind { Inserted, Removed, Updated };
  Kind kind = Kind::Updated;
  const Menu* menu = nullptr;
  int position = 0;
};

class Menu {
 public:
  struct Item {
    MenuItemKind kind = MenuItemKind::Command;
    std::wstring text;
    std::uint32_t command = 0;  // 0 for separators and popups
    bool checked = false;
    bool grayed = false;
    std::unique_ptr<Menu> popup;  // for popups
  };

  Menu() = default;
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;
  ~Menu();

  void AppendString(std::uint32_t command, std::wstring_view text, bool checked = false);
  void AppendSeparator();
  // Appends a popup and returns it; the menu keeps it.
  Menu* AppendPopup(std::wstring_view text, std::unique_ptr<Menu> popup = nullptr);

  int ItemCount() const { return static_cast<int>(mItems.size()); }
  // Null when the position is out of range.
  const Item* ItemAt(int position) const;
  // The popup at a position, or null when there is none.
  Menu* SubMenu(int position) const;

  // Deletes the first item with the number, here or in a popup; a popup goes with its items.
  bool DeleteByCommand(std::uint32_t command);
  bool DeleteByPosition(int position);

  // By command number, on the first item with it here or in any popup (depth first).
  // Both return the previous state (1 checked / grayed, 0 not), or -1 when no item has the number.
  int Check(std::uint32_t command, bool checked);
  int Enable(std::uint32_t command, bool enabled);  // disabled items are grayed
  const Item* FindCommand(std::uint32_t command) const;
  bool IsChecked(std::uint32_t command) const;
  bool IsGrayed(std::uint32_t command) const;

  // Called after each change in this menu or its popups (set on the root by the window showing it).
  using ChangeObserver = std::function<void(const MenuChange&)>;
  void SetChangeObserver(ChangeObserver observer) { mObserver = std::move(observer); }

 private:
  struct Place {
    Menu* menu = nullptr;
    int position = -1;
    Item* Get() const { return menu ? &menu->mItems[static_cast<std::size_t>(position)] : nullptr; }
  };
  Place Find(std::uint32_t command);
  void Changed(MenuChange::Kind kind, int position) const;

  std::vector<Item> mItems;
  Menu* mParent = nullptr;
  ChangeObserver mObserver;
};

// A menu resource: the items of a menu bar as data, nested through popups.
struct MenuResourceItem {
  MenuItemKind kind = MenuItemKind::Command;
  std::wstring text;
  std::uint32_t command = 0;
  bool checked = false;
  bool grayed = false;
  std::vector<MenuResourceItem> items;  // of a popup
};
using MenuResource = std::vector<MenuResourceItem>;

MenuResourceItem MenuCommand(std::wstring text, std::uint32_t command, bool checked = false);
MenuResourceItem MenuSeparator();
MenuResourceItem MenuPopup(std::wstring text, std::vector<MenuResourceItem> items);

std::unique_ptr<Menu> LoadMenu(const MenuResource& resource);

}  // namespace win
