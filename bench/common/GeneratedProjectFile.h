// A generated project file for a benchmark, removed when it is done.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "samples/ProjectGenerator.h"

namespace bench {

// A generated project in a folder of its own under the temporary directory,
// removed with the object. The folder's name ends in the process id, so that
// two benchmarks run at once do not remove each other's file.
class GeneratedProjectFile {
 public:
  GeneratedProjectFile(const std::string& folderName, const samples::ProjectOptions& options)
      : mFolder(std::filesystem::temp_directory_path() / (folderName + "-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(mFolder);
    mPath = (mFolder / "Bench.KVX").string();
    mWritten = samples::WriteProject(mPath, options, &mProject);
    if (!mWritten) std::fprintf(stderr, "cannot write %s\n", mPath.c_str());
  }
  ~GeneratedProjectFile() {
    std::error_code ignored;
    std::filesystem::remove_all(mFolder, ignored);
  }
  GeneratedProjectFile(const GeneratedProjectFile&) = delete;
  GeneratedProjectFile& operator=(const GeneratedProjectFile&) = delete;

  bool Written() const { return mWritten; }
  const std::string& Path() const { return mPath; }
  const samples::GeneratedProject& Project() const { return mProject; }

 private:
  std::filesystem::path mFolder;
  std::string mPath;
  samples::GeneratedProject mProject;
  bool mWritten = false;
};

}  // namespace bench
