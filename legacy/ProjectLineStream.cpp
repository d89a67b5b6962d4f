/*
 * Serves a project file's lines and comma fields to the reader in file order, from blocks that
 * util::OrderedBlocks fetches by number and splits with SplitLines, on worker threads when Open
 * gives it any. NextLine serves each block's split lines in place; a line that starts in an
 * earlier block is gathered in mJoined until a block's headEnd closes it, and is then split by the
 * reader through TakeOwn. Take makes one line current, and TakeField, ReadLine and the Rest
 * readers move mCursor and mNextField through it before ConsumeLine records its end offset. Every
 * read first calls HaveLine, and once no line is found mReachedEnd stays set until the next Open.
 */
#include "legacy/ProjectLineStream.h"

#include <algorithm>
#include <cstring>

#include "legacy/Numbers.h"
#include "platform/util/Processors.h"

namespace pentaro {

// A block size of 0 becomes 1, so every block holds at least one byte.
ProjectLineStream::ProjectLineStream(std::size_t blockBytes, unsigned workers)
    : mBlockBytes(std::max<std::size_t>(blockBytes, 1)), mWorkers(workers) {}

ProjectLineStream::~ProjectLineStream() { Close(); }

bool ProjectLineStream::Open(const std::filesystem::path& path) {
  // Reopening first drops the previous file's blocks and line state.
  Close();
  // A pipe or a device could keep the reading waiting or growing for ever.
  mFile = files::OpenRegularFile(path, &mFileBytes);
  // A failed open leaves ReachedEnd true, so every read reports the end.
  mReachedEnd = mFile == nullptr;
  if (!mFile) return false;
  // Large blocks are read straight into place; small ones through the stream's buffer.
  if (mBlockBytes >= WorkerBlockBytes) std::setvbuf(mFile.get(), nullptr, _IONBF, 0);
  // An explicit worker count is capped at MostWorkers; MachineWorkers gets none for blocks below
  // WorkerBlockBytes and otherwise lets ReadAheadWorkers choose from the file size.
  unsigned workers = std::min(mWorkers, MostWorkers);
  if (mWorkers == MachineWorkers) {
    workers = mBlockBytes < WorkerBlockBytes
                  ? 0
                  : ReadAheadWorkers(static_cast<std::int64_t>(mFileBytes), mBlockBytes, MostWorkers);
  }
  mBlocks = std::make_unique<util::OrderedBlocks<LineBlock>>(mFile.get(), mBlockBytes, workers, &SplitLines);
  return true;
}

void ProjectLineStream::Close() {
  // The blocks go first, while the file they read is still open.
  mBlocks.reset();
  mFile.reset();
  mFileBytes = mConsumed = 0;
  mBlock = nullptr;
  mBlockNumber = 0;
  mNextLine = 0;
  mEnded = false;
  mJoined.clear();
  mHaveLine = false;
}

std::uint64_t ProjectLineStream::ConsumedBytes() const {
  // While a line is current, its start offset plus the cursor, capped at the next line's offset: a
  // line at 100 whose next starts at 110, read to cursor 4, gives 104.
  return mHaveLine ? mLineOffset + std::min<std::uint64_t>(mCursor, mLineNext - mLineOffset) : mConsumed;
}

std::uint64_t ProjectLineStream::RemainingBytes() const {
  const std::uint64_t consumed = ConsumedBytes();
  // Reads past the size seen at open give 0 rather than wrapping round.
  return mFileBytes > consumed ? mFileBytes - consumed : 0;
}

void ProjectLineStream::Take(const SplitLine& line, const char* text, const LineField* fields, bool terminated,
                             std::uint64_t offset, std::uint64_t next) {
  mLine = line;
  mText = text + line.begin;
  mFields = fields + line.firstField;
  mTerminated = terminated;
  mLineOffset = offset;
  mLineNext = next;
  mCursor = 0;
  mNextField = 0;
  mExhausted = false;
}

void ProjectLineStream::TakeOwn(std::string_view text, bool terminated, std::uint64_t offset, std::uint64_t next) {
  // Only a line ended by LF drops its CR, so CR LF is one line end while an unterminated last line
  // keeps its CR.
  if (terminated && !text.empty() && text.back() == '\r') text.remove_suffix(1);
  mOwnFields.clear();
  SplitLine line;
  line.length = text.size();
  SplitFields(text, line, mOwnFields);
  Take(line, text.data(), mOwnFields.data(), terminated, offset, next);
}

void ProjectLineStream::TakeJoined(bool terminated, std::uint64_t offset, std::uint64_t next) {
  // The line keeps its text while the next one is joined.
  mOwnLine.swap(mJoined);
  mJoined.clear();
  TakeOwn(mOwnLine, terminated, offset, next);
}

bool ProjectLineStream::TooLong(std::size_t lineBytes) {
  if (lineBytes <= MostLineBytes) return false;
  mEnded = true;
  mJoined.clear();
  mJoined.shrink_to_fit();
  return true;
}

bool ProjectLineStream::NextLine() {
  for (;;) {
    if (mEnded || !mBlocks) return false;
    if (!mBlock) {
      mBlock = &mBlocks->Get(mBlockNumber);
      mNextLine = 0;
      const std::uint64_t offset = static_cast<std::uint64_t>(mBlock->offset);
      // The file offset of the line's first byte, which lies in earlier blocks when text was
      // carried.
      const std::uint64_t start = offset - mJoined.size();
      const char* const text = mBlock->text.get();
      if (mBlock->headEnd < mBlock->size) {
        // The line begun before ends in this block.
        const std::uint64_t next = offset + mBlock->headEnd + 1;
        // The CR sits before the LF in this block, or, when the LF is the block's first byte, at
        // the end of the carried text.
        const bool cr = mBlock->headEnd > 0 ? text[mBlock->headEnd - 1] == '\r'
                                            : !mJoined.empty() && mJoined.back() == '\r';
        if (TooLong(mJoined.size() + mBlock->headEnd - (cr ? 1 : 0))) return false;
        if (mJoined.empty()) {
          TakeOwn(std::string_view(text, mBlock->headEnd), true, start, next);
        } else {
          mJoined.append(text, mBlock->headEnd);
          TakeJoined(true, start, next);
        }
        return true;
      }
      // Unless the file ends here, its last byte may be the CR of the line end.
      const std::size_t pending = mJoined.size() + mBlock->size;
      // pending == 0 is tested so the subtraction cannot wrap.
      if (TooLong(mBlock->last || pending == 0 ? pending : pending - 1)) return false;
      mJoined.append(text, mBlock->size);
      if (!mBlock->last) {
        mBlock = nullptr;
        ++mBlockNumber;
        continue;
      }
      // The file ends in a line without a line end.
      mEnded = true;
      // Nothing carried into the final block means no last line.
      if (mJoined.empty()) return false;
      TakeJoined(false, start, offset + mBlock->size);
      return true;
    }
    // Lines wholly inside the block are served from its split text and fields without copying.
    if (mNextLine < mBlock->lines.size()) {
      const SplitLine& line = mBlock->lines[mNextLine++];
      if (TooLong(line.length)) return false;
      const auto offset = static_cast<std::uint64_t>(mBlock->offset);
      Take(line, mBlock->text.get(), mBlock->fields.data(), true, offset + line.begin, offset + line.next);
      return true;
    }
    // The tail is what follows the block's last line end; it starts a line that goes on in the
    // next block.
    const char* const tail = mBlock->text.get() + mBlock->tailBegin;
    const std::size_t tailBytes = mBlock->size - mBlock->tailBegin;
    if (mBlock->last) {
      mEnded = true;
      if (tailBytes == 0 || TooLong(tailBytes)) return false;
      const std::uint64_t offset = static_cast<std::uint64_t>(mBlock->offset) + mBlock->tailBegin;
      TakeOwn(std::string_view(tail, tailBytes), false, offset, offset + tailBytes);
      return true;
    }
    mJoined.assign(tail, tailBytes);
    mBlock = nullptr;
    ++mBlockNumber;
  }
}

bool ProjectLineStream::HaveLine() {
  if (!mHaveLine) mHaveLine = NextLine();
  if (!mHaveLine) mReachedEnd = true;
  return mHaveLine;
}

void ProjectLineStream::ConsumeLine() {
  mHaveLine = false;
  // The consumed count moves past the line end, to the next line's offset.
  mConsumed = mLineNext;
  // Consuming a line with no line end is consuming the file's last bytes.
  if (!mTerminated) mReachedEnd = true;
}

ProjectLineStream::Field ProjectLineStream::TakeField() {
  if (!HaveLine()) return {};
  // Further fields of the line read empty.
  if (mExhausted) {
    if (!mTerminated) mReachedEnd = true;
    return {};
  }
  Field field;
  if (mNextField < mLine.fieldCount) {
    const LineField& kept = mFields[mNextField++];
    field = {std::string_view(mText + kept.start, kept.length), &kept};
    // moreFields means fields beyond those kept follow; the else branch splits them at the cursor,
    // which here skips past the comma.
    mExhausted = mNextField == mLine.fieldCount && !mLine.moreFields;
    mCursor = mExhausted ? mLine.length : kept.start + kept.length + 1;
  } else {
    // Beyond the fields kept: split here.
    const char* const from = mText + mCursor;
    const auto* comma = static_cast<const char*>(std::memchr(from, ',', mLine.length - mCursor));
    mExhausted = comma == nullptr;
    const std::size_t length = mExhausted ? mLine.length - mCursor : static_cast<std::size_t>(comma - from);
    field.text = std::string_view(from, length);
    mCursor = mExhausted ? mLine.length : mCursor + length + 1;
  }
  if (mExhausted && !mTerminated) mReachedEnd = true;
  return field;
}

std::string_view ProjectLineStream::ReadField() { return TakeField().text; }

float ProjectLineStream::FloatField() {
  const Field field = TakeField();
  // Kept fields carry numbers already read by the workers, so only fields beyond them are parsed
  // here.
  return field.kept ? field.kept->number : ParseFloat(field.text);
}

std::int32_t ProjectLineStream::IntField() {
  const Field field = TakeField();
  return field.kept ? field.kept->integer : ParseInt(field.text);
}

std::string_view ProjectLineStream::ReadLine() {
  if (!HaveLine()) return {};
  const std::size_t from = std::min(mCursor, mLine.length);
  ConsumeLine();
  return {mText + from, mLine.length - from};
}

// A number ends before any comma, so the rest of a line reads as its next field.
float ProjectLineStream::RestFloat() {
  if (!HaveLine()) return 0.0f;
  const bool atKept = !mExhausted && mNextField < mLine.fieldCount;
  // Otherwise ReadLine both yields the rest and consumes the line.
  const float value = atKept ? mFields[mNextField].number : ParseFloat(ReadLine());
  if (atKept) ConsumeLine();
  return value;
}

std::int32_t ProjectLineStream::RestInt() {
  if (!HaveLine()) return 0;
  const bool atKept = !mExhausted && mNextField < mLine.fieldCount;
  const std::int32_t value = atKept ? mFields[mNextField].integer : ParseInt(ReadLine());
  if (atKept) ConsumeLine();
  return value;
}

bool ProjectLineStream::HasMore() {
  if (!HaveLine()) return false;
  // An unterminated line read to its end has nothing left, which counts as meeting the end.
  if (mTerminated || mCursor < mLine.length) return true;
  mReachedEnd = true;
  return false;
}

}  // namespace pentaro
