#pragma once
// The editor's program entry: start-up in its fixed order, the message loop and
// the exit code.
#include <string>

// Needs the window session. Settings, main window, device, then the effect,
// input layouts, render states and fonts, then New with the command line; the
// loop's exit code, or StartUpFailureExitCode when a start-up step failed.
int RunVelmora(const std::string& commandLine);
