/*
 * Formats a system error number with the C library's text for it and shows it through a
 * caller-given box function, optionally ending the process.
 */
#include "legacy/ErrorBox.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "legacy/Widen.h"

namespace pentaro {

std::wstring LastErrorText(const std::wstring& what, int errorCode) {
  const std::wstring systemText = WidenUtf8(std::strerror(errorCode));
  return what + L" failed with error " + std::to_wstring(errorCode) + L": " + systemText;
}

void ShowLastErrorBox(const std::wstring& what, bool exitProcess, const ShowMessageBox& show) {
  // errno is read before any string is built or the box shown, since those calls may change it.
  const int errorCode = errno;
  if (show) show(LastErrorText(what, errorCode), L"Error");
  if (exitProcess) std::exit(errorCode);
}

}  // namespace pentaro
