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
      : folder_(std::filesystem::temp_directory_path() / (folderName + "-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(folder_);
    path_ = (folder_ / "Bench.KVX").string();
    written_ = samples::WriteProject(path_, options, &project_);
    if (!written_) std::fprintf(stderr, "cannot write %s\n", path_.c_str());
  }
  ~GeneratedProjectFile() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  GeneratedProjectFile(const GeneratedProjectFile&) = delete;
  GeneratedProjectFile& operator=(const GeneratedProjectFile&) = delete;

  bool Written() const { return written_; }
  const std::string& Path() const { return path_; }
  const samples::GeneratedProject& Project() const { return project_; }

 private:
  std::filesystem::path folder_;
  std::string path_;
  samples::GeneratedProject project_;
  bool written_ = false;
};

}  // namespace bench
