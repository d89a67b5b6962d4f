#pragma once
// Shared by the editor's in-process tests: the editor started as the program
// starts it (settings of the run folder, main window, headless device, effect,
// layouts, states, fonts) with scripted dialogs, and a folder for test files.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/scene/ProjectRecords.h"
#include "platform/gpu/Context.h"
#include "platform/win/DialogScript.h"
#include "viewer/Velmora.h"

namespace velmora_test {

class TestVelmora final : public Velmora {
 public:
  TestVelmora() : Velmora(nullptr) {}
  using D3DApp::mAntialiasedLines;
  using D3DApp::mBackgroundColour;
  using D3DApp::mCameraView;
  using D3DApp::mClientHeight;
  using D3DApp::mClientWidth;
  using D3DApp::mCollarNamesVisible;
  using D3DApp::mCullMode;
  using D3DApp::mFillMode;
  using D3DApp::mGlobalAlpha;
  using D3DApp::mMenuIdRegistry;
  using D3DApp::mPaused;
  using D3DApp::mSettings;
  using D3DApp::mSmoothingMode;
  using D3DApp::mTextColour;
  using Velmora::mAnyItemTransparent;
  using Velmora::mDirLights;
  using Velmora::mGizmoIB;
  using Velmora::mGizmoVB;
  using Velmora::mGizmoVertices;
  using Velmora::mHoverMaterial;
  using Velmora::mSelectedMaterial;
  using Velmora::mTexTransform;
  using Velmora::mWorld;
  using Velmora::mModels;
  using Velmora::mHoverPick;
  using Velmora::mClickedPicks;
  // Picking and the mouse tools.
  using D3DApp::mMouseMode;
  using Velmora::mPickTolerance;
  using Velmora::mRubberBandIndices;
  using Velmora::mRubberBandVertices;
  using Velmora::mSelectedSphereIndices;
  using Velmora::mSelectedSphereVertices;
  using Velmora::mSelectedTubeIndices;
  using Velmora::mSelectedTubeVertices;
};

using scene_test::LinesRecord;
using scene_test::TrianglesRecord;
// A drill-holes record with one hole of segments and its names record.
std::string DrillHoleRecords(const std::string& name, const std::vector<std::string>& segments,
                             const std::string& collar);

class VelmoraApp : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes the file into the test folder and returns its path.
  std::string WriteFile(const std::string& name, const std::string& content);
  // One frame as the loop draws it, read back from the back buffer.
  gpu::Image DrawFrame();
  // Pixels of the frame that differ from the clear colour by more than a few steps.
  static int CountNonBackground(const gpu::Image& image, const math::float4& background);

  std::unique_ptr<win::DialogScript> script;
  std::unique_ptr<TestVelmora> app;
  std::filesystem::path folder;
};

}  // namespace velmora_test
