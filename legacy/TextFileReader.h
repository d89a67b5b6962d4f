#pragma once
// Reads a text file as the Windows text mode does: CR LF is one line end. Lines
// and comma-separated fields are read straight from the stream, in large blocks;
// a field or line that lies within one block is handed out as a view into it,
// only one that runs across blocks is copied. Once a read has met the end of the
// file, ReachedEnd stays true and every later read is empty.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/RegularFile.h"

class PageWarmer;

namespace pentaro {

class TextFileReader {
 public:
  static constexpr std::size_t DefaultBlockBytes = std::size_t{1} << 20;

  explicit TextFileReader(std::size_t blockBytes = DefaultBlockBytes) : mBlockBytes(blockBytes ? blockBytes : 1) {}
  TextFileReader(const TextFileReader&) = delete;
  TextFileReader& operator=(const TextFileReader&) = delete;

  // A regular file only: a pipe, a device or a folder gives false at once.
  [[nodiscard]] bool Open(const std::filesystem::path& path);
  bool IsOpen() const { return mFile != nullptr; }
  void Close() { mFile.reset(); }

  // The characters up to the next line end, which is consumed and not kept.
  // The view stays valid until the next read.
  std::string_view ReadLine();
  void ReadLine(std::string& line) { line.assign(ReadLine()); }
  // The characters up to the next comma, which is consumed. A line end also ends
  // the field but stays in the stream, so the line's further fields read empty and
  // its rest ends there. The view stays valid until the next read.
  std::string_view ReadField();
  void ReadField(std::string& field) { field.assign(ReadField()); }
  bool ReachedEnd() const { return mReachedEnd; }
  // Whether a character is left to read; looking at the end counts as meeting it.
  bool HasMore();
  // Bytes of the file not yet read, as its size was when it was opened.
  std::uint64_t RemainingBytes() const { return mFileBytes > mConsumed ? mFileBytes - mConsumed : 0; }
  std::uint64_t ConsumedBytes() const { return mConsumed; }
  // The warmer of the arrays this reading fills, if any; not owned.
  void SetPageWarmer(PageWarmer* warmer) { mWarmer = warmer; }
  PageWarmer* Warmer() const { return mWarmer; }

 private:
  // Makes characters available; false (and ReachedEnd) at the end of the file.
  bool Fill();
  // Reads up to the first of the stop characters, which stays unread; the stop
  // character, or -1 at the end.
  std::string_view ReadUntil(bool stopAtComma, int& stop);
  void Consume(std::size_t bytes) {
    mPosition += bytes;
    mConsumed += bytes;
  }

  std::size_t mBlockBytes;
  files::FileHandle mFile;
  std::vector<char> mBuffer;
  std::string mSpill;  // a field or line that runs across blocks
  std::size_t mPosition = 0, mEnd = 0;
  std::uint64_t mFileBytes = 0, mConsumed = 0;
  bool mReachedEnd = false;
  PageWarmer* mWarmer = nullptr;
};

}  // namespace pentaro
