#pragma once
// The screen the main window opens on.
#include "platform/win/Window.h"

namespace win {

// The primary screen's area that windows may take (without panels and docks);
// empty when there is no screen.
Size AvailableScreenSize();

}  // namespace win
