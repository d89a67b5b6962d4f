/*
 * Scripts nest like a stack. Each new DialogScript becomes the active one and remembers the one
 * before it, which becomes active again when the newer one is destroyed.
 */
#include "platform/win/DialogScript.h"

namespace win {

namespace {
DialogScript* activeScript = nullptr;
}

DialogScript::DialogScript() : mPrevious(activeScript) { activeScript = this; }

DialogScript::~DialogScript() {
  // Only a script that is still active gives the place back; destroying scripts out of order
  // leaves the active one as it is.
  if (activeScript == this) activeScript = mPrevious;
}

std::optional<DialogAnswer> DialogScript::Take(std::initializer_list<DialogAnswer::Kind> fitting) {
  if (mAnswers.empty()) return std::nullopt;
  bool fits = false;
  // Only the front answer is checked, so an answer that does not fit stays in front and blocks
  // every later answer.
  for (DialogAnswer::Kind kind : fitting) fits = fits || mAnswers.front().kind == kind;
  if (!fits) return std::nullopt;
  DialogAnswer answer = std::move(mAnswers.front());
  mAnswers.pop_front();
  return answer;
}

DialogScript* ActiveDialogScript() { return activeScript; }

}  // namespace win
