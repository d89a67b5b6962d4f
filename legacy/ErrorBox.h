#pragma once
// Reports the calling thread's last system error in a message box.
#include <functional>
#include <string>

namespace pentaro {

// Shows a message box without owner: text, caption; an OK button only.
using ShowMessageBox = std::function<void(const std::wstring& text, const std::wstring& caption)>;

// "<what> failed with error <code>: <the system's text for the code>"
std::wstring LastErrorText(const std::wstring& what, int errorCode);

// Takes errno, shows the text with the caption "Error" and, when asked, ends the
// process with the error number as exit code.
void ShowLastErrorBox(const std::wstring& what, bool exitProcess, const ShowMessageBox& show);

}  // namespace pentaro
