/*
 * Hands out the tokens of ProjectFileBlocks in file order. A token inside one block comes straight
 * from that block's list, together with the data line a worker already parsed. A token that
 * crosses block boundaries is gathered in mJoined from one block's tail and the following blocks'
 * heads, then parsed on the reader's thread. Blocks are requested only in rising order because
 * mBlockNumber never goes back, which is the order Get requires. Every delivered token is cut to
 * kMaxTokenBytes.
 */
#include "scene/ProjectFileStream.h"

#include <algorithm>

#include "platform/files/RegularFile.h"
#include "platform/util/PageWarmer.h"
#include "scene/ProjectFileBlocks.h"
#include "platform/util/Processors.h"

namespace {

// An explicit count is capped, so 12 becomes 7. Only kMachineWorkers lets the file size and block
// size decide.
unsigned WorkersFor(std::int64_t size, std::size_t blockBytes, unsigned workers) {
  if (workers != ProjectFileStream::kMachineWorkers) return std::min(workers, ProjectFileStream::kMostWorkers);
  return ReadAheadWorkers(size, blockBytes, ProjectFileStream::kMostWorkers);
}

}  // namespace

ProjectFileStream::ProjectFileStream() = default;

ProjectFileStream::ProjectFileStream(const std::string& path, std::size_t blockBytes, unsigned workers) {
  // A pipe, a device or a folder gives no tokens at once.
  std::uint64_t size = 0;
  mFile = files::OpenRegularFile(path, &size);
  if (!mFile) return;
  std::FILE* const file = mFile.get();
  // Unbuffered, so stdio keeps no buffer of its own for this file.
  std::setvbuf(file, nullptr, _IONBF, 0);
  mSize = static_cast<std::int64_t>(size);
  if (workers == kMachineWorkers) mWarmer = PageWarmer::ForFile(mSize);
  mBlocks = std::make_unique<ProjectFileBlocks>(file, blockBytes, kMaxTokenBytes,
                                                WorkersFor(mSize, blockBytes, workers));
}

ProjectFileStream ProjectFileStream::FromText(std::string_view text, std::size_t blockBytes, unsigned workers) {
  ProjectFileStream stream;
  stream.mSize = static_cast<std::int64_t>(text.size());
  stream.mBlocks = std::make_unique<ProjectFileBlocks>(std::string(text), blockBytes, kMaxTokenBytes,
                                                       WorkersFor(stream.mSize, blockBytes, workers));
  return stream;
}

ProjectFileStream::ProjectFileStream(ProjectFileStream&&) noexcept = default;
ProjectFileStream& ProjectFileStream::operator=(ProjectFileStream&&) noexcept = default;

ProjectFileStream::~ProjectFileStream() {
  mBlocks.reset();  // the workers stop before the file closes
}

bool ProjectFileStream::Read(std::string_view& token) {
  const bool delivered = Advance();
  token = mToken;
  return delivered;
}

const projectfile::DataLine* ProjectFileStream::ReadLine() { return Advance() ? mLine : nullptr; }

// The first call after a delivery starts a fresh token. Later bytes are cut so that the total
// never passes kMaxTokenBytes; the inner min keeps the subtraction from wrapping once the limit is
// reached.
void ProjectFileStream::Join(const char* bytes, std::size_t count) {
  if (!mJoining) {
    mJoined.clear();
    mJoining = true;
  }
  mJoined.append(bytes, std::min(count, kMaxTokenBytes - std::min(kMaxTokenBytes, mJoined.size())));
}

bool ProjectFileStream::Advance() {
  // Cleared first, so every false return leaves an empty token, no line and ReachedEnd true.
  mToken = {};
  mLine = nullptr;
  mReachedEnd = true;
  if (!mBlocks) return false;
  for (;;) {
    if (mBlock) {
      if (mNextToken < mBlock->tokens.size()) {
        const ProjectFileBlock::Token& token = mBlock->tokens[mNextToken++];
        // The lines were written on other processors: fetch ahead.
        if (mNextToken + 3 < mBlock->tokens.size()) __builtin_prefetch(&mBlock->tokens[mNextToken + 3]);
        mToken = std::string_view(mBlock->text.get() + token.begin,
                                  std::min<std::size_t>(token.end - token.begin, kMaxTokenBytes));
        mLine = &token.line;
        mPosition = mBlock->offset + static_cast<std::int64_t>(token.end);
        mReachedEnd = mBlock->last && token.end == mBlock->size;
        return true;
      }
      // The last block has no next block, so its tokens running out ends the stream.
      if (mBlock->last) return false;
      if (mBlock->tailBegin != ProjectFileBlock::kNone) {
        Join(mBlock->text.get() + mBlock->tailBegin, mBlock->size - mBlock->tailBegin);
      }
      ++mBlockNumber;
    }
    mBlock = &mBlocks->Get(mBlockNumber);
    mNextToken = 0;
    if (mBlock->headEnd > 0) Join(mBlock->text.get(), mBlock->headEnd);
    // A head that fills a block that is not the last may go on in the next one. With 4-byte
    // blocks, "abcdefghij x" has heads "abcd", "efgh" and "ij". The first two fill their blocks,
    // so joining continues; "ij" ends inside its block, so "abcdefghij" is delivered at position
    // 10.
    const bool goesOn = mBlock->headEnd == mBlock->size && !mBlock->last;
    if (mJoining && !goesOn) {
      mJoining = false;
      mJoinedLine = projectfile::DataLine(mJoined);
      mToken = mJoined;
      mLine = &mJoinedLine;
      mPosition = mBlock->offset + static_cast<std::int64_t>(mBlock->headEnd);
      mReachedEnd = mBlock->headEnd == mBlock->size;
      return true;
    }
  }
}
