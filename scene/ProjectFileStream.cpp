#include "scene/ProjectFileStream.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>


namespace {

// White space of the classic locale: blank, \t, \n, \v, \f, \r.
constexpr std::array<bool, 256> kSpaceTable = [] {
  std::array<bool, 256> table{};
  for (const unsigned char c : {' ', '\t', '\n', '\v', '\f', '\r'}) table[c] = true;
  return table;
}();

inline bool IsSpace(char c) { return kSpaceTable[static_cast<unsigned char>(c)]; }

// The first white space in [p, end), or end. Eight bytes at a time: a byte
// below 0x21 sets its high bit in t, and the lowest such byte is exact.
std::size_t FindSpace(const char* buffer, std::size_t p, std::size_t end) {
  if constexpr (std::endian::native == std::endian::little) {
    while (p + 8 <= end) {
      std::uint64_t x;
      std::memcpy(&x, buffer + p, 8);
      const std::uint64_t t = (x - 0x2121212121212121ull) & ~x & 0x8080808080808080ull;
      if (t == 0) {
        p += 8;
        continue;
      }
      const std::size_t k = p + static_cast<std::size_t>(std::countr_zero(t) >> 3);
      if (IsSpace(buffer[k])) return k;
      p = k + 1;
    }
  }
  while (p != end && !IsSpace(buffer[p])) ++p;
  return p;
}

}  // namespace

ProjectFileStream::ProjectFileStream(const std::string& path, std::size_t blockBytes) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return;
  mFile.reset(file);
  std::setvbuf(file, nullptr, _IONBF, 0);
  if (std::fseek(file, 0, SEEK_END) == 0) {
    const long size = std::ftell(file);
    mSize = size > 0 ? size : 0;
  }
  std::fseek(file, 0, SEEK_SET);
  mCapacity = std::max<std::size_t>(blockBytes, 64);
  mBuffer = std::make_unique<char[]>(mCapacity);
  mExhausted = false;
}

ProjectFileStream ProjectFileStream::FromText(std::string_view text) {
  ProjectFileStream stream;
  stream.mFromText = true;
  stream.mCapacity = text.size();
  stream.mBuffer = std::make_unique<char[]>(std::max<std::size_t>(text.size(), 1));
  if (!text.empty()) std::memcpy(stream.mBuffer.get(), text.data(), text.size());
  stream.mEnd = text.size();
  stream.mSize = static_cast<std::int64_t>(text.size());
  return stream;
}

ProjectFileStream::~ProjectFileStream() = default;

bool ProjectFileStream::Refill(std::size_t keepFrom) {
  char* const buffer = mBuffer.get();
  const std::size_t kept = mEnd - keepFrom;
  if (kept > 0 && keepFrom > 0) std::memmove(buffer, buffer + keepFrom, kept);
  mBufferOffset += static_cast<std::int64_t>(keepFrom);
  mBegin -= keepFrom;
  mEnd = kept;
  if (mExhausted) return false;
  const std::size_t got = std::fread(buffer + mEnd, 1, mCapacity - mEnd, mFile.get());
  if (got == 0) {
    mExhausted = true;
    return false;
  }
  mEnd += got;
  return true;
}

bool ProjectFileStream::Read(std::string_view& token) {
  const char* const buffer = mBuffer.get();
  for (;;) {
    while (mBegin != mEnd && IsSpace(buffer[mBegin])) ++mBegin;
    if (mBegin != mEnd) break;
    if (!Refill(mEnd)) {
      mReachedEnd = true;
      token = {};
      return false;
    }
  }
  std::size_t start = mBegin;
  bool spilled = false;
  mLongToken.clear();
  const auto spill = [&](std::size_t from, std::size_t to) {
    const std::size_t room = kMaxTokenBytes - std::min(kMaxTokenBytes, mLongToken.size());
    mLongToken.append(buffer + from, std::min(room, to - from));
    spilled = true;
  };
  mReachedEnd = false;
  for (;;) {
    const std::size_t p = FindSpace(buffer, mBegin, mEnd);
    mBegin = p;
    if (p != mEnd) break;
    if (!mExhausted && start == 0 && mEnd == mCapacity) {
      // The token fills the whole buffer: keep it aside and read on.
      spill(0, mEnd);
      start = mEnd;
    }
    const bool more = Refill(start);
    start = 0;
    if (!more) {
      mReachedEnd = true;
      break;
    }
  }
  if (spilled) {
    spill(start, mBegin);
    token = mLongToken;
  } else {
    token = std::string_view(buffer + start, std::min(mBegin - start, kMaxTokenBytes));
  }
  mPosition = mBufferOffset + static_cast<std::int64_t>(mBegin);
  return true;
}
