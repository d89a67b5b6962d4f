#pragma once
// The token stream of a project file: whitespace-delimited tokens read from the
// file in large blocks, as std::istream >> std::string would deliver them.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "scene/ProjectTokenSource.h"

class ProjectFileStream final : public ProjectTokenSource {
 public:
  // Longest token kept; the rest of a longer token is consumed and dropped.
  static constexpr std::size_t kMaxTokenBytes = std::size_t{16} << 20;

  ProjectFileStream() = default;
  // Opens the file; a file that does not open gives a stream without tokens.
  explicit ProjectFileStream(const std::string& path, std::size_t blockBytes = std::size_t{1} << 20);
  // Reads tokens from a copy of the text (tests, fuzzing).
  static ProjectFileStream FromText(std::string_view text);

  ProjectFileStream(ProjectFileStream&&) noexcept = default;
  ProjectFileStream& operator=(ProjectFileStream&&) noexcept = default;
  ~ProjectFileStream() override;

  bool IsOpen() const { return mFile != nullptr || mFromText; }
  // Size of the file in bytes, taken once when it was opened (0 when not open).
  std::int64_t Size() const override { return mSize; }

  // Reads the next token. False when none was delivered (end of file, read
  // error, a file that did not open); token is then empty. The view stays
  // valid until the next Read.
  bool Read(std::string_view& token) override;
  // True when the last Read reached the end of the file: no token, or a token
  // that ends at the very end of the file with no white space after it.
  bool ReachedEnd() const override { return mReachedEnd; }
  // Byte offset just after the last token delivered.
  std::int64_t Position() const override { return mPosition; }

 private:
  struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  bool Refill(std::size_t keepFrom);

  std::unique_ptr<std::FILE, FileCloser> mFile;
  std::unique_ptr<char[]> mBuffer;
  std::size_t mCapacity = 0;
  std::size_t mBegin = 0;         // next unread byte in the buffer
  std::size_t mEnd = 0;           // end of the valid bytes in the buffer
  std::int64_t mBufferOffset = 0;  // file offset of mBuffer[0]
  std::int64_t mSize = 0;
  std::int64_t mPosition = 0;
  bool mExhausted = true;  // nothing more to read from the file
  bool mFromText = false;
  bool mReachedEnd = false;
  std::string mLongToken;  // a token that did not fit the buffer
};
