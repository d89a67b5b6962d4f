#pragma once
// Shared by the frame tests: a run folder of its own with an "appconfig.xml",
// and an application that records which of its operations the frame calls.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Others/d3dApp.h"
#include "platform/win/DialogScript.h"

namespace frame_test {

struct SettingsFile {
  std::string language = "EN";
  std::string projection = "Perspective";
  int x = 30, y = 40, width = 800, height = 600;
  int colour = 0x336699;  // 0x00BBGGRR
  std::string Xml() const;
};

// A fresh temporary folder made the current directory for the object's life.
class TempRunFolder {
 public:
  explicit TempRunFolder(const std::optional<std::string>& appconfig);
  TempRunFolder(const TempRunFolder&) = delete;
  TempRunFolder& operator=(const TempRunFolder&) = delete;
  ~TempRunFolder();
  const std::filesystem::path& Path() const { return mPath; }

 private:
  std::filesystem::path mPrevious;
  std::filesystem::path mPath;
};

class RecordingApp final : public D3DApp {
 public:
  RecordingApp() : D3DApp(nullptr) {}

  std::vector<std::string> calls;
  int updates = 0;
  int draws = 0;
  std::function<void(RecordingApp&)> onDraw;

  void OnResize() override;
  void UpdateScene(float deltaSeconds) override;
  void DrawScene() override;
  void OnMouseDown(std::uint32_t buttons, int x, int y) override;
  void OnMouseUp(std::uint32_t buttons, int x, int y) override;
  void OnMouseMove(std::uint32_t buttons, int x, int y) override;
  void OnMouseWheel(int wheelDelta) override;
  void CentreTarget() override { calls.push_back("CentreTarget"); }
  void ClearSelectionCommand() override { calls.push_back("ClearSelectionCommand"); }
  void VisibilityCommand(std::uint32_t command) override;
  void TransparencyCommand(std::uint32_t command) override;
  void RebuildObjectMenus() override;
  void UpdateProjection() override { calls.push_back("UpdateProjection"); }
  void ApplyCameraView() override { calls.push_back("ApplyCameraView"); }
  bool New(const std::string& path) override;
  bool Open(const std::string& path) override;
  bool Save() override;
  void Smooth(bool reapply) override;
  void PitsSmooth(bool reapply) override;

  // Sends a message to the main window as the window system would.
  win::MessageResult Send(win::Message message);
  win::MessageResult Command(std::uint32_t command);

  using D3DApp::CheckMenuCommand;
  using D3DApp::UseDevice;
  using D3DApp::mAntialiasedLines;
  using D3DApp::mBackgroundColour;
  using D3DApp::mCameraView;
  using D3DApp::mClientHeight;
  using D3DApp::mClientWidth;
  using D3DApp::mCollarNamesVisible;
  using D3DApp::mCullMode;
  using D3DApp::mDepthStencilView;
  using D3DApp::mFillMode;
  using D3DApp::mMaximised;
  using D3DApp::mMinimised;
  using D3DApp::mMouseMode;
  using D3DApp::mPaused;
  using D3DApp::mProgressWindow;
  using D3DApp::mRenderTargetView;
  using D3DApp::mSizing;
  using D3DApp::mSmoothingMode;
  using D3DApp::mTextColour;
  using D3DApp::mTimer;
  using D3DApp::mViewport;
  using D3DApp::mWindowRect;
  using D3DApp::m4xMsaaQuality;
  using D3DApp::mCaption;
};

// Runs the three start-up steps; false at the first that fails.
bool StartUp(RecordingApp& app);

}  // namespace frame_test
