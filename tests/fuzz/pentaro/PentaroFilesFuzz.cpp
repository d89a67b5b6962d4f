// libFuzzer target of Pentaro's input files: any bytes, read as a project file
// and as "config.cfg", must load without a crash, a hang or unbounded memory.
// The project loads into a consistent scene that does not depend on the block
// size it is read in; the settings file rewritten and read again keeps its lines.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <string>

#include "legacy/ConfigFile.h"
#include "legacy/ProjectReader.h"
#include "legacy/Smoothing.h"

namespace {

using namespace pentaro;

struct CheckedPopup final : ProgressPopup {
  explicit CheckedPopup(int& open) : mOpen(open) { ++mOpen; }
  ~CheckedPopup() override { --mOpen; }
  CheckedPopup(const CheckedPopup&) = delete;
  CheckedPopup& operator=(const CheckedPopup&) = delete;
  void SetPosition(int position) override {
    if (position < 0 || position > 100) std::abort();
  }
  int& mOpen;
};

// A main window of a fixed size that counts the menu items and open popups.
struct CheckedWindow final : ViewerWindow {
  WindowRect ClientRect() const override { return {0, 0, 800, 600}; }
  WindowRect OuterRect() const override { return {10, 10, 820, 640}; }
  std::optional<std::wstring> ShowOpenFileDialog(const OpenFileRequest&) override { return std::nullopt; }
  void AppendMenuItem(ObjectPopup, std::uint32_t, const std::wstring&, bool) override { ++menuItems; }
  void RemoveMenuItem(std::uint32_t) override { --menuItems; }
  std::unique_ptr<ProgressPopup> CreateProgressPopup(const ProgressPopupDesc& desc) override {
    if (desc.x < 0 || desc.y < 0) std::abort();
    return std::make_unique<CheckedPopup>(openPopups);
  }
  void ProgressPopupsDone() override {}
  int menuItems = 0;
  int openPopups = 0;
};

// Objects back to back, their counts in step with the vertex array, no popup left.
void CheckScene(const ViewerState& state, const CheckedWindow& window) {
  const std::size_t objects = state.objectVertsPerElement.size();
  if (static_cast<std::size_t>(state.objectCount) != objects || state.objectElementCounts.size() != objects ||
      state.objectFirstVertex.size() != objects || state.objectVisible.size() != objects ||
      state.objectTransparent.size() != objects || state.objectNames.size() != objects) {
    std::abort();
  }
  std::int64_t next = 0;
  for (std::size_t k = 0; k < objects; ++k) {
    if (state.objectFirstVertex[k] != next || state.objectElementCounts[k] < 0) std::abort();
    next += std::int64_t{state.objectVertsPerElement[k]} * state.objectElementCounts[k];
  }
  if (state.vertexCount != next || state.sceneVertices.size() != static_cast<std::size_t>(next)) std::abort();
  if (window.openPopups != 0 || window.menuItems < static_cast<int>(objects)) std::abort();
}

// The scene of one load, byte for byte.
std::string LoadProject(const std::string& path, std::size_t blockBytes, bool smooth) {
  CheckedWindow window;
  ViewerState state;
  state.windowHandle = &window;
  state.smoothOnOpen = smooth;
  state.commandLine.assign(path.begin(), path.end());
  const HResult result = OpenProjectFile(state, {}, blockBytes);
  CheckScene(state, window);
  std::string print = std::to_string(result) + ":" + std::to_string(state.objectCount) + ":";
  for (const std::string& name : state.objectNames) print += name + "\n";
  print.append(reinterpret_cast<const char*>(state.sceneVertices.data()), state.sceneVertices.size() * sizeof(VertexPNC));
  return print;
}

std::vector<std::string> ReadConfig(const std::string& path) {
  ViewerState state;
  state.configFileName = path;
  ReadConfigFile(state);
  ApplyConfigSettings(state);
  const auto left = static_cast<std::int32_t>(state.windowPosX);
  const auto top = static_cast<std::int32_t>(state.windowPosY);
  state.windowRect = {left, top, static_cast<std::int32_t>(state.windowPosX + state.windowWidth),
                      static_cast<std::int32_t>(state.windowPosY + state.windowHeight)};
  RewriteConfigFile(state);
  return state.configLines;
}

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string stem =
      (std::filesystem::temp_directory_path() / ("fuzz-pentaro-" + std::to_string(getpid()))).string();
  const std::string project = stem + ".kvx";
  WriteFile(project, data, size);
  // Blocks of a page, the input's lines across blocks of a few bytes, then smoothed.
  const std::string paged = LoadProject(project, 4096, false);
  if (LoadProject(project, 7, false) != paged) std::abort();
  LoadProject(project, 4096, true);

  const std::string config = stem + ".cfg";
  WriteFile(config, data, size);
  const std::vector<std::string> lines = ReadConfig(config);
  if (ReadConfig(config).size() != lines.size()) std::abort();
  return 0;
}
