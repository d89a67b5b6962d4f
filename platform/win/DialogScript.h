#pragma once
// Test mode for dialogs: while a DialogScript exists, message boxes and dialogs
// are not shown; each is recorded and takes the next scripted answer when that
// fits it (boxes with only OK take none). A dialog without a fitting answer is
// cancelled and recorded as unanswered.
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/Dialogs.h"

namespace win {

struct DialogAnswer {
  enum class Kind { Ok, Cancel, Path, Colour };
  Kind kind = Kind::Ok;
  std::string path;
  int filterIndex = 0;  // 0: the filter the dialog opened with
  std::uint32_t colour = 0;

  static DialogAnswer Ok() { return {}; }
  static DialogAnswer Cancel() { return DialogAnswer{Kind::Cancel, {}, 0, 0}; }
  static DialogAnswer Path(std::string path, int filterIndex = 0) {
    return DialogAnswer{Kind::Path, std::move(path), filterIndex, 0};
  }
  static DialogAnswer Colour(std::uint32_t colour) { return DialogAnswer{Kind::Colour, {}, 0, colour}; }
};

enum class DialogKind { MessageBox, OpenFile, SaveFile, Colour, About, Progress };

struct ShownDialog {
  DialogKind kind = DialogKind::MessageBox;
  bool hasOwner = false;
  std::wstring text;                    // message box text
  std::optional<std::wstring> caption;  // message box caption, About or progress title
  MessageBoxButtons buttons = MessageBoxButtons::Ok;
  MessageBoxIcon icon = MessageBoxIcon::None;
  std::vector<FileFilter> filters;
  int filterIndex = 0;
  unsigned flags = 0;
  std::uint32_t initialColour = 0;
  bool fullOpen = false;
  std::vector<std::wstring> texts;  // About
  bool answered = true;             // false: no fitting answer waited, so it was cancelled
};

class DialogScript {
 public:
  DialogScript();  // becomes the active script
  DialogScript(const DialogScript&) = delete;
  DialogScript& operator=(const DialogScript&) = delete;
  ~DialogScript();

  void Push(DialogAnswer answer) { mAnswers.push_back(std::move(answer)); }
  std::size_t PendingAnswers() const { return mAnswers.size(); }
  const std::vector<ShownDialog>& Shown() const { return mShown; }
  void ClearShown() { mShown.clear(); }

  // Used by the dialogs: the next answer when it is of a fitting kind (else it stays queued).
  std::optional<DialogAnswer> Take(std::initializer_list<DialogAnswer::Kind> fitting);
  void Record(ShownDialog shown) { mShown.push_back(std::move(shown)); }

 private:
  std::deque<DialogAnswer> mAnswers;
  std::vector<ShownDialog> mShown;
  DialogScript* mPrevious = nullptr;
};

// The script in force, or null.
DialogScript* ActiveDialogScript();

}  // namespace win
