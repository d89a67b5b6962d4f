#pragma once
// Per-item menu command numbers: the visibility number of every named item with
// its name and flags as last known. It outlives the menu bar, so the item entries
// can be appended again after the menu bar is reloaded.
#include <cstdint>
#include <map>
#include <string>

struct MenuEntry {
  std::string name;
  bool visible = true;
  bool transparent = false;
};

// Key: the item's visibility command number; its transparency number is 10000 higher.
using MenuIdRegistry = std::map<std::uint64_t, MenuEntry>;
