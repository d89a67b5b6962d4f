/*
 * Implements the block reader. Open resets every counter before opening. Fill loads a new block
 * only once the current one is used up. ReadUntil scans the block with memchr and returns a view
 * into the block, or into mSpill pieced together when the text crosses a block edge. ReadLine and
 * ReadField then consume the stop character. mConsumed counts every byte passed, for
 * RemainingBytes.
 */
#include "legacy/TextFileReader.h"

#include <cstring>

#include "platform/files/RegularFile.h"

namespace pentaro {

bool TextFileReader::Open(const std::filesystem::path& path) {
  mFile.reset();
  mPosition = mEnd = 0;
  mFileBytes = mConsumed = 0;
  // Set before the attempt, so a failed open leaves the reader at its end and every read empty.
  mReachedEnd = true;
  mFile = files::OpenRegularFile(path, &mFileBytes);
  if (!mFile) return false;
  mReachedEnd = false;
  // The buffer is sized once; a later Open reuses it.
  if (mBuffer.empty()) mBuffer.resize(mBlockBytes);
  return true;
}

bool TextFileReader::Fill() {
  if (mPosition < mEnd) return true;
  if (mReachedEnd || !mFile) {
    mReachedEnd = true;
    return false;
  }
  mPosition = 0;
  mEnd = std::fread(mBuffer.data(), 1, mBuffer.size(), mFile.get());
  if (mEnd == 0) mReachedEnd = true;
  return mEnd > 0;
}

bool TextFileReader::HasMore() { return Fill(); }

std::string_view TextFileReader::ReadUntil(bool stopAtComma, int& stop) {
  bool spilled = false;
  while (Fill()) {
    const char* begin = mBuffer.data() + mPosition;
    const std::size_t available = mEnd - mPosition;
    const char* found = static_cast<const char*>(std::memchr(begin, '\n', available));
    if (stopAtComma) {
      // The comma search stops at the newline, so a comma of the next line cannot end this field.
      const char* comma = static_cast<const char*>(std::memchr(begin, ',', found ? found - begin : available));
      if (comma) found = comma;
    }
    if (!found) {
      // The first piece of a crossing text drops whatever an earlier read left in mSpill.
      if (!spilled) mSpill.clear();
      mSpill.append(begin, available);
      spilled = true;
      Consume(available);
      continue;
    }
    const auto length = static_cast<std::size_t>(found - begin);
    Consume(length);
    stop = static_cast<unsigned char>(*found);
    std::string_view text(begin, length);
    if (spilled) {
      mSpill.append(begin, length);
      text = mSpill;
    }
    // The CR of a CR LF belongs to the line end.
    if (stop == '\n' && !text.empty() && text.back() == '\r') text.remove_suffix(1);
    return text;
  }
  stop = -1;
  // A last line or field without a terminator is still returned, from mSpill, with stop -1.
  return spilled ? std::string_view(mSpill) : std::string_view();
}

std::string_view TextFileReader::ReadLine() {
  int stop = -1;
  const std::string_view line = ReadUntil(false, stop);
  if (stop == '\n') Consume(1);
  return line;
}

std::string_view TextFileReader::ReadField() {
  int stop = -1;
  const std::string_view field = ReadUntil(true, stop);
  if (stop == ',') Consume(1);
  return field;
}

}  // namespace pentaro
