#include "platform/files/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {
namespace {

// A descriptor of the regular file, blocking again, and its size; -1 when it is none.
int OpenRegularDescriptor(const std::filesystem::path& path, std::uint64_t* bytes) {
  // Looked at before it is opened, so that no device is opened at all; and again after,
  // should the name have changed in between.
  struct stat named {};
  if (::stat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) return -1;
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) return -1;
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(descriptor);
    return -1;
  }
  const int flags = ::fcntl(descriptor, F_GETFL);
  if (flags >= 0) static_cast<void>(::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK));
  if (bytes != nullptr) *bytes = static_cast<std::uint64_t>(status.st_size);
  return descriptor;
}

}  // namespace

FileHandle OpenRegularFile(const std::filesystem::path& path, std::uint64_t* bytes) {
  std::uint64_t size = 0;
  const int descriptor = OpenRegularDescriptor(path, &size);
  if (descriptor < 0) return nullptr;
  FileHandle file(::fdopen(descriptor, "rb"));
  if (!file) ::close(descriptor);
  if (file && bytes != nullptr) *bytes = size;
  return file;
}

WholeFile ReadWholeFile(const std::filesystem::path& path, std::size_t mostBytes, std::string& bytes) {
  bytes.clear();
  std::uint64_t size = 0;
  const FileHandle file = OpenRegularFile(path, &size);
  if (!file) return WholeFile::NotOpened;
  if (size > mostBytes) return WholeFile::TooLarge;
  bytes.resize(static_cast<std::size_t>(size));
  if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
    bytes.clear();
    return WholeFile::NotRead;
  }
  return WholeFile::Read;
}

bool IsRegularFile(const std::filesystem::path& path) {
  const int descriptor = OpenRegularDescriptor(path, nullptr);
  if (descriptor < 0) return false;
  ::close(descriptor);
  return true;
}

}  // namespace files
