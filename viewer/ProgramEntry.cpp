#include "viewer/ProgramEntry.h"

#include "viewer/Velmora.h"

std::string JoinCommandLine(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return line;
}

int RunVelmora(const std::string& commandLine) {
  Velmora app(nullptr);
  const bool startedUp =
      app.LoadSettings() && app.CreateMainWindow() && app.InitDevice() && app.CreateSceneResources();
  if (startedUp) app.New(commandLine);
  return app.RunAfterStartUp(startedUp);
}
