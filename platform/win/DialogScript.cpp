#include "platform/win/DialogScript.h"

namespace win {

namespace {
DialogScript* activeScript = nullptr;
}

DialogScript::DialogScript() : previous_(activeScript) { activeScript = this; }

DialogScript::~DialogScript() {
  if (activeScript == this) activeScript = previous_;
}

std::optional<DialogAnswer> DialogScript::Take(std::initializer_list<DialogAnswer::Kind> fitting) {
  if (answers_.empty()) return std::nullopt;
  bool fits = false;
  for (DialogAnswer::Kind kind : fitting) fits = fits || answers_.front().kind == kind;
  if (!fits) return std::nullopt;
  DialogAnswer answer = std::move(answers_.front());
  answers_.pop_front();
  return answer;
}

DialogScript* ActiveDialogScript() { return activeScript; }

}  // namespace win
