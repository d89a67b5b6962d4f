#pragma once
// The settings file "config.cfg": lines of key, blank, colon, blank and value,
// read at start-up and rewritten in place at exit.
#include <string>

#include "legacy/ViewerState.h"

namespace pentaro {

// A copy without leading and trailing blanks and tabs.
std::string TrimBlanks(const std::string& text);

// Every raw line into configLines, the first value of each key into configValues.
// A file that cannot be opened, or is no regular file, gives no lines.
void ReadConfigFile(ViewerState& state);
// The recognised keys, then the language and position rules.
void ApplyConfigSettings(ViewerState& state);
// Takes the window geometry from windowRect, returns to startDirectory and writes
// every line back, the recognised keys with their current values. The old file
// stays whole when the writing fails; a name that is no regular file is not written.
// True when the file now holds the lines.
bool RewriteConfigFile(ViewerState& state);

}  // namespace pentaro
