// libFuzzer target of the editor's settings file: any bytes as "appconfig.xml"
// must load without a crash, a hang or unbounded memory; saved and loaded again,
// the file gives the same settings.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Others/AppSettings.h"

namespace {

std::string Print(const AppSettings& settings) {
  return settings.Language() + "\n" + settings.ProjectionType() + "\n" + std::to_string(settings.WindowWidth) + "," +
         std::to_string(settings.WindowHeight) + "," + std::to_string(settings.WindowPosX) + "," +
         std::to_string(settings.WindowPosY) + "," + std::to_string(settings.BackGroundColour);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The file is read from the current directory: one of this process's own.
  static const bool inFolder = [] {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("fuzz-app-settings-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    return true;
  }();
  static_cast<void>(inFolder);

  std::FILE* file = std::fopen(AppSettings::FileName, "wb");
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);

  AppSettings first;
  if (!first.Load()) return 0;
  if (!first.Save()) return 0;
  AppSettings again;
  if (!again.Load() || Print(again) != Print(first)) std::abort();
  return 0;
}
