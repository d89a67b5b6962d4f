#include "platform/files/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {
namespace {

// A descriptor of the regular file, blocking again; -1 when it is none.
int OpenRegularDescriptor(const std::filesystem::path& path) {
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
  return descriptor;
}

}  // namespace

FileHandle OpenRegularFile(const std::filesystem::path& path) {
  const int descriptor = OpenRegularDescriptor(path);
  if (descriptor < 0) return nullptr;
  FileHandle file(::fdopen(descriptor, "rb"));
  if (!file) ::close(descriptor);
  return file;
}

WholeFile ReadWholeFile(const std::filesystem::path& path, std::size_t mostBytes, std::string& bytes) {
  bytes.clear();
  const FileHandle file = OpenRegularFile(path);
  if (!file) return WholeFile::NotOpened;
  struct stat status {};
  if (::fstat(::fileno(file.get()), &status) != 0 || status.st_size < 0) return WholeFile::NotRead;
  if (static_cast<std::uintmax_t>(status.st_size) > mostBytes) return WholeFile::TooLarge;
  bytes.resize(static_cast<std::size_t>(status.st_size));
  if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
    bytes.clear();
    return WholeFile::NotRead;
  }
  return WholeFile::Read;
}

bool IsRegularFile(const std::filesystem::path& path) {
  const int descriptor = OpenRegularDescriptor(path);
  if (descriptor < 0) return false;
  ::close(descriptor);
  return true;
}

}  // namespace files
