/*
 * The chained && stops start-up at the first failing step. RunAfterStartUp receives whether every
 * step succeeded and returns the exit code.
 */
#include "viewer/ProgramEntry.h"

#include "viewer/Velmora.h"

int RunVelmora(const std::string& commandLine) {
  Velmora app(nullptr);
  const bool startedUp =
      app.LoadSettings() && app.CreateMainWindow() && app.InitDevice() && app.CreateSceneResources();
  if (startedUp) app.RunCommand([&] { app.New(commandLine); });
  return app.RunAfterStartUp(startedUp);
}
