#include "platform/files/ReplacingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <streambuf>
#include <string>
#include <system_error>

namespace files {

namespace fs = std::filesystem;

namespace {

// Writes all the bytes at the descriptor's offset; false when any write fails.
bool WriteAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

// The text written: sent on to a descriptor a block at a time, or kept whole in memory.
class ContentBuffer final : public std::streambuf {
 public:
  static constexpr std::size_t kBlockBytes = std::size_t{64} << 10;

  explicit ContentBuffer(int descriptor) : mDescriptor(descriptor), mBytes(kBlockBytes, '\0') {
    setp(mBytes.data(), mBytes.data() + mBytes.size());
  }

  // Sends what is left; false when any write failed.
  bool Finish() { return sync() == 0 && !mFailed; }
  // The text kept in memory.
  std::string_view Kept() const { return {mBytes.data(), mKept + static_cast<std::size_t>(pptr() - pbase())}; }

 protected:
  int_type overflow(int_type c) override {
    if (mFailed) return traits_type::eof();
    if (mDescriptor >= 0) {
      if (!Drain()) return traits_type::eof();
    } else {
      mKept += static_cast<std::size_t>(pptr() - pbase());
      mBytes.resize(mBytes.size() * 2);
      setp(mBytes.data() + mKept, mBytes.data() + mBytes.size());
    }
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }

  int sync() override {
    if (mDescriptor < 0) return mFailed ? -1 : 0;
    return Drain() ? 0 : -1;
  }

 private:
  bool Drain() {
    if (!mFailed) mFailed = !WriteAll(mDescriptor, {pbase(), static_cast<std::size_t>(pptr() - pbase())});
    setp(mBytes.data(), mBytes.data() + mBytes.size());
    return !mFailed;
  }

  int mDescriptor;  // -1: kept in memory
  std::string mBytes;
  std::size_t mKept = 0;  // bytes kept before the put area
  bool mFailed = false;
};

namespace {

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
  errno = EEXIST;
  return -1;
}

// The reasons a folder takes no new file while a file in it may still be written.
bool FolderTakesNoNewFile(int error) {
  return error == EACCES || error == EPERM || error == EROFS || error == ENAMETOOLONG;
}

}  // namespace

ReplacingFile::ReplacingFile(const fs::path& path) : mTarget(ResolveTarget(path)), mStream(nullptr) {
  mStream.setstate(std::ios::badbit);
  struct stat existing {};
  const bool exists = ::stat(mTarget.c_str(), &existing) == 0;
  if (exists) {
    // The mode bits are looked at on their own: for root, access() grants everything.
    const bool writable = (existing.st_mode & kAnyWrite) != 0 && ::access(mTarget.c_str(), W_OK) == 0;
    if (!S_ISREG(existing.st_mode) || !writable) return;
    mMode = existing.st_mode & kPermissionBits;
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  mFileSizeSignalSaved = ::sigaction(SIGXFSZ, &ignore, &mFileSizeSignal) == 0;

  fs::path created;
  mDescriptor = CreateBeside(mTarget, exists ? &existing : nullptr, created);
  const int creationError = mDescriptor >= 0 ? 0 : errno;
  if (mDescriptor >= 0) {
    mCreated = std::move(created);
    mBuffer = std::make_unique<ContentBuffer>(mDescriptor);
  } else if (exists && FolderTakesNoNewFile(creationError)) {
    // Opened now, not truncated: it is cut to the new length only after the new text is in it.
    // Without waiting, and still the regular file it was (not a pipe put in its place). Also
    // for reading where it may be: where the disk cannot reserve room itself, the C library
    // reserves it by reading and writing single bytes.
    constexpr int kFlags = O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW;
    mDescriptor = ::open(mTarget.c_str(), O_RDWR | kFlags);
    if (mDescriptor < 0) mDescriptor = ::open(mTarget.c_str(), O_WRONLY | kFlags);
    struct stat opened {};
    if (mDescriptor >= 0 && (::fstat(mDescriptor, &opened) != 0 || !S_ISREG(opened.st_mode))) {
      ::close(mDescriptor);
      mDescriptor = -1;
    }
    if (mDescriptor >= 0) mBuffer = std::make_unique<ContentBuffer>(-1);
  }
  if (mBuffer) {
    mStream.rdbuf(mBuffer.get());
    mStream.clear();
  }
}

ReplacingFile::~ReplacingFile() {
  mStream.rdbuf(nullptr);
  if (mDescriptor >= 0) ::close(mDescriptor);
  if (!mCreated.empty() && !mCommitted) {
    std::error_code error;
    fs::remove(mCreated, error);
  }
  if (mFileSizeSignalSaved) ::sigaction(SIGXFSZ, &mFileSizeSignal, nullptr);
}

bool ReplacingFile::Commit() {
  if (!mBuffer || mCommitted || mStream.fail()) return false;
  mStream.flush();
  if (mStream.fail() || !mBuffer->Finish()) return false;
  mCommitted = mCreated.empty() ? CommitInPlace() : CommitBeside();
  return mCommitted;
}

bool ReplacingFile::CommitBeside() {
  const bool written = ::fsync(mDescriptor) == 0;
  const bool closed = ::close(mDescriptor) == 0;
  mDescriptor = -1;
  if (!written || !closed) return false;
  if (mMode != 0) static_cast<void>(::chmod(mCreated.c_str(), mMode));
  std::error_code error;
  fs::rename(mCreated, mTarget, error);
  return !error;
}

bool ReplacingFile::CommitInPlace() {
  const std::string_view text = mBuffer->Kept();
  struct stat before {};
  if (::fstat(mDescriptor, &before) != 0) return false;
  // The whole new length is taken on the disk first: a full disk or the file-size limit
  // fails here, with the old bytes untouched.
  if (!text.empty()) {
    const int reserved = ::posix_fallocate(mDescriptor, 0, static_cast<off_t>(text.size()));
    if (reserved != 0) {
      static_cast<void>(::ftruncate(mDescriptor, before.st_size));  // nothing of it may stay
      return false;
    }
  }
  // From the start: nothing has moved the offset of the descriptor opened for it.
  const bool written = WriteAll(mDescriptor, text) &&
                       ::ftruncate(mDescriptor, static_cast<off_t>(text.size())) == 0 &&
                       ::fsync(mDescriptor) == 0;
  const bool closed = ::close(mDescriptor) == 0;
  mDescriptor = -1;
  return written && closed;
}

bool ReplaceContent(const fs::path& target, std::string_view text) {
  ReplacingFile file(target);
  file.Stream().write(text.data(), static_cast<std::streamsize>(text.size()));
  return file.Commit();
}

}  // namespace files
