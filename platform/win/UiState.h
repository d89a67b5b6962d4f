#pragma once
// State the window layer keeps per program, as the window system keeps it per
// thread: posted messages, mouse capture, key states, the last cursor position.
#include <QObject>
#include <QPointer>
#include <array>
#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "platform/win/Messages.h"

class QWidget;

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
  std::vector<QPointer<QObject>> retired;  // Qt objects out of use, deleted once no handler runs
  QPointer<QWidget> activationAskedFor;     // the window last asked to become active (Activation.h)
};

UiState& State();

// Hands a message to its window's handler; the result of the handler.
MessageResult Dispatch(const Message& message);

// Called by a window that goes away.
void ForgetWindow(Window* window);

// Takes a Qt object out of use now and deletes it once no handler runs (a handler may be
// running inside it, e.g. the menu command of one of its actions).
void Retire(QObject* object);
// Deletes what was retired, unless a handler runs.
void DeleteRetired();

}  // namespace win::detail
