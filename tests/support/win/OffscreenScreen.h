#pragma once
// Qt's offscreen platform with a screen of a given size, for the in-process
// tests and the benchmarks: without one the platform's screen is 800 x 600, and
// windows are kept within it. Make it before the window session; it sets
// QT_QPA_PLATFORM and removes its configuration file when it goes.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace win::test {

class OffscreenScreen {
 public:
  // windowFrames false gives windows no frame, as on a display without a window
  // manager (Xvfb): the outer size is then the window's own.
  OffscreenScreen(const std::string& name, int width, int height, bool windowFrames = true)
      : mConfig(std::filesystem::temp_directory_path() /
                ("offscreen-screen-" + name + "-" + std::to_string(::getpid()) + ".json")) {
    std::ofstream(mConfig) << R"({"windowFrameMargins": )" << (windowFrames ? "true" : "false")
                           << R"(, "screens": [{"name": "OffscreenScreen", "x": 0, "y": 0, "width": )" << width
                           << R"(, "height": )" << height << R"(, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    const std::string platform = "offscreen:configfile=" + mConfig.string();
    ::setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
  }
  ~OffscreenScreen() {
    std::error_code ignored;
    std::filesystem::remove(mConfig, ignored);
  }
  OffscreenScreen(const OffscreenScreen&) = delete;
  OffscreenScreen& operator=(const OffscreenScreen&) = delete;

 private:
  std::filesystem::path mConfig;
};

}  // namespace win::test
