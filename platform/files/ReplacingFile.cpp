#include "platform/files/ReplacingFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <random>
#include <streambuf>
#include <string>
#include <system_error>
#include <vector>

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
constexpr int kMostLinks = 40;  // as many as the kernel follows in one name
constexpr std::size_t kNumberDigits = 9;  // of a new file's name

// The file that the path names: symbolic links followed, also where the last one
// names nothing yet (a relative link read from the link's folder). Empty when the
// links go round or a link cannot be read.
fs::path FollowLinks(fs::path path) {
  for (int followed = 0; followed <= kMostLinks; ++followed) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::error_code error;
    const fs::path named = fs::read_symlink(path, error);
    if (error || named.empty()) return {};
    path = named.is_absolute() ? named : path.parent_path() / named;
  }
  return {};
}

// The target's folder, readable where it may be (to be listed and synced), else only to be named.
int OpenFolder(const fs::path& folder) {
  const char* name = folder.empty() ? "." : folder.c_str();
  const int descriptor = ::open(name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return descriptor >= 0 ? descriptor : ::open(name, O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// New files of a save of the target are named ".NAME.saving-" and a number.
std::string NewFileStem(const std::string& target) { return "." + target + ".saving-"; }

std::string FreshName(const std::string& stem) {
  const std::string number = std::to_string(std::random_device{}() % 1000000000u);
  return stem + std::string(kNumberDigits - number.size(), '0') + number;
}

bool IsNewFileName(std::string_view name, std::string_view stem) {
  if (!name.starts_with(stem)) return false;
  const std::string_view number = name.substr(stem.size());
  return !number.empty() && number.size() <= kNumberDigits &&
         std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Removes the file of that name when it is a regular file of this user that no save
// holds: a save locks its new file while it writes it, and the lock ends with its process.
void RemoveIfAbandoned(int folder, const std::string& name) {
  struct stat named {};
  if (::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (!S_ISREG(named.st_mode) || named.st_uid != ::geteuid() || named.st_nlink != 1) return;
  constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int descriptor = ::openat(folder, name.c_str(), O_RDONLY | kFlags);
  if (descriptor < 0) descriptor = ::openat(folder, name.c_str(), O_WRONLY | kFlags);
  if (descriptor < 0) return;
  struct stat opened {};
  struct stat still {};
  if (::fstat(descriptor, &opened) == 0 && SameFile(opened, named) && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0 &&
      ::fstatat(folder, name.c_str(), &still, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(still, opened)) {
    static_cast<void>(::unlinkat(folder, name.c_str(), 0));
  }
  ::close(descriptor);
}

// Removes what saves of the target that were ended half-way left beside it.
void RemoveLeftovers(int folder, const std::string& stem) {
  const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* directory = ::fdopendir(listing);
  if (directory == nullptr) {
    ::close(listing);
    return;
  }
  std::vector<std::string> leftovers;
  while (const dirent* entry = ::readdir(directory)) {
    if (IsNewFileName(entry->d_name, stem)) leftovers.emplace_back(entry->d_name);
  }
  ::closedir(directory);
  for (const std::string& name : leftovers) RemoveIfAbandoned(folder, name);
}

// Whether an unnamed file can be given a name later: by its descriptor, or through /proc.
bool CanBeNamed(int descriptor) {
  char named[PATH_MAX];
  const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
  return ::readlink(link.c_str(), named, sizeof named) > 0;
}

// Errors of a filesystem (or kernel) that has no unnamed files.
bool HasNoUnnamedFiles(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

// Creates a file of a fresh name in the folder, locked; -1 with errno when none can be made.
int CreateNamed(int folder, const std::string& stem, mode_t mode, std::string& named) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    named = FreshName(stem);
    const int descriptor = ::openat(folder, named.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (descriptor < 0) {
      if (errno != EEXIST) return -1;
      continue;
    }
    // Still under its name once locked: an earlier save's clean-up did not take it in between.
    struct stat opened {};
    struct stat still {};
    const int locked = ::flock(descriptor, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
    if (locked != EWOULDBLOCK && ::fstat(descriptor, &opened) == 0 &&
        ::fstatat(folder, named.c_str(), &still, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(opened, still)) {
      return descriptor;
    }
    ::close(descriptor);
  }
  errno = EEXIST;
  return -1;
}

// Creates the file that takes the text, empty, readable and writable by its owner and by
// nobody the target's mode leaves out, with the target's owner where the process may give
// it, and locked while this save holds it. It has no name until the whole text is in it,
// where the filesystem has such files; else a fresh name (named). -1 with errno when none
// can be made.
int CreateNewFile(int folder, const std::string& stem, const struct stat* existing, std::string& named) {
  // The owner must be able to write it until it is in place; others get no more than the target gives.
  const mode_t mode = existing ? ((existing->st_mode & 0777) | S_IRUSR | S_IWUSR) : kNewFileMode;
  int descriptor = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (descriptor >= 0 && !CanBeNamed(descriptor)) {
    ::close(descriptor);
    descriptor = -1;
    errno = EOPNOTSUPP;
  }
  if (descriptor >= 0) {
    // Nobody else can reach it before it has a name: the lock cannot be taken already.
    static_cast<void>(::flock(descriptor, LOCK_EX | LOCK_NB));
  } else {
    if (!HasNoUnnamedFiles(errno)) return -1;
    descriptor = CreateNamed(folder, stem, mode, named);
    if (descriptor < 0) return -1;
  }
  if (existing) {
    if (::fchown(descriptor, existing->st_uid, existing->st_gid) != 0) {
      // Not permitted: at least the group where the process belongs to it.
      static_cast<void>(::fchown(descriptor, static_cast<uid_t>(-1), existing->st_gid));
    }
  }
  return descriptor;
}

// Gives the unnamed file a fresh name in the folder; false with errno when it cannot.
bool NameUnnamed(int descriptor, int folder, const std::string& stem, std::string& named) {
  const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
  for (int attempt = 0; attempt < 100; ++attempt) {
    named = FreshName(stem);
    if (::linkat(descriptor, "", folder, named.c_str(), AT_EMPTY_PATH) == 0) return true;
    if (errno != EEXIST && ::linkat(AT_FDCWD, link.c_str(), folder, named.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno != EEXIST) break;
  }
  named.clear();
  return false;
}

// The folder's entries on the disk, so that a power loss keeps the new name. A folder
// opened only to be named, or one that has nothing to sync, is taken as it is.
bool SyncFolder(int folder) { return ::fsync(folder) == 0 || errno == EBADF || errno == EINVAL; }

// The reasons a folder takes no new file while a file in it may still be written.
bool FolderTakesNoNewFile(int error) {
  return error == EACCES || error == EPERM || error == EROFS || error == ENAMETOOLONG;
}

}  // namespace

ReplacingFile::ReplacingFile(const fs::path& path) : mStream(nullptr) {
  mStream.setstate(std::ios::badbit);
  const fs::path target = FollowLinks(path);
  mName = target.filename().string();
  if (mName.empty() || mName == "." || mName == "..") return;
  mFolder = OpenFolder(target.parent_path());
  if (mFolder < 0) return;
  struct stat existing {};
  const bool exists = ::fstatat(mFolder, mName.c_str(), &existing, 0) == 0;
  if (exists) {
    // The mode bits are looked at on their own: for root, access() grants everything.
    const bool writable = (existing.st_mode & kAnyWrite) != 0 && ::faccessat(mFolder, mName.c_str(), W_OK, 0) == 0;
    if (!S_ISREG(existing.st_mode) || !writable) return;
    mMode = existing.st_mode & kPermissionBits;
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  mFileSizeSignalSaved = ::sigaction(SIGXFSZ, &ignore, &mFileSizeSignal) == 0;

  const std::string stem = NewFileStem(mName);
  RemoveLeftovers(mFolder, stem);
  int creationError = ENAMETOOLONG;
  if (stem.size() + kNumberDigits <= NAME_MAX) {
    mDescriptor = CreateNewFile(mFolder, stem, exists ? &existing : nullptr, mNewName);
    creationError = mDescriptor >= 0 ? 0 : errno;
  }
  if (mDescriptor >= 0) {
    mBeside = true;
    mBuffer = std::make_unique<ContentBuffer>(mDescriptor);
  } else if (exists && FolderTakesNoNewFile(creationError)) {
    // Opened now, not truncated: it is cut to the new length only after the new text is in it.
    // Without waiting, and still the regular file it was (not a pipe put in its place). Also
    // for reading where it may be: where the disk cannot reserve room itself, the C library
    // reserves it by reading and writing single bytes.
    constexpr int kFlags = O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW;
    mDescriptor = ::openat(mFolder, mName.c_str(), O_RDWR | kFlags);
    if (mDescriptor < 0) mDescriptor = ::openat(mFolder, mName.c_str(), O_WRONLY | kFlags);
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
  if (!mNewName.empty() && !mCommitted) static_cast<void>(::unlinkat(mFolder, mNewName.c_str(), 0));
  if (mDescriptor >= 0) ::close(mDescriptor);
  if (mFolder >= 0) ::close(mFolder);
  if (mFileSizeSignalSaved) ::sigaction(SIGXFSZ, &mFileSizeSignal, nullptr);
}

bool ReplacingFile::Commit() {
  if (!mBuffer || mCommitted || mStream.fail()) return false;
  mStream.flush();
  if (mStream.fail() || !mBuffer->Finish()) return false;
  mCommitted = mBeside ? CommitBeside() : CommitInPlace();
  return mCommitted;
}

bool ReplacingFile::CommitBeside() {
  // The mode and the text on the disk, then the name, then the folder that holds the name.
  if (mMode != 0) static_cast<void>(::fchmod(mDescriptor, mMode));
  if (::fsync(mDescriptor) != 0) return false;
  if (mNewName.empty() && !NameUnnamed(mDescriptor, mFolder, NewFileStem(mName), mNewName)) return false;
  if (::renameat(mFolder, mNewName.c_str(), mFolder, mName.c_str()) != 0) return false;
  mNewName.clear();
  ::close(mDescriptor);  // all of it is on the disk: nothing left to report
  mDescriptor = -1;
  return SyncFolder(mFolder);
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
