#pragma once
// The two menu bars of the main window: resource 101 (Spanish) and 102 (English).
#include <memory>

#include "platform/win/Menu.h"

inline constexpr int MenuResourceSpanish = 101;
inline constexpr int MenuResourceEnglish = 102;

// The resource with the number, or null when there is none.
const win::MenuResource* FindMenuResource(int resourceId);

// A new menu bar from the resource; null when there is none with the number.
std::unique_ptr<win::Menu> LoadMenuResource(int resourceId);
