#include "platform/files/ReplacingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>
#include <system_error>

namespace files {
namespace {

namespace fs = std::filesystem;

constexpr mode_t kPermissionBits = 07777;
constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr mode_t kNewFileMode = 0666;  // as the umask allows, like any new file

fs::path ResolveTarget(const fs::path& path) {
  std::error_code error;
  if (fs::is_symlink(path, error)) {
    fs::path resolved = fs::canonical(path, error);
    if (!error) return resolved;
  }
  return path;
}

// Creates a file of a fresh name beside the target, empty, readable and writable
// by its owner and by nobody the target's mode leaves out; -1 with errno when none
// can be made.
int CreateBeside(const fs::path& target, const struct stat* existing, fs::path& created) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  const std::string stem = "." + target.filename().string() + ".saving-";
  // The owner must be able to write it until it is in place; others get no more than the target gives.
  const mode_t mode = existing ? ((existing->st_mode & 0777) | S_IRUSR | S_IWUSR) : kNewFileMode;
  for (int attempt = 0; attempt < 100; ++attempt) {
    created = target.parent_path() / (stem + std::to_string(random() % 1000000000u));
    const int fd = ::open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd >= 0) {
      if (existing) {
        if (::fchown(fd, existing->st_uid, existing->st_gid) != 0) {
          // Not permitted: at least the group where the process belongs to it.
          static_cast<void>(::fchown(fd, static_cast<uid_t>(-1), existing->st_gid));
        }
      }
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

}  // namespace

ReplacingFile::ReplacingFile(const fs::path& path) : mTarget(ResolveTarget(path)) {
  struct stat existing {};
  const bool exists = ::stat(mTarget.c_str(), &existing) == 0;
  if (exists) {
    // The mode bits are looked at on their own: for root, access() grants everything.
    const bool writable = (existing.st_mode & kAnyWrite) != 0 && ::access(mTarget.c_str(), W_OK) == 0;
    if (!S_ISREG(existing.st_mode) || !writable) {
      mRefused = true;
      return;
    }
    mMode = existing.st_mode & kPermissionBits;
  }
  fs::path created;
  const int fd = CreateBeside(mTarget, exists ? &existing : nullptr, created);
  if (fd < 0) {
    mWritePath = mTarget;  // no file can be made beside it: in place
    return;
  }
  ::close(fd);
  mWritePath = std::move(created);
}

ReplacingFile::~ReplacingFile() {
  if (mCommitted || mRefused || mWritePath == mTarget) return;
  std::error_code error;
  fs::remove(mWritePath, error);
}

bool ReplacingFile::Commit() {
  if (mRefused) return false;
  if (mWritePath == mTarget) return true;
  if (mMode != 0) static_cast<void>(::chmod(mWritePath.c_str(), mMode));
  std::error_code error;
  fs::rename(mWritePath, mTarget, error);
  mCommitted = !error;
  return mCommitted;
}

}  // namespace files
