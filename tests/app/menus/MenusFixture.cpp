/*
 * Drives the app with window messages, as menu choices and key presses do, and reads its menu and
 * item state back as text. Command and Key each build one message for the main window and pass it
 * to HandleMessage. KindPopup, EntryCommands and Checked all go through Menu, which throws when
 * there is no menu bar. Tests compare a snapshot taken before a step with one taken after it, to
 * show that the step changed nothing.
 */
#include "MenusFixture.h"

#include <sstream>
#include <stdexcept>

namespace velmora_test {

namespace {

// Walks the menu depth first and writes one line per item, keyed by its index path. An item at
// index 0 of the popup at index 2 gets the path "/2/0".
void Dump(const win::Menu& menu, const std::string& path, std::ostringstream& out) {
  for (int i = 0; i < menu.ItemCount(); ++i) {
    const win::Menu::Item& item = *menu.ItemAt(i);
    const std::string text(item.text.begin(), item.text.end());
    // The checked and grayed states are written back to back, with no separator between them.
    out << path << '/' << i << ' ' << text << '|' << item.command << '|' << item.checked << item.grayed << '\n';
    if (item.popup) Dump(*item.popup, path + "/" + std::to_string(i), out);
  }
}

}  // namespace

std::string Triangle(float x, float y, float size) {
  std::ostringstream out;
  // The corners are (x, y), (x+size, y) and (x+size, y+size), all at z 0. For example,
  // Triangle(20, 0, 10) gives "20,0,0,30,0,0,30,10,0".
  out << x << ',' << y << ",0," << x + size << ',' << y << ",0," << x + size << ',' << y + size << ",0";
  return out.str();
}

void ObjectMenus::Command(std::uint32_t command) {
  win::Message message;
  message.kind = win::WM_COMMAND;
  message.window = app->GetMainWindow();
  message.command = command;
  app->HandleMessage(message);
}

void ObjectMenus::Key(std::uint32_t virtualKey) {
  win::Message message;
  message.kind = win::WM_KEYDOWN;
  message.window = app->GetMainWindow();
  message.virtualKey = virtualKey;
  app->HandleMessage(message);
}

win::Menu& ObjectMenus::Menu() const {
  win::Menu* menu = app->GetMenu();
  if (menu == nullptr) throw std::logic_error("the main window has no menu bar");
  return *menu;
}

win::Menu* ObjectMenus::KindPopup(int group, int kind) const {
  // Goes to submenu 2 of the bar, then to the group, then to kind - 1, because kinds count from 1.
  // A missing level gives null instead of throwing.
  win::Menu* view = Menu().SubMenu(2);
  win::Menu* objects = view != nullptr ? view->SubMenu(group) : nullptr;
  return objects != nullptr ? objects->SubMenu(kind - 1) : nullptr;
}

std::vector<std::uint32_t> ObjectMenus::EntryCommands(int group, int kind) const {
  std::vector<std::uint32_t> commands;
  const win::Menu* popup = KindPopup(group, kind);
  if (popup == nullptr) return commands;
  // Starts at 2 to skip the All and None entries at the head of the popup. A missing popup gives
  // an empty list.
  for (int i = 2; i < popup->ItemCount(); ++i) commands.push_back(popup->ItemAt(i)->command);
  return commands;
}

std::string ObjectMenus::MenuSnapshot() const {
  std::ostringstream out;
  Dump(Menu(), "", out);
  return out.str();
}

std::string ObjectMenus::ItemsSnapshot() const {
  std::ostringstream out;
  for (const auto& model : app->Models()) {
    for (const auto& object : model->objects) {
      for (const auto& item : object->mItems) {
        out << object->mKind << ' ' << item->name << ' ' << item->menuId << ' ' << item->visible
            << item->transparent << '\n';
      }
    }
  }
  for (const auto& [number, entry] : app->mMenuIdRegistry) {
    out << number << ' ' << entry.name << ' ' << entry.visible << entry.transparent << '\n';
  }
  out << app->mAnyItemTransparent;
  return out.str();
}

GeometryItem& ObjectMenus::Item(std::size_t model, std::uint32_t kind, std::size_t item) const {
  // at() throws out_of_range for a bad model index or item index. Only the first object of the
  // matching kind is searched.
  for (const auto& object : app->Models().at(model)->objects) {
    if (object->mKind == kind) return *object->mItems.at(item);
  }
  throw std::out_of_range("no object of the kind");
}

}  // namespace velmora_test
