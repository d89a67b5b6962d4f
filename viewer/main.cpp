// Velmora, the editor: opens the file named on the command line, or shows the
// Open dialog when there is none.
#include "Others/d3dApp.h"
#include "platform/win/Application.h"
#include "viewer/ProgramEntry.h"

int main(int argc, char** argv) {
  const std::string commandLine = JoinCommandLine(argc, argv);
  const win::Application session(argc, argv);
  return RunVelmora(commandLine);
}
