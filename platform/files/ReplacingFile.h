#pragma once
// Rewriting a file so that a failed or killed write leaves the old one whole: the
// text goes to a new file beside it, which takes its place once everything was
// written and is on the disk.
#include <csignal>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace files {

class ContentBuffer;

class ReplacingFile {
 public:
  // Prepares writing the target (a symbolic link: the file it names, made where it
  // does not exist yet; links that go round are refused). Refused when the target
  // exists and is not a regular file, or its mode gives nobody write permission, or
  // this process may not write it. Otherwise the text goes to a new file beside
  // the target, created empty with the target's mode and, where the process may
  // give it, the target's owner: a file without a name that gets one only when the
  // text is complete, or where the filesystem has no such files one named
  // ".NAME.saving-" and a number. What earlier saves of the target that were
  // killed half-way left by that name is removed first. Only where the folder takes
  // no new file (no permission, a read-only mount, a name too long for the new one)
  // is an existing target written in place: then the text is kept in memory and
  // written over the old one once its whole size is reserved on the disk. A full
  // disk or any other failure to make the new file refuses the save.
  explicit ReplacingFile(const std::filesystem::path& target);
  ~ReplacingFile();  // removes the new file unless it took the target's place
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Whether the text can be written: false when refused.
  bool IsOpen() const { return mBuffer != nullptr; }
  // Where the text goes; a stream that fails at once when refused.
  std::ostream& Stream() { return mStream; }

  // After the whole text was written: true when the target now holds exactly it,
  // on the disk (the new file synced, put in place, then its folder synced). False
  // leaves the target as it was (but for an I/O error or a kill in the middle of an
  // in-place write, which nothing can undo, or an error syncing the folder after the
  // new file took the target's place).
  bool Commit();

 private:
  bool CommitBeside();
  bool CommitInPlace();

  int mFolder = -1;  // the target's folder
  std::string mName;  // the target's name in it
  std::string mNewName;  // the new file's name while it has one and is not in place
  bool mBeside = false;  // the text goes to a new file, not in place
  int mDescriptor = -1;  // the new file, or the target written in place
  unsigned mMode = 0;  // the target's permission bits, given to the new file at the end
  std::unique_ptr<ContentBuffer> mBuffer;
  std::ostream mStream;
  bool mCommitted = false;
  // A write past the file-size limit fails (EFBIG) instead of ending the process.
  struct sigaction mFileSizeSignal {};
  bool mFileSizeSignalSaved = false;
};

// Replaces the file's content by the text as above; true when it holds exactly the text.
[[nodiscard]] bool ReplaceContent(const std::filesystem::path& target, std::string_view text);

}  // namespace files
