#pragma once
// Test mode of the real programs under an X server, switched on by environment
// variables (the in-process tests use DialogScript instead):
//   WIN_UI_LAYOUT=<file>      the places of what can be clicked (screen
//                             coordinates) are written to the file whenever
//                             they change; lines "tag name x y w h ...":
//                               client area x y w h
//                               bar <text> x y w h
//                               item <text> x y w h checked|unchecked|plain enabled|gray <menu title>
//                               dialog <title> x y w h
//                               button <text> x y w h
//                               focus client|frame|menu|other|none   (where the keys go)
//                             blanks in texts become '_', '&' marks are left out.
//   WIN_DIALOG_ANSWERS=<file> a file of answers, one a line ("ok", "cancel",
//                             "path <path>", "colour <0xBBGGRR>"): a dialog takes the
//                             first line when it fits it and then is not shown; with
//                             no fitting line the real dialog is shown.
#include <initializer_list>
#include <optional>
#include <string>

#include "platform/win/DialogScript.h"

class QObject;

namespace win {

// Starts writing the layout when WIN_UI_LAYOUT is set; parent owns the timer.
void StartLayoutProbe(QObject* parent);

// The layout as written to the file (tests).
std::string CurrentUiLayout();

// The first answer of the WIN_DIALOG_ANSWERS file when it is of a fitting kind; it is
// then removed from the file.
std::optional<DialogAnswer> TakeAnswerFromFile(std::initializer_list<DialogAnswer::Kind> fitting);

// One line of the answers file read as an answer; none for an unknown line.
std::optional<DialogAnswer> ParseDialogAnswer(const std::string& line);

}  // namespace win
