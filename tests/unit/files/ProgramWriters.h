#pragma once
// The writers of the three programs, each the real save into a folder: the
// editor's Save of drawn lines, the settings file of the editor and the viewer, and
// Pentaro's "config.cfg".
#include <cfloat>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Others/AppSettings.h"
#include "legacy/ConfigFile.h"
#include "scene/Model.h"
#include "scene/ProjectFileWriter.h"
#include "scene/ZuLines.h"
#include "tests/support/files/TemporaryFolder.h"

namespace program_writers {

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class QuietHost : public SaveHost {
 public:
  class Window : public ProgressWindow {
   public:
    void SetPosition(int) override {}
  };
  std::unique_ptr<ProgressWindow> CreateProgressWindow(const std::wstring&) override {
    return std::make_unique<Window>();
  }
  void ShowMessage(const std::wstring& text) override { messages.push_back(text); }
  std::vector<std::wstring> messages;
};

// Model 0 holding one drawn polyline item of that many segments.
inline std::unique_ptr<Model> DrawnLines(int segments) {
  auto model = std::make_unique<Model>();
  auto lines = std::make_unique<ZuLines>();
  auto item = std::make_unique<GeometryItem>();
  item->name = "DrawnLines";
  item->colour1 = 0xffff;
  lines->AddItem(std::move(item));
  math::float3 max{-FLT_MAX, -FLT_MAX, -FLT_MAX}, min{FLT_MAX, FLT_MAX, FLT_MAX};
  for (int i = 0; i < segments; ++i) {
    const auto f = static_cast<float>(i);
    lines->AddSegment({f, 2.5f, 3}, {4, f, -f}, {1, 1, 0, 1}, false, max, min);
  }
  model->AddObject(std::move(lines));
  return model;
}

// The editor's Save of the model as "drawn.LIN" in the folder; the host keeps what it said.
inline bool SaveDrawing(const Model& model, const std::filesystem::path& folder, QuietHost& host) {
  return projectfile::SaveModel(model, (folder / "drawn.LIN").string(), host);
}

// The settings file of the folder, loaded, changed and saved.
inline bool SaveSettings(const std::filesystem::path& folder) {
  const CurrentFolder in(folder);
  AppSettings settings;
  if (!settings.Load()) return false;
  settings.WindowWidth = 1234567;
  settings.WindowHeight = 7654321;
  settings.WindowPosX = -300;
  settings.BackGroundColour = 0x00123456;
  settings.SetProjectionType("Orthogonal");
  return settings.Save();
}

// Pentaro's "config.cfg" of the folder, read, changed and rewritten.
inline bool SaveConfig(const std::filesystem::path& folder) {
  pentaro::ViewerState state;
  state.configFileName = (folder / "config.cfg").string();
  pentaro::ReadConfigFile(state);
  pentaro::ApplyConfigSettings(state);
  state.windowRect = {100, 200, 1124, 968};
  state.backgroundColour = {0.25f, 0.5f, 0.75f};
  return pentaro::RewriteConfigFile(state);
}

}  // namespace program_writers
