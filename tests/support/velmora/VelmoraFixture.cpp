/*
 * Starts and stops the editor for each test and builds drill-hole text records. An offscreen
 * session is registered as a global test environment. SetUp makes a fresh temporary folder, dialog
 * script and app, then loads settings and creates the window, device and scene resources in that
 * order, asserting each step. TearDown destroys the app, then the script, then the folder.
 * DrawFrame and CountNonBackground read one frame back and count the pixels that differ from the
 * clear colour.
 */
#include "VelmoraFixture.h"

#include <cstdlib>
#include <fstream>
#include <random>

#include "tests/support/win/OffscreenSession.h"
#include "platform/win/MessageLoop.h"

namespace velmora_test {

namespace {

// Registered during static initialisation, so the session exists before any test.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new win::test::OffscreenSession("velmora_app_tests"));

}  // namespace

std::string DrillHoleRecords(const std::string& name, const std::vector<std::string>& segments,
                             const std::string& collar) {
  // The segment count goes into the first record's header. Each segment then becomes one line
  // ending in ",255", and the names record pairs the collar with the hole's name.
  std::string text = "\"Torvek\",\"SONKVX\",2,4," + std::to_string(segments.size()) + ",7\n\"" + name +
                     "\",0\nskip\n";
  for (const std::string& s : segments) text += s + ",255\n";
  text += "\"Torvek\",\"SONNAMES\",0,4,1,4\n" + collar + ",\"" + name + "\"\n";
  return text;
}

void VelmoraApp::SetUp() {
  std::random_device random;
  // A random number in the name keeps each test's folder apart from the others.
  folder = std::filesystem::temp_directory_path() / ("velmora_app_" + std::to_string(random()));
  std::filesystem::create_directories(folder);
  script = std::make_unique<win::DialogScript>();
  app = std::make_unique<TestVelmora>();
  ASSERT_TRUE(app->LoadSettings()) << "appconfig.xml of the run folder";
  ASSERT_TRUE(app->CreateMainWindow());
  ASSERT_TRUE(app->InitDevice());
  ASSERT_TRUE(app->CreateSceneResources());
  // Handles the events left from creating the window, then forgets the dialogs shown so far. A
  // test's checks then see only the dialogs its own steps show.
  win::ProcessPendingEvents();
  script->ClearShown();
}

void VelmoraApp::TearDown() {
  app.reset();
  script.reset();
  std::error_code ignored;
  // Errors from removal are ignored, so a leftover file does not fail the test.
  std::filesystem::remove_all(folder, ignored);
}

std::string VelmoraApp::WriteFile(const std::string& name, const std::string& content) {
  const std::filesystem::path path = folder / name;
  // The temporary stream is flushed and closed at the end of this statement, so the file is
  // complete before its path is returned.
  std::ofstream(path, std::ios::binary) << content;
  return path.string();
}

gpu::Image VelmoraApp::DrawFrame() {
  app->UpdateScene(0.016f);
  app->DrawScene();
  return app->GetImmediateContext()->ReadPixels(*app->BackBufferView());
}

int VelmoraApp::CountNonBackground(const gpu::Image& image, const math::float4& background) {
  // Each channel is rounded to a byte; for example, 0.5 gives 0.5 × 255 + 0.5 = 128. A pixel
  // counts once if any of its three colour channels differs by more than 3, and alpha is never
  // compared.
  const int expected[3] = {static_cast<int>(background.x * 255.0f + 0.5f), static_cast<int>(background.y * 255.0f + 0.5f),
                           static_cast<int>(background.z * 255.0f + 0.5f)};
  int count = 0;
  for (unsigned y = 0; y < image.height; ++y) {
    for (unsigned x = 0; x < image.width; ++x) {
      const std::uint8_t* p = image.Pixel(x, y);
      for (int c = 0; c < 3; ++c) {
        if (std::abs(p[c] - expected[c]) > 3) {
          ++count;
          break;
        }
      }
    }
  }
  return count;
}

}  // namespace velmora_test
