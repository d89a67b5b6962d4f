/*
 * Sets up a headless viewer test for each test case and adds helpers to build records, send
 * commands and check pixels. A global environment opens one offscreen session for the whole test
 * program. SetUp gives each test a fresh temporary folder, dialog script and TestLumora.
 * StartUpWith starts the app, runs pending events and clears the recorded dialogs, so a test sees
 * only the dialogs it causes itself. DrawFrame runs one 16 ms update, draws, and reads back the
 * frame. CountNear and CountNot let tests check colours by counting pixels.
 */
#include "LumoraFixture.h"

#include <cstdlib>
#include <fstream>
#include <random>

#include "tests/support/win/OffscreenSession.h"
#include "platform/win/MessageLoop.h"

namespace lumora_test {

namespace {

// gtest takes ownership of the environment and runs its setup before the first test.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new win::test::OffscreenSession("lumora_app_tests"));

}  // namespace

std::string DrillHoleRecords(const std::string& name, const std::vector<std::string>& segments,
                             const std::vector<std::string>& labelTokens, int count) {
  // The fifth header field is the number of segment lines that follow, and each segment gets
  // ",255" appended.
  std::string text = "\"Torvek\",\"SONKVX\",2,4," + std::to_string(segments.size()) + ",7\n\"" + name +
                     "\",0\nskip\n";
  for (const std::string& s : segments) text += s + ",255\n";
  // The SONNAMES count comes from the caller, not from labelTokens.size(), so a test can declare
  // more labels than it writes.
  text += "\"Torvek\",\"SONNAMES\",0,4," + std::to_string(count) + ",4\n";
  for (const std::string& token : labelTokens) text += token + "\n";
  return text;
}

void SendCommand(Lumora& app, std::uint32_t command) {
  win::Message message;
  message.kind = win::WM_COMMAND;
  message.window = app.GetMainWindow();
  message.command = command;
  // HandleMessage is called directly, so the command has taken effect by the time this returns.
  app.HandleMessage(message);
}

void LumoraApp::SetUp() {
  std::random_device random;
  folder = std::filesystem::temp_directory_path() / ("lumora_app_" + std::to_string(random()));
  std::filesystem::create_directories(folder);
  script = std::make_unique<win::DialogScript>();
  app = std::make_unique<TestLumora>();
}

void LumoraApp::StartUpWith(const std::string& commandLine) {
  // An empty command line makes StartUp show the Open dialog, so a Cancel is queued to answer it.
  if (commandLine.empty()) script->Push(win::DialogAnswer::Cancel());
  ASSERT_TRUE(app->StartUp(commandLine)) << "appconfig.xml of the run folder";
  win::ProcessPendingEvents();
  script->ClearShown();
}

void LumoraApp::TearDown() {
  // The app is destroyed while its dialog script still exists, and a failed folder removal is
  // ignored instead of thrown.
  app.reset();
  script.reset();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

std::string LumoraApp::WriteFile(const std::string& name, const std::string& content) {
  const std::filesystem::path path = folder / name;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
  return path.string();
}

gpu::Image LumoraApp::DrawFrame() {
  app->UpdateScene(0.016f);
  app->DrawScene();
  return app->GetImmediateContext()->ReadPixels(*app->BackBufferView());
}

int LumoraApp::CountNot(const gpu::Image& image, const math::float4& colour) {
  // Each channel is rounded to 0..255, for example 0.5 * 255 + 0.5 = 128. Alpha is ignored, and
  // the result is all pixels minus those within 3 steps.
  return static_cast<int>(image.width * image.height) -
         CountNear(image, static_cast<int>(colour.x * 255.0f + 0.5f), static_cast<int>(colour.y * 255.0f + 0.5f),
                   static_cast<int>(colour.z * 255.0f + 0.5f), 3);
}

int LumoraApp::CountNear(const gpu::Image& image, int r, int g, int b, int tolerance) {
  int count = 0;
  for (unsigned y = 0; y < image.height; ++y) {
    for (unsigned x = 0; x < image.width; ++x) {
      const std::uint8_t* p = image.Pixel(x, y);
      // Only the first three bytes are compared as r, g and b. They are promoted to int, so the
      // differences can be negative before abs.
      if (std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance) {
        ++count;
      }
    }
  }
  return count;
}

}  // namespace lumora_test
