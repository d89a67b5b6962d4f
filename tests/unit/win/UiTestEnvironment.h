#pragma once
// Shared by the window-layer tests: the offscreen session and a window whose
// handler records every message.
#include <functional>
#include <memory>
#include <vector>

#include "platform/win/Window.h"

namespace win::test {

struct RecordingWindow {
  std::vector<Message> messages;
  std::unique_ptr<Window> window;
  // Result of the handler for messages it does not leave to the default handling.
  bool useDefaultHandling = true;
  // Runs inside the handler after the message is recorded (a program's own handling).
  std::function<void(const Message&)> onMessage;

  explicit RecordingWindow(std::unique_ptr<Menu> menu = nullptr, int width = 400, int height = 300);
  std::vector<Message> Take(MessageKind kind) const;
  std::vector<MessageKind> Kinds() const;
};

}  // namespace win::test
