#pragma once
// Rewriting a file so that a failed write leaves the old one whole: the text goes
// to a new file beside it, which takes its place once everything was written.
#include <filesystem>

namespace files {

class ReplacingFile {
 public:
  // Prepares writing the target (a symbolic link: the file it names). Refused
  // when the target exists and is not a regular file, or its mode gives nobody
  // write permission, or this process may not write it. Otherwise the file to
  // write is a new one beside the target, created empty with the target's mode
  // and, where the process may give it, the target's owner; when no file can be
  // created there, the target itself, written in place.
  explicit ReplacingFile(const std::filesystem::path& target);
  ~ReplacingFile();  // removes the new file unless it took the target's place
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  bool Refused() const { return mRefused; }
  // The file to open for writing (truncating); empty when refused.
  const std::filesystem::path& WritePath() const { return mWritePath; }

  // After everything was written and closed: the new file takes the target's
  // place. True when it did, or when the target was written in place.
  bool Commit();

 private:
  std::filesystem::path mTarget;
  std::filesystem::path mWritePath;
  bool mRefused = false;
  bool mCommitted = false;
  unsigned mMode = 0;  // the target's permission bits, given to the new file at the end
};

}  // namespace files
