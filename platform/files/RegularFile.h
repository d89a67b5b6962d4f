#pragma once
// Files named by a user or by another file are read only when they are regular
// files: a pipe, a device or a folder could keep a reader waiting, or growing, for
// ever. The name is opened without waiting for a pipe's writer and then looked at.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace files {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// The file opened for reading in binary mode, or null (at once) when it does not
// open or is not a regular file; a symbolic link counts as the file it names.
// With bytes, its size when it was opened (untouched when it was not).
FileHandle OpenRegularFile(const std::filesystem::path& path, std::uint64_t* bytes = nullptr);

enum class WholeFile { Read, NotOpened, TooLarge, NotRead };
// Reads the regular file whole into bytes when it holds at most mostBytes.
WholeFile ReadWholeFile(const std::filesystem::path& path, std::size_t mostBytes, std::string& bytes);

// Whether OpenRegularFile would open it, for a path handed to a library that opens it itself.
bool IsRegularFile(const std::filesystem::path& path);

}  // namespace files
