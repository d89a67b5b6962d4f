#include "scene/ProjectFileWriter.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

namespace projectfile {
namespace {

namespace fs = std::filesystem;

// Where the file is written: the target itself, or what a symbolic link names.
fs::path ResolveTarget(const std::string& path) {
  fs::path target(path);
  std::error_code error;
  if (fs::is_symlink(target, error)) {
    fs::path resolved = fs::canonical(target, error);
    if (!error) return resolved;
  }
  return target;
}

// A name beside the target that no file has yet.
fs::path FreshNameBeside(const fs::path& target) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  const std::string stem = "." + target.filename().string() + ".saving-";
  fs::path candidate;
  std::error_code error;
  for (int attempt = 0; attempt < 100; ++attempt) {
    candidate = target.parent_path() / (stem + std::to_string(random() % 1000000000u));
    if (!fs::exists(fs::symlink_status(candidate, error))) break;
  }
  return candidate;
}

// Removes the half-written file when saving does not complete.
class PendingFile {
 public:
  explicit PendingFile(fs::path path) : path_(std::move(path)) {}
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  ~PendingFile() {
    if (!kept_) {
      std::error_code error;
      fs::remove(path_, error);
    }
  }
  const fs::path& Path() const { return path_; }
  // Moves the file to the target's place, with the target's permissions when
  // there is one. True when it took the place.
  bool Replace(const fs::path& target) {
    std::error_code error;
    const fs::file_status existing = fs::status(target, error);
    if (fs::is_regular_file(existing)) fs::permissions(path_, existing.permissions(), error);
    fs::rename(path_, target, error);
    kept_ = !error;
    return kept_;
  }

 private:
  fs::path path_;
  bool kept_ = false;
};

}  // namespace

bool SaveModel(const Model& model, const std::string& path, SaveHost& host) {
  if (path.empty()) {
    host.ShowMessage(kSaveFailedMessage);
    return false;
  }
  const fs::path target = ResolveTarget(path);
  PendingFile pending(FreshNameBeside(target));
  std::ofstream out(pending.Path(), std::ios::out | std::ios::binary | std::ios::trunc);
  if (!out.is_open()) {
    host.ShowMessage(kSaveFailedMessage);
    return false;
  }

  std::unique_ptr<ProgressWindow> progress = host.CreateProgressWindow(kSavingCaption);
  if (!progress) return false;

  for (const auto& object : model.objects) {
    if (!out) break;
    object->WriteRecord(out, progress.get());
  }
  out.close();
  const bool saved = !out.fail() && pending.Replace(target);
  progress.reset();
  if (!saved) {
    host.ShowMessage(kSaveFailedMessage);
    return false;
  }
  return true;
}

}  // namespace projectfile
