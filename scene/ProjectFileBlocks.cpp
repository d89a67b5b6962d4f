#include "scene/ProjectFileBlocks.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string_view>
#include <sys/types.h>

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
std::size_t FindSpace(const char* text, std::size_t p, std::size_t end) {
  if constexpr (std::endian::native == std::endian::little) {
    while (p + 8 <= end) {
      std::uint64_t x;
      std::memcpy(&x, text + p, 8);
      const std::uint64_t t = (x - 0x2121212121212121ull) & ~x & 0x8080808080808080ull;
      if (t == 0) {
        p += 8;
        continue;
      }
      const std::size_t k = p + static_cast<std::size_t>(std::countr_zero(t) >> 3);
      if (IsSpace(text[k])) return k;
      p = k + 1;
    }
  }
  while (p != end && !IsSpace(text[p])) ++p;
  return p;
}

}  // namespace

ProjectFileBlock::Token::Token(const char* text, std::size_t first, std::size_t last, std::size_t maxBytes)
    : begin(first), end(last), line(std::string_view(text + first, std::min(last - first, maxBytes))) {}

ProjectFileBlocks::ProjectFileBlocks(std::FILE* file, std::size_t blockBytes, std::size_t maxTokenBytes,
                                     unsigned workers)
    : mFile(file), mBlockBytes(std::max<std::size_t>(blockBytes, 1)), mMaxTokenBytes(maxTokenBytes) {
  Start(workers);
}

ProjectFileBlocks::ProjectFileBlocks(std::string text, std::size_t blockBytes, std::size_t maxTokenBytes,
                                     unsigned workers)
    : mText(std::move(text)), mBlockBytes(std::max<std::size_t>(blockBytes, 1)), mMaxTokenBytes(maxTokenBytes) {
  Start(workers);
}

void ProjectFileBlocks::Start(unsigned workers) {
  const std::size_t entries = std::size_t{workers} + 2;
  mRing.resize(entries);
  for (ProjectFileBlock& block : mRing) block.text = std::make_unique<char[]>(mBlockBytes);
  mHeld.assign(entries, ~std::uint64_t{0});
  mReady.assign(entries, false);
  mWorkers.reserve(workers);
  for (unsigned i = 0; i < workers; ++i) mWorkers.emplace_back([this] { Work(); });
}

ProjectFileBlocks::~ProjectFileBlocks() {
  {
    const std::lock_guard lock(mMutex);
    mStopping = true;
  }
  mClaimable.notify_all();
  for (std::thread& worker : mWorkers) worker.join();
}

const ProjectFileBlock& ProjectFileBlocks::Get(std::uint64_t number) {
  std::unique_lock lock(mMutex);
  // The entry of the block before is free for a worker from now on.
  mInUse = number;
  if (mIdleWorkers > 0) mClaimable.notify_one();
  const std::size_t entry = number % mRing.size();
  while (mHeld[entry] != number || !mReady[entry]) {
    if (mNextClaim <= number) {
      Prepare(lock);
    } else {
      mReaderWaiting = true;
      mPrepared.wait(lock);
      mReaderWaiting = false;
    }
  }
  return mRing[entry];
}

void ProjectFileBlocks::Work() {
  std::unique_lock lock(mMutex);
  for (;;) {
    ++mIdleWorkers;
    mClaimable.wait(lock, [this] { return mStopping || (!mEndSeen && mNextClaim < mInUse + mRing.size()); });
    --mIdleWorkers;
    if (mStopping) return;
    Prepare(lock);
  }
}

void ProjectFileBlocks::Prepare(std::unique_lock<std::mutex>& lock) {
  const std::uint64_t number = mNextClaim++;
  const std::size_t entry = number % mRing.size();
  mHeld[entry] = number;
  mReady[entry] = false;
  ProjectFileBlock& block = mRing[entry];
  lock.unlock();
  block.offset = static_cast<std::int64_t>(number * mBlockBytes);
  block.size = ReadAt(block.offset, block.text.get());
  block.last = block.size < mBlockBytes;
  Split(block);
  lock.lock();
  mReady[entry] = true;
  if (block.last) mEndSeen = true;
  if (mReaderWaiting) mPrepared.notify_one();
}

std::size_t ProjectFileBlocks::ReadAt(std::int64_t offset, char* into) {
  if (!mFile) {
    const auto from = static_cast<std::size_t>(std::min<std::int64_t>(offset, static_cast<std::int64_t>(mText.size())));
    const std::size_t count = std::min(mBlockBytes, mText.size() - from);
    if (count > 0) std::memcpy(into, mText.data() + from, count);
    return count;
  }
  const std::lock_guard lock(mFileMutex);
  if (fseeko(mFile, static_cast<off_t>(offset), SEEK_SET) != 0) return 0;
  std::size_t got = 0;
  while (got < mBlockBytes) {
    const std::size_t read = std::fread(into + got, 1, mBlockBytes - got, mFile);
    if (read == 0) break;
    got += read;
  }
  return got;
}

void ProjectFileBlocks::Split(ProjectFileBlock& block) const {
  const char* const text = block.text.get();
  const std::size_t size = block.size;
  block.tokens.clear();
  block.tailBegin = ProjectFileBlock::kNone;
  block.headEnd = FindSpace(text, 0, size);
  std::size_t p = block.headEnd;
  for (;;) {
    while (p != size && IsSpace(text[p])) ++p;
    if (p == size) return;
    const std::size_t end = FindSpace(text, p, size);
    if (end == size && !block.last) {
      block.tailBegin = p;
      return;
    }
    block.tokens.emplace_back(text, p, end, mMaxTokenBytes);
    p = end;
  }
}
