#pragma once
// Menus: a tree of string items with command numbers, separators and popups.
// A menu bar attached to a window is mirrored by the window's Qt menu bar;
// choosing an item there sends WM_COMMAND with the item's number.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace win {

enum class MenuItemKind { Command, Separator, Popup };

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

  int ItemCount() const { return static_cast<int>(items_.size()); }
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

  // Called after any change in this menu or its popups (set on the root by the window showing it).
  void SetChangeObserver(std::function<void()> observer) { observer_ = std::move(observer); }

 private:
  Item* Find(std::uint32_t command);
  void Changed();

  std::vector<Item> items_;
  Menu* parent_ = nullptr;
  std::function<void()> observer_;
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
