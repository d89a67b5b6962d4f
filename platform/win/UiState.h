#pragma once
// State the window layer keeps per program, as the window system keeps it per
// thread: posted messages, mouse capture, key states, the last cursor position.
#include <array>
#include <cstdint>
#include <deque>
#include <set>
#include <string>

#include "platform/win/Messages.h"

namespace win::detail {

struct UiState {
  std::deque<Message> posted;
  std::uint64_t dispatchedCount = 0;  // messages handed to handlers so far
  int dispatchDepth = 0;              // > 0 while a handler runs
  Window* capture = nullptr;
  Window* lastMouseWindow = nullptr;
  std::array<bool, 256> keyDown{};
  bool haveCursorPos = false;
  int cursorX = 0, cursorY = 0;  // screen coordinates of the last mouse event
  std::set<std::wstring> registeredClasses;
};

UiState& State();

// Hands a message to its window's handler; the result of the handler.
MessageResult Dispatch(const Message& message);

// Called by a window that goes away.
void ForgetWindow(Window* window);

}  // namespace win::detail
