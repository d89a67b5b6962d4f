#pragma once
// The viewer started in-process as the program starts it (settings of the run
// folder, main window, headless device, effect, layouts, states, fonts and the
// names' text format) with scripted dialogs, and a folder for test files.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/scene/ProjectRecords.h"
#include "platform/gpu/Context.h"
#include "platform/win/DialogScript.h"
#include "viewer_only/Lumora.h"

namespace lumora_test {

class TestLumora final : public Lumora {
 public:
  TestLumora() : Lumora(nullptr) {}
  using Direct3DApplication::mAntialiasedLines;
  using Direct3DApplication::mAxisVisible;
  using Direct3DApplication::mBackgroundColour;
  using Direct3DApplication::mCameraView;
  using Direct3DApplication::mClientHeight;
  using Direct3DApplication::mClientWidth;
  using Direct3DApplication::mCollarNamesVisible;
  using Direct3DApplication::mCullMode;
  using Direct3DApplication::mFillMode;
  using Direct3DApplication::mGlobalAlpha;
  using Direct3DApplication::mMenuIdRegistry;
  using Direct3DApplication::mPaused;
  using Direct3DApplication::mSettings;
  using Direct3DApplication::mSmoothingMode;
  using Direct3DApplication::mTextColour;
  using Lumora::LabelTextFormat;
  using Lumora::mAnyItemTransparent;
  using Lumora::mDWriteFactory;
  using Lumora::mFontWrapper;
  using Lumora::mGizmoVertices;
  using Lumora::mModels;
  using Lumora::mWorld;
  // Updates the text colour after the background changed.
  void ApplyBackground(const math::float4& colour) {
    mBackgroundColour = colour;
    UpdateTextColour();
  }
};

using scene_test::LinesRecord;
using scene_test::TrianglesRecord;
// A drill-holes record of the segments and a SONNAMES record of the label lines.
std::string DrillHoleRecords(const std::string& name, const std::vector<std::string>& segments,
                             const std::vector<std::string>& labelTokens, int count);

// Sends a menu command as the menu bar does.
void SendCommand(Lumora& app, std::uint32_t command);

class LumoraApp : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Settings, window, device and resources; asserts that they all came up.
  void StartUpWith(const std::string& commandLine);
  std::string WriteFile(const std::string& name, const std::string& content);
  // One frame as the loop draws it, read back from the back buffer.
  gpu::Image DrawFrame();
  // Pixels that differ from the colour by more than a few steps per channel.
  static int CountNot(const gpu::Image& image, const math::float4& colour);
  // Pixels close to the 0..255 colour.
  static int CountNear(const gpu::Image& image, int r, int g, int b, int tolerance = 40);

  std::unique_ptr<win::DialogScript> script;
  std::unique_ptr<TestLumora> app;
  std::filesystem::path folder;
};

}  // namespace lumora_test
