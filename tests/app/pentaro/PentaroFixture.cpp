/*
 * Sets up each Pentaro test in a fresh working folder and runs the program the way its entry point
 * would. SetUp makes the folder, copies Pentaro.fx into it and makes it the working directory.
 * Start writes config.cfg and the scene file, creates the window, menu bar and device, and clears
 * the dialogs shown while the first file loads. Send, Command, Mouse and Wheel pass window
 * messages to the program's window, and DrainMessages dispatches whatever is queued. TearDown
 * destroys the program before the dialog script, and restores the working directory before it
 * deletes the folder.
 */
#include "PentaroFixture.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>

#include "legacy/Program.h"
#include "tests/support/win/OffscreenSession.h"
#include "platform/win/Menu.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/Window.h"

namespace pentaro::testing {
namespace {

// Registered once for the whole test binary; gtest takes ownership of the environment object.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new win::test::OffscreenSession("pentaro_app_tests"));

}  // namespace

std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  // Every line ends with CR LF, the last one included.
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string RedTriangleFile() {
  return Lines({"\"Torvek\",\"T3\",2,4,1,12", "0,0,0", "\"tri\"", "-10,-10,0,10,-10,0,0,10,0,0,255,\"D1\""});
}

std::string ThreeKindsFile() {
  return RedTriangleFile() +
         Lines({"\"Torvek\",\"LIN\",3,4,1,6", "255,2,0,#FALSE#", "\"line\",0,0,\"\"", "#TRUE#,\"NOTRANS\"",
                "1,2,3,4,5,6"}) +
         Lines({"\"Torvek\",\"BLKKVX\",3,4,1,4", "1,1,1", "\"b\"", "s", "0,0,0,65280,"});
}

void PentaroTest::SetUp() {
  static std::atomic<int> counter{0};
  mPrevious = std::filesystem::current_path();
  folder = std::filesystem::temp_directory_path() /
           ("pentaro-app-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  // Pentaro.fx must be present in the directory the tests start from, or every SetUp throws here.
  std::filesystem::copy_file(mPrevious / "Pentaro.fx", folder / "Pentaro.fx");
  std::filesystem::current_path(folder);
}

void PentaroTest::TearDown() {
  // The program is destroyed first, and its queued messages are drained before the script is
  // dropped.
  program.reset();
  DrainMessages();
  script.reset();
  std::filesystem::current_path(mPrevious);
  std::filesystem::remove_all(folder);
}

void PentaroTest::WriteConfig(std::uint32_t language) {
  WriteFile("config.cfg", Lines({"width : 640", "height : 480", "posx : 10", "posy : 10",
                                 "idioma : " + std::to_string(language)}));
}

std::filesystem::path PentaroTest::WriteFile(const std::string& name, const std::string& text) const {
  const std::filesystem::path path = folder / name;
  // Binary mode writes the CR LF line ends from Lines unchanged.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

void PentaroTest::Start(const std::string& fileText, std::uint32_t language) {
  WriteConfig(language);
  program->state.commandLine = WriteFile("scene.kvx", fileText).wstring();
  ASSERT_EQ(InitWindow(*program), 0);
  // InitWindow builds the bar, and it is moved into the window here; Bar and Checked read it from
  // the window.
  program->window->SetMenu(std::move(program->menuBar));
  win::ProcessPendingEvents();
  ASSERT_EQ(InitDeviceAndEffect(*program), 0);
  win::ProcessPendingEvents();
  script->ClearShown();  // the loading popups of the first open
}

win::MessageResult PentaroTest::Send(win::Message message) {
  message.window = program->window.get();
  return program->window->Send(message);
}

win::MessageResult PentaroTest::Command(std::uint32_t command) {
  win::Message message;
  message.kind = win::WM_COMMAND;
  message.command = command;
  return Send(message);
}

void PentaroTest::Mouse(win::MessageKind kind, int x, int y, std::uint32_t keyFlags) {
  win::Message message;
  message.kind = kind;
  message.x = x;
  message.y = y;
  message.keyFlags = keyFlags;
  Send(message);
}

void PentaroTest::Wheel(int delta, std::uint32_t keyFlags) {
  win::Message message;
  message.kind = win::WM_MOUSEWHEEL;
  message.wheelDelta = delta;
  message.keyFlags = keyFlags;
  Send(message);
}

bool PentaroTest::Checked(std::uint32_t command) const {
  // Returns false when there is no window or the window has no menu.
  const win::Menu* bar = program->window ? program->window->GetMenu() : nullptr;
  return bar && bar->IsChecked(command);
}

bool PentaroTest::DrainMessages() {
  bool quit = false;
  win::Message message;
  while (win::PeekMessage(message)) {
    if (message.kind == win::WM_QUIT) quit = true;
    win::DispatchMessage(message);
  }
  return quit;
}

}  // namespace pentaro::testing
