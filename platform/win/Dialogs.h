#pragma once
// Message boxes and the common dialogs. While a DialogScript exists they are
// answered from it instead of being shown (tests).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/Messages.h"

namespace win {

enum class MessageBoxButtons { Ok, OkCancel };
enum class MessageBoxIcon { None, Warning };

// caption: none gives the system's default title ("Error"). Result IDOK or IDCANCEL.
int MessageBox(Window* owner, const std::wstring& text, const std::optional<std::wstring>& caption,
               MessageBoxButtons buttons = MessageBoxButtons::Ok, MessageBoxIcon icon = MessageBoxIcon::None);

// File-dialog flags.
inline constexpr unsigned OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr unsigned OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr unsigned OFN_FILEMUSTEXIST = 0x00001000;
inline constexpr unsigned OFN_CREATEPROMPT = 0x00002000;

struct FileFilter {
  std::wstring description;
  std::wstring pattern;  // "*.KVX"; several separated by ';'. Letters match either case.
};

struct FileDialogRequest {
  Window* owner = nullptr;
  std::vector<FileFilter> filters;
  int filterIndex = 1;  // 1-based
  unsigned flags = 0;
};

struct FileDialogResult {
  bool ok = false;
  std::string path;      // native (UTF-8) path
  int filterIndex = 0;   // the filter in use when the dialog closed
};

// The current directory is the same afterwards.
FileDialogResult GetOpenFileName(const FileDialogRequest& request);
FileDialogResult GetSaveFileName(const FileDialogRequest& request);

// Colours are 0x00BBGGRR. The custom colours are read and written back.
using CustomColours = std::array<std::uint32_t, 16>;
std::optional<std::uint32_t> ChooseColor(Window* owner, std::uint32_t initial, CustomColours& customColours,
                                         bool fullOpen = true);

// A modal dialog with the program icon, static texts and an OK button.
struct AboutDialogDesc {
  std::wstring title;
  int widthUnits = 0, heightUnits = 0;  // dialog units (a quarter / an eighth of the font's character cell)
  std::string iconFile;                  // empty: the standard application icon
  std::vector<std::wstring> texts;
  std::wstring okText = L"OK";
};
// IDOK, or IDCANCEL when closed otherwise.
int ShowAboutDialog(Window* owner, const AboutDialogDesc& desc);

}  // namespace win
