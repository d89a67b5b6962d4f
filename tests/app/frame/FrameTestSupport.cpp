/*
 * Supplies the frame tests' shared fixtures. SettingsFile renders its fields as a settings XML
 * document, and TempRunFolder makes a fresh temporary directory the current one, optionally
 * writing that text into "appconfig.xml". RecordingApp overrides the application's operations so
 * that each one appends a text line to calls, or bumps updates or draws, instead of doing the
 * work; OnResize also runs the base version. Tests drive the app through Send and Command, which
 * hand a message to the main window. StartUp runs LoadSettings, CreateMainWindow and InitDevice in
 * that order.
 */
#include "FrameTestSupport.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace frame_test {

namespace {

// Joins the three values with single spaces, e.g. Args(5, 10, -5) gives "5 10 -5", the form
// MessagesTest expects after "OnMouseMove ".
std::string Args(std::uint32_t buttons, int x, int y) {
  std::ostringstream text;
  text << buttons << ' ' << x << ' ' << y;
  return text.str();
}

}  // namespace

// Every value is streamed in decimal, so the default colour 0x336699 is written as
// value="3368601".
std::string SettingsFile::Xml() const {
  std::ostringstream xml;
  xml << "<?xml version=\"1.0\" ?>\n<Settings>\n"
      << "  <AppLanguage value=\"" << language << "\" />\n"
      << "  <WindowWidth value=\"" << width << "\" />\n"
      << "  <WindowHeight value=\"" << height << "\" />\n"
      << "  <WindowPosX value=\"" << x << "\" />\n"
      << "  <WindowPosY value=\"" << y << "\" />\n"
      << "  <ProjectionType value=\"" << projection << "\" />\n"
      << "  <BackGroundColour value=\"" << colour << "\" />\n"
      << "</Settings>\n";
  return xml.str();
}

TempRunFolder::TempRunFolder(const std::optional<std::string>& appconfig) {
  // The current directory is saved before anything changes so the destructor can go back to it.
  mPrevious = std::filesystem::current_path();
  // mkdtemp rewrites the trailing XXXXXX in place, hence a mutable string passed by data(); on
  // failure it throws before the current directory is touched.
  std::string pattern = (std::filesystem::temp_directory_path() / "frame_test_XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  mPath = pattern;
  // From here on, relative names such as "appconfig.xml" resolve inside the new folder.
  std::filesystem::current_path(mPath);
  // The ofstream is a temporary, so it is flushed and closed at the end of this statement and the
  // file is complete before the constructor returns; with nullopt no file is made.
  if (appconfig) std::ofstream(mPath / "appconfig.xml") << *appconfig;
}

// The error_code overloads keep the destructor from throwing; the old directory is restored before
// the folder is removed, so the process is not left inside a deleted directory.
TempRunFolder::~TempRunFolder() {
  std::error_code error;
  std::filesystem::current_path(mPrevious, error);
  std::filesystem::remove_all(mPath, error);
}

void RecordingApp::OnResize() {
  calls.push_back("OnResize");
  // The base resize still runs after recording, because tests check the render-target view and
  // viewport it leaves.
  D3DApp::OnResize();
}

void RecordingApp::UpdateScene(float /*deltaSeconds*/) { ++updates; }

void RecordingApp::DrawScene() {
  // draws is counted before the hook runs, so onDraw sees 1 on the first frame and 3 on the third.
  ++draws;
  if (onDraw) onDraw(*this);
}

void RecordingApp::OnMouseDown(std::uint32_t buttons, int x, int y) {
  calls.push_back("OnMouseDown " + Args(buttons, x, y));
}
void RecordingApp::OnMouseUp(std::uint32_t buttons, int x, int y) {
  calls.push_back("OnMouseUp " + Args(buttons, x, y));
}
void RecordingApp::OnMouseMove(std::uint32_t buttons, int x, int y) {
  calls.push_back("OnMouseMove " + Args(buttons, x, y));
}
void RecordingApp::OnMouseWheel(int wheelDelta) { calls.push_back("OnMouseWheel " + std::to_string(wheelDelta)); }
void RecordingApp::VisibilityCommand(std::uint32_t command) {
  calls.push_back("VisibilityCommand " + std::to_string(command));
}
void RecordingApp::TransparencyCommand(std::uint32_t command) {
  calls.push_back("TransparencyCommand " + std::to_string(command));
}
// Records the call, then, only when a menu bar exists, appends entry 51001 to bar item 2, popup 0,
// popup 0, the first kind popup of the visible-objects list.
void RecordingApp::RebuildObjectMenus() {
  calls.push_back("RebuildObjectMenus");
  // As the application does: the per-item entries come back from its registry.
  if (GetMenu() != nullptr) {
    if (win::Menu* triangles = GetMenu()->SubMenu(2)->SubMenu(0)->SubMenu(0)) {
      triangles->AppendString(51001, L"pit_2014", true);
    }
  }
}
// New, Open and Save only record and report success; no file is read or written.
bool RecordingApp::New(const std::string& path) {
  calls.push_back("New " + path);
  return true;
}
bool RecordingApp::Open(const std::string& path) {
  calls.push_back("Open " + path);
  return true;
}
bool RecordingApp::Save() {
  calls.push_back("Save");
  return true;
}
// The flag is recorded as "1" or "0", e.g. Smooth(true) gives "Smooth 1".
void RecordingApp::Smooth(bool reapply) { calls.push_back(std::string("Smooth ") + (reapply ? "1" : "0")); }
void RecordingApp::PitsSmooth(bool reapply) {
  calls.push_back(std::string("PitsSmooth ") + (reapply ? "1" : "0"));
}

win::MessageResult RecordingApp::Send(win::Message message) {
  // Takes the message by value and fills in its window, so callers need not set it; the result is
  // whatever the main window returns.
  message.window = GetMainWindow();
  return GetMainWindow()->Send(message);
}

win::MessageResult RecordingApp::Command(std::uint32_t command) {
  // Wraps a command number in WM_COMMAND, e.g. Command(40014) sends File/Exit.
  win::Message message;
  message.kind = win::WM_COMMAND;
  message.command = command;
  return Send(message);
}

// && stops at the first false: if LoadSettings fails, no window is created and no device is
// started.
bool StartUp(RecordingApp& app) { return app.LoadSettings() && app.CreateMainWindow() && app.InitDevice(); }

}  // namespace frame_test
