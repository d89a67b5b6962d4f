#pragma once
// Saving a model as a project file: the LIN, SUP and T3 records of its objects.
#include <memory>
#include <string>

#include "scene/Model.h"
#include "scene/ProgressWindow.h"

// What saving needs of the application: its progress window and its message box.
class SaveHost {
 public:
  virtual ~SaveHost() = default;
  // Shows a progress window with the caption and the range 0 to 10000; null
  // when it could not be created (the host has then told the user). Destroying
  // it closes the window.
  virtual std::unique_ptr<ProgressWindow> CreateProgressWindow(const std::wstring& caption) = 0;
  // A message box without owner and caption, with an OK button.
  virtual void ShowMessage(const std::wstring& text) = 0;
};

namespace projectfile {

inline constexpr wchar_t kSavingCaption[] = L"Saving model... Please wait.";
inline constexpr wchar_t kSaveFailedMessage[] = L"Couldn't save on that file.";
inline constexpr wchar_t kSaveOutOfMemoryMessage[] = L"Not enough memory to save that file.";

// Writes every object of the model, in list order, as one record each. The
// records go to a new file beside the target, which takes the target's place
// only when everything was written; on any failure the target is left as it
// was. Where the folder takes no new file, the target is written in place once
// the whole text is known to fit (files::ReplacingFile).
// False for an empty path, a target that is read-only or not a file, a file that
// cannot be created, written or put in place (each after the message
// kSaveFailedMessage), for a progress window that could not be created, and
// when memory runs out while writing (after kSaveOutOfMemoryMessage).
[[nodiscard]] bool SaveModel(const Model& model, const std::string& path, SaveHost& host);

}  // namespace projectfile
