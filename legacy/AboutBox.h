#pragma once
// The About box: dialog 104 (Spanish) or 105 (English) with the program icon 107.
#include <cstdint>
#include <string>
#include <vector>

#include "legacy/Pentaro.h"

namespace pentaro {

// A dialog resource: title, size in dialog units and static texts.
struct AboutDialogResource {
  std::wstring title;
  int widthUnits = 0, heightUnits = 0;
  std::vector<std::wstring> texts;
};

inline constexpr int AboutDialogSpanish = 104;
inline constexpr int AboutDialogEnglish = 105;
inline constexpr int ProgramIcon = 107;

// Resource 104 or 105; any other number gives an empty resource.
AboutDialogResource LoadAboutDialog(int resource);

inline constexpr std::uint32_t WM_INITDIALOG = 0x0110;

struct DialogOutcome {
  bool handled = false;
  bool ended = false;
  int endResult = 0;
};
// Handles WM_INITDIALOG, and WM_COMMAND with IDOK or IDCANCEL, which end the dialog.
DialogOutcome AboutDialogProc(std::uint32_t message, std::uint32_t command);

// Modal, owned by the main window; 104 for language 1, else 105. Returns 0.
HResult ShowAboutBox(Pentaro& program);

}  // namespace pentaro
