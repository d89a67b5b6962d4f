#pragma once
// Reads a text file as the Windows text mode does: CR LF is one line end. Lines
// and comma-separated fields are read straight from the stream; once a read has
// met the end of the file, ReachedEnd stays true and every later read is empty.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace pentaro {

class TextFileReader {
 public:
  TextFileReader() = default;
  TextFileReader(const TextFileReader&) = delete;
  TextFileReader& operator=(const TextFileReader&) = delete;

  bool Open(const std::filesystem::path& path);
  bool IsOpen() const { return file_ != nullptr; }
  void Close() { file_.reset(); }

  // The characters up to the next line end, which is consumed and not kept.
  void ReadLine(std::string& line);
  // The characters up to the next comma, which is consumed. A line end also ends
  // the field but stays in the stream, so the line's further fields read empty and
  // its rest ends there.
  void ReadField(std::string& field);
  bool ReachedEnd() const { return reachedEnd_; }
  // Whether a character is left to read; looking at the end counts as meeting it.
  bool HasMore();

 private:
  struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  // Makes characters available; false (and ReachedEnd) at the end of the file.
  bool Fill();
  // Reads up to the first of the stop characters; returns it, or -1 at the end.
  int ReadUntil(std::string& text, bool stopAtComma);

  std::unique_ptr<std::FILE, FileCloser> file_;
  std::vector<char> buffer_;
  std::size_t position_ = 0, end_ = 0;
  bool reachedEnd_ = false;
};

}  // namespace pentaro
