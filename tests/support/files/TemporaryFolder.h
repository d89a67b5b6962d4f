#pragma once
// A new folder for a test, removed with all it holds, and a current folder for a while.
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

// A new folder of this process under the temporary folder, removed with all it holds.
class TemporaryFolder {
 public:
  explicit TemporaryFolder(const std::string& stem = "test") {
    std::random_device seed;
    mPath = std::filesystem::temp_directory_path() /
            (stem + "-" + std::to_string(::getpid()) + "-" + std::to_string(seed()));
    std::filesystem::create_directories(mPath);
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(mPath, ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& Path() const { return mPath; }

 private:
  std::filesystem::path mPath;
};

// The current folder while it lives; the one before it afterwards.
class CurrentFolder {
 public:
  explicit CurrentFolder(const std::filesystem::path& folder) : mPrevious(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~CurrentFolder() {
    std::error_code ignored;
    std::filesystem::current_path(mPrevious, ignored);
  }
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;

 private:
  std::filesystem::path mPrevious;
};
