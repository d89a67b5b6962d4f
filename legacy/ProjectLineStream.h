#pragma once
// The lines and comma fields of a project file as Pentaro reads them: the
// Windows text mode (CR LF is one line end), one line at a time in order, each
// line's fields read to a comma. Worker threads split blocks of the file into
// lines and fields and read the fields' numbers ahead of the reader; what the
// reader receives is the same as reading the file byte by byte in order. Once
// a read has met the end of the file, ReachedEnd stays true and every later
// read is empty. Only a regular file is opened, and a line longer than
// MostLineBytes is a read error: the reading ends before it, as at the end.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "legacy/LineBlocks.h"
#include "platform/files/RegularFile.h"

class PageWarmer;

namespace pentaro {

class ProjectLineStream {
 public:
  static constexpr std::size_t DefaultBlockBytes = std::size_t{256} << 10;
  // Workers by the machine and the file's size; none for blocks smaller than
  // WorkerBlockBytes, whose handing over would cost more than their parsing.
  static constexpr unsigned MachineWorkers = ~0u;
  static constexpr std::size_t WorkerBlockBytes = std::size_t{64} << 10;
  static constexpr unsigned MostWorkers = 7;
  // Far beyond the longest line of any record (a name, or twelve numbers).
  static constexpr std::size_t MostLineBytes = std::size_t{16} << 20;

  explicit ProjectLineStream(std::size_t blockBytes = DefaultBlockBytes, unsigned workers = MachineWorkers);
  ~ProjectLineStream();
  ProjectLineStream(const ProjectLineStream&) = delete;
  ProjectLineStream& operator=(const ProjectLineStream&) = delete;

  [[nodiscard]] bool Open(const std::filesystem::path& path);
  void Close();

  // The characters up to the next line end, which is consumed and not kept.
  // Views stay valid until the next read.
  std::string_view ReadLine();
  void ReadLine(std::string& line) { line.assign(ReadLine()); }
  // The characters up to the next comma, which is consumed. A line end also ends
  // the field but stays in the stream, so the line's further fields read empty
  // and its rest ends there.
  std::string_view ReadField();
  void ReadField(std::string& field) { field.assign(ReadField()); }
  // A field read as ParseFloat and ParseInt read it.
  float FloatField();
  std::int32_t IntField();
  // The rest of the line read as ParseFloat and ParseInt read it; the line end is consumed.
  float RestFloat();
  std::int32_t RestInt();

  bool ReachedEnd() const { return mReachedEnd; }
  // Whether a character is left to read; looking at the end counts as meeting it.
  bool HasMore();
  // Bytes of the file not yet read, as its size was when it was opened.
  std::uint64_t RemainingBytes() const;
  std::uint64_t ConsumedBytes() const;
  // The warmer of the arrays this reading fills, if any; not owned.
  void SetPageWarmer(PageWarmer* warmer) { mWarmer = warmer; }
  PageWarmer* Warmer() const { return mWarmer; }

 private:
  struct Field {
    std::string_view text;
    const LineField* kept = nullptr;  // its numbers, when the line keeps them
  };

  // Makes a line current unless one is; false at the end of the file.
  bool HaveLine();
  bool NextLine();
  // Ends the reading at a line of that many bytes (without its line end) when it is too long.
  bool TooLong(std::size_t lineBytes);
  // A line of the current block, or one whose fields the reader splits itself.
  void Take(const SplitLine& line, const char* text, const LineField* fields, bool terminated, std::uint64_t offset,
            std::uint64_t next);
  void TakeOwn(std::string_view text, bool terminated, std::uint64_t offset, std::uint64_t next);
  void TakeJoined(bool terminated, std::uint64_t offset, std::uint64_t next);
  Field TakeField();
  void ConsumeLine();

  std::size_t mBlockBytes;
  unsigned mWorkers;
  files::FileHandle mFile;
  std::unique_ptr<util::OrderedBlocks<LineBlock>> mBlocks;  // after the file: stops before it closes
  std::uint64_t mFileBytes = 0, mConsumed = 0;
  bool mReachedEnd = true;
  PageWarmer* mWarmer = nullptr;

  const LineBlock* mBlock = nullptr;
  std::uint64_t mBlockNumber = 0;
  std::size_t mNextLine = 0;
  bool mEnded = false;  // no line left
  std::string mJoined;  // the line that runs across blocks, while it is joined
  std::string mOwnLine;  // the current line when it ran across blocks
  std::vector<LineField> mOwnFields;

  // The current line and where its reading stands.
  bool mHaveLine = false;
  const char* mText = nullptr;
  SplitLine mLine;
  const LineField* mFields = nullptr;
  bool mTerminated = false;
  std::uint64_t mLineOffset = 0, mLineNext = 0;
  std::size_t mCursor = 0;
  std::uint32_t mNextField = 0;
  bool mExhausted = false;  // its last field was read
};

}  // namespace pentaro
