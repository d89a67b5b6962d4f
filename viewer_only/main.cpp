// Lumora, the viewer: opens the file named on the command line, or shows the
// Open dialog when there is none.
#include <string>

#include "platform/win/Application.h"
#include "viewer_only/Lumora.h"

int main(int argc, char** argv) {
  std::string commandLine;  // the arguments after the program name joined with single blanks
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  const win::Application session(argc, argv);
  return RunLumora(commandLine);
}
