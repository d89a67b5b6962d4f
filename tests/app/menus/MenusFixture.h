#pragma once
// The editor driven through its message handler, as the menu bar and the
// keyboard drive it, with views of the object menus.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/velmora/VelmoraFixture.h"

namespace velmora_test {

// Triangle of a project record: three file corners (x, y, z up).
std::string Triangle(float x, float y, float size);

class ObjectMenus : public VelmoraApp {
 protected:
  // WM_COMMAND with the number, WM_KEYDOWN with the key code.
  void Command(std::uint32_t command);
  void Key(std::uint32_t virtualKey);

  win::Menu& Menu() const;
  // The kind popup of "Visible Objects" (group 0) or "Transparent Objects" (group 1), kind 1 to 6.
  win::Menu* KindPopup(int group, int kind) const;
  // Commands of a kind popup's entries after "All" and "None".
  std::vector<std::uint32_t> EntryCommands(int group, int kind) const;
  bool Checked(std::uint32_t command) const { return Menu().IsChecked(command); }
  // Every item of the menu bar (text, number, check, gray state), depth first.
  std::string MenuSnapshot() const;
  // Visible and transparent flags and numbers of every item of every model.
  std::string ItemsSnapshot() const;
  GeometryItem& Item(std::size_t model, std::uint32_t kind, std::size_t item) const;
};

}  // namespace velmora_test
