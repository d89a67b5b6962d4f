#pragma once
// Disks that fail a save: a tmpfs of a few blocks and inodes, mounted in a mount
// namespace of this process alone (it ends with the process), filled up, made
// read-only or given a folder that takes no new file; and this thread without the
// permission override of root, so that a folder's mode counts for it too.
#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace tiny_disk {

// Moves this process into a mount namespace of its own, once: empty when it did,
// else what was not permitted.
inline const std::string& EnterPrivateMounts() {
  static const std::string refusal = []() -> std::string {
    if (::unshare(CLONE_NEWNS) != 0) return std::string("unshare(CLONE_NEWNS): ") + std::strerror(errno);
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      return std::string("mount --make-rprivate /: ") + std::strerror(errno);
    }
    return {};
  }();
  return refusal;
}

inline constexpr std::size_t kBlockBytes = 4096;

inline std::size_t BlocksOf(std::size_t bytes) { return (bytes + kBlockBytes - 1) / kBlockBytes; }

// A tmpfs on the folder while it lives; only after EnterPrivateMounts.
class TinyDisk {
 public:
  TinyDisk(std::filesystem::path folder, std::size_t bytes, int inodes) : mFolder(std::move(folder)) {
    std::filesystem::create_directories(mFolder);
    const std::string options = "size=" + std::to_string(bytes) + ",nr_inodes=" + std::to_string(inodes) + ",mode=0755";
    mMounted = ::mount("tmpfs", mFolder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
    if (!mMounted) mError = std::string("mount tmpfs: ") + std::strerror(errno);
  }
  ~TinyDisk() {
    if (mMounted) ::umount2(mFolder.c_str(), MNT_DETACH);
    std::error_code ignored;
    std::filesystem::remove(mFolder, ignored);
  }
  TinyDisk(const TinyDisk&) = delete;
  TinyDisk& operator=(const TinyDisk&) = delete;

  bool Mounted() const { return mMounted; }
  const std::string& Error() const { return mError; }
  const std::filesystem::path& Folder() const { return mFolder; }

  // Every free block taken by one file of filler bytes.
  void FillBlocks() {
    const int fd = ::open((mFolder / ".filler-blocks").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const std::vector<char> block(kBlockBytes, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    while (::write(fd, block.data(), 1) > 0) {  // the rest of its last block
    }
    ::close(fd);
  }
  // Every free inode taken by an empty file.
  void FillInodes() {
    for (int n = 0;; ++n) {
      const int fd = ::open((mFolder / (".filler-" + std::to_string(n))).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if (fd < 0) return;
      ::close(fd);
    }
  }
  bool MakeReadOnly() {
    return ::mount(nullptr, mFolder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
  }

 private:
  std::filesystem::path mFolder;
  bool mMounted = false;
  std::string mError;
};

// This thread without CAP_DAC_OVERRIDE while it lives: as root it may then no more
// make a file in a folder whose mode forbids it. The capability stays permitted and
// comes back at the end.
class WithoutPermissionOverride {
 public:
  WithoutPermissionOverride() {
    if (::syscall(SYS_capget, &mHeader, mSaved) != 0) return;
    __user_cap_data_struct lowered[2] = {mSaved[0], mSaved[1]};
    lowered[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
    mLowered = ::syscall(SYS_capset, &mHeader, lowered) == 0;
  }
  ~WithoutPermissionOverride() {
    if (mLowered) ::syscall(SYS_capset, &mHeader, mSaved);
  }
  WithoutPermissionOverride(const WithoutPermissionOverride&) = delete;
  WithoutPermissionOverride& operator=(const WithoutPermissionOverride&) = delete;

 private:
  __user_cap_header_struct mHeader{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct mSaved[2]{};
  bool mLowered = false;
};

}  // namespace tiny_disk
