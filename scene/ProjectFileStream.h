#pragma once
// The token stream of a project file: whitespace-delimited tokens as
// std::istream >> std::string delivers them, each also read as a data line.
// Worker threads read, split and parse blocks of the file ahead of the reader;
// what the reader receives is the same as reading the file in order. A large
// file also brings the page warmers for the arrays its records fill; the
// workers and warmers together leave the reader its own processor.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "platform/files/RegularFile.h"
#include "scene/DataLine.h"
#include "scene/ProjectTokenSource.h"

class PageWarmer;
class ProjectFileBlocks;
struct ProjectFileBlock;

class ProjectFileStream final : public ProjectTokenSource {
 public:
  // Longest token kept; the rest of a longer token is consumed and dropped.
  static constexpr std::size_t kMaxTokenBytes = std::size_t{16} << 20;
  static constexpr std::size_t kBlockBytes = std::size_t{256} << 10;
  // Workers and page warmers by the machine and the file's size
  // (ReadAheadWorkers, PageWarmerThreads); workers at most kMostWorkers.
  static constexpr unsigned kMachineWorkers = ~0u;
  static constexpr unsigned kMostWorkers = 7;

  ProjectFileStream();
  // Opens the file; a file that does not open or is not a regular file gives a
  // stream without tokens. Page warmers come only with the machine's workers.
  explicit ProjectFileStream(const std::string& path, std::size_t blockBytes = kBlockBytes,
                             unsigned workers = kMachineWorkers);
  // Reads tokens from a copy of the text (tests, fuzzing).
  static ProjectFileStream FromText(std::string_view text, std::size_t blockBytes = kBlockBytes,
                                    unsigned workers = 0);

  ProjectFileStream(ProjectFileStream&&) noexcept;
  ProjectFileStream& operator=(ProjectFileStream&&) noexcept;
  ~ProjectFileStream() override;

  bool IsOpen() const { return mBlocks != nullptr; }
  // Size of the file in bytes, taken once when it was opened (0 when not open).
  std::int64_t Size() const override { return mSize; }

  // Reads the next token. False when none was delivered (end of file, read
  // error, a file that did not open); token is then empty. The view stays
  // valid until the next Read.
  bool Read(std::string_view& token) override;
  const projectfile::DataLine* ReadLine() override;
  // True when the last Read reached the end of the file: no token, or a token
  // that ends at the very end of the file with no white space after it.
  bool ReachedEnd() const override { return mReachedEnd; }
  // Byte offset just after the last token delivered.
  std::int64_t Position() const override { return mPosition; }
  PageWarmer* Warmer() const override { return mWarmer.get(); }

 private:
  // Moves to the next token; false at the end.
  bool Advance();
  // Adds bytes to the token that spans blocks.
  void Join(const char* bytes, std::size_t count);

  std::unique_ptr<PageWarmer> mWarmer;
  files::FileHandle mFile;
  std::unique_ptr<ProjectFileBlocks> mBlocks;  // declared after the file: stops before it closes
  std::int64_t mSize = 0;
  const ProjectFileBlock* mBlock = nullptr;  // the block tokens are taken from
  std::uint64_t mBlockNumber = 0;
  std::size_t mNextToken = 0;
  std::string mJoined;  // a token that spans blocks
  bool mJoining = false;
  projectfile::DataLine mJoinedLine;
  std::string_view mToken;
  const projectfile::DataLine* mLine = nullptr;
  std::int64_t mPosition = 0;
  bool mReachedEnd = false;
};
