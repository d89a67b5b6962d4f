// Pentaro, the legacy viewer: opens the file named on the command line, or shows
// the Open dialog when there is none.
#include <string>

#include "legacy/Program.h"
#include "legacy/Widen.h"
#include "platform/win/Application.h"

int main(int argc, char** argv) {
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  const win::Application session(argc, argv);
  pentaro::Pentaro program;
  return pentaro::wWinMain(program, pentaro::WidenUtf8(commandLine));
}
