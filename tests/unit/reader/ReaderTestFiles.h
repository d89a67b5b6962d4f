/*
 * ReaderTestFolder makes a folder under the system temporary directory, named from the running
 * test and a random number. It writes files there in binary mode and removes the folder and
 * everything in it when destroyed.
 */
#pragma once
// Small project files written by the tests into a fresh temporary folder.
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

class ReaderTestFolder {
 public:
  ReaderTestFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Outside a running test, current_test_info is null and the names x and y are used.
    std::string name = std::string("reader-") + (info ? info->test_suite_name() : "x") + "-" +
                       (info ? info->name() : "y") + "-" + std::to_string(std::random_device{}());
    for (char& c : name) {
      // Parameterised test names contain '/', which would create nested folders.
      if (c == '/') c = '_';
    }
    mPath = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(mPath);
  }
  ReaderTestFolder(const ReaderTestFolder&) = delete;
  ReaderTestFolder& operator=(const ReaderTestFolder&) = delete;
  ~ReaderTestFolder() {
    std::error_code ignored;
    // The error_code overload does not throw, so a failed removal cannot throw from the
    // destructor.
    std::filesystem::remove_all(mPath, ignored);
  }

  const std::filesystem::path& Path() const { return mPath; }

  std::string Write(const std::string& fileName, std::string_view contents) const {
    const auto file = mPath / fileName;
    std::ofstream out(file, std::ios::binary);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    return file.string();
  }

 private:
  std::filesystem::path mPath;
};
