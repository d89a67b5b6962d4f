/*
 * Builds the About box from one of two language tables, shows it modally over the main window, and
 * runs the dialog procedure before and after. The button that closed the box is passed to the
 * procedure as a WM_COMMAND. Language 1 picks the Spanish table, any other language the English
 * one.
 */
#include "legacy/AboutBox.h"

#include "platform/win/Dialogs.h"
#include "platform/win/Window.h"

namespace pentaro {

AboutDialogResource LoadAboutDialog(int resource) {
  switch (resource) {
    case AboutDialogSpanish:
      return {L"Acerca de", 203, 75, {L"Pentaro Version 1.0", L"Visor de proyectos mineros Torvek"}};
    case AboutDialogEnglish:
      return {L"About", 204, 75, {L"Pentaro Version 1.0", L"Viewer of Torvek mining projects"}};
    default: return {};
  }
}

// Any other message, or a command other than OK or Cancel, gives the default outcome: not handled,
// not ended, result 0.
DialogOutcome AboutDialogProc(std::uint32_t message, std::uint32_t command) {
  if (message == WM_INITDIALOG) return {true, false, 0};
  if (message == win::WM_COMMAND && (command == win::IDOK || command == win::IDCANCEL)) {
    return {true, true, static_cast<int>(command)};
  }
  return {};
}

HResult ShowAboutBox(Pentaro& program) {
  const AboutDialogResource resource =
      LoadAboutDialog(program.state.language == 1 ? AboutDialogSpanish : AboutDialogEnglish);
  win::AboutDialogDesc desc;
  desc.title = resource.title;
  desc.widthUnits = resource.widthUnits;
  desc.heightUnits = resource.heightUnits;
  desc.iconFile = program.iconFile;
  desc.texts = resource.texts;
  desc.okText = L"OK";
  AboutDialogProc(WM_INITDIALOG, 0);
  const int button = win::ShowAboutDialog(program.window.get(), desc);
  // The outcome is discarded, and ShowAboutBox returns 0 whichever button closed the box.
  AboutDialogProc(win::WM_COMMAND, static_cast<std::uint32_t>(button));
  return 0;
}

}  // namespace pentaro
