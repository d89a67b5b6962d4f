#pragma once
// Buffered file output with fast fixed-point numbers (three decimals), shared by
// the project writer and the model files of the same mesh. Derived is the class
// that adds its own pieces, so that every call chains on it.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace samples {

// A coordinate in thousandths, rounded as the files write it.
inline long long ToThousandths(double value) { return std::llround(value * 1000.0); }

template <class Derived>
class BufferedFile {
 public:
  explicit BufferedFile(const std::string& path) : mFile(std::fopen(path.c_str(), "wb")) {
    mBuffer.reserve(kFlush + 4096);
  }
  BufferedFile(const BufferedFile&) = delete;
  BufferedFile& operator=(const BufferedFile&) = delete;
  ~BufferedFile() { Close(); }
  bool IsOpen() const { return mFile != nullptr; }
  // False when the file could not be opened or a write failed.
  bool Close() {
    if (!mFile) return false;
    Flush();
    const bool ok = !mFailed && std::fclose(mFile) == 0;
    mFile = nullptr;
    return ok;
  }
  std::uint64_t Bytes() const { return mBytes + mBuffer.size(); }

  Derived& Text(const char* text) {
    mBuffer.append(text);
    return Self();
  }
  Derived& Text(const std::string& text) {
    mBuffer.append(text);
    return Self();
  }
  Derived& Int(long long value) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    mBuffer.append(digits, result.ptr);
    return Self();
  }
  // A number given in thousandths, with three decimals.
  Derived& Thousandths(long long thousandths) {
    if (thousandths < 0) {
      mBuffer.push_back('-');
      thousandths = -thousandths;
    }
    Int(thousandths / 1000);
    const int fraction = static_cast<int>(thousandths % 1000);
    const char tail[5] = {'.', static_cast<char>('0' + fraction / 100), static_cast<char>('0' + fraction / 10 % 10),
                          static_cast<char>('0' + fraction % 10), '\0'};
    mBuffer.append(tail);
    return Self();
  }
  Derived& Fixed(double value) { return Thousandths(ToThousandths(value)); }
  Derived& Comma() {
    mBuffer.push_back(',');
    return Self();
  }
  Derived& EndLine() {
    mBuffer.append("\r\n");
    return FlushWhenFull();
  }
  // Raw bytes (binary files).
  Derived& Raw(const void* data, std::size_t size) {
    mBuffer.append(static_cast<const char*>(data), size);
    return FlushWhenFull();
  }

 private:
  static constexpr std::size_t kFlush = std::size_t{1} << 20;
  Derived& Self() { return static_cast<Derived&>(*this); }
  Derived& FlushWhenFull() {
    if (mBuffer.size() >= kFlush) Flush();
    return Self();
  }
  void Flush() {
    if (mFile && !mBuffer.empty() && std::fwrite(mBuffer.data(), 1, mBuffer.size(), mFile) != mBuffer.size()) {
      mFailed = true;
    }
    mBytes += mBuffer.size();
    mBuffer.clear();
  }
  std::FILE* mFile;
  std::string mBuffer;
  std::uint64_t mBytes = 0;
  bool mFailed = false;
};

}  // namespace samples
