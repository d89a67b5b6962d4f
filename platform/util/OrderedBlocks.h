#pragma once
// A file read in numbered blocks of equal size, each prepared by a splitting
// function of the caller. Worker threads read and prepare the blocks ahead of
// the one reader, a few at a time; without workers the reader prepares each
// block when it asks for it. The results do not depend on who prepared them.
// What a preparation throws (a splitting that runs out of memory) reaches the
// reader when it asks for that block; workers that cannot be started leave
// their share to the others and the reader.
#include <sys/types.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/util/Threads.h"

namespace util {

// The bytes of one block; Block types add what their splitting finds.
struct FileBlock {
  std::int64_t offset = 0;  // file offset of text[0]
  std::unique_ptr<char[]> text;
  std::size_t size = 0;  // bytes read; fewer than the block size only in the last block
  bool last = false;
};

template <class Block>
class OrderedBlocks {
 public:
  using Splitter = std::function<void(Block&)>;

  // Reads the open file (not owned) from its start.
  OrderedBlocks(std::FILE* file, std::size_t blockBytes, unsigned workers, Splitter split)
      : mFile(file), mBlockBytes(std::max<std::size_t>(blockBytes, 1)), mSplit(std::move(split)) {
    Start(workers);
  }
  // Reads a copy of the text.
  OrderedBlocks(std::string text, std::size_t blockBytes, unsigned workers, Splitter split)
      : mText(std::move(text)), mBlockBytes(std::max<std::size_t>(blockBytes, 1)), mSplit(std::move(split)) {
    Start(workers);
  }
  ~OrderedBlocks() {
    {
      const std::lock_guard lock(mMutex);
      mStopping = true;
    }
    mClaimable.notify_all();
    for (std::thread& worker : mWorkers) worker.join();
  }
  OrderedBlocks(const OrderedBlocks&) = delete;
  OrderedBlocks& operator=(const OrderedBlocks&) = delete;

  // The worker threads that started.
  unsigned Workers() const { return static_cast<unsigned>(mWorkers.size()); }

  // Block number n, prepared. Blocks are asked for in order 0, 1, 2, ... up to
  // the last; asking for one gives up the one before it. Throws what its
  // preparation threw.
  const Block& Get(std::uint64_t number) {
    std::unique_lock lock(mMutex);
    mInUse = number;
    // One wake for a batch of free entries: a woken worker passes it on, so the
    // reader seldom pays for waking a thread.
    if (mIdleWorkers > 0 && Claimable() >= mWakeBatch) mClaimable.notify_one();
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
    if (mFailures[entry]) std::rethrow_exception(mFailures[entry]);
    return mRing[entry];
  }

 private:
  void Start(unsigned workers) {
    const std::size_t entries = std::size_t{workers} + 2;
    mRing.resize(entries);
    for (Block& block : mRing) block.text = std::make_unique<char[]>(mBlockBytes);
    mHeld.assign(entries, ~std::uint64_t{0});
    mReady.assign(entries, false);
    mFailures.resize(entries);
    // Only the reader reads the batch, once the constructor is done.
    mWakeBatch = std::max(1u, StartThreads(mWorkers, workers, [this] { Work(); }) / 2);
  }

  void Work() {
    std::unique_lock lock(mMutex);
    for (;;) {
      ++mIdleWorkers;
      mClaimable.wait(lock, [this] { return mStopping || Claimable() > 0; });
      --mIdleWorkers;
      if (mStopping) return;
      if (mIdleWorkers > 0 && Claimable() > 1) mClaimable.notify_one();
      Prepare(lock);
    }
  }

  // Blocks a worker may claim now: the ring's entries after the reader's; none
  // after the last block or a failed one.
  std::uint64_t Claimable() const {
    const std::uint64_t end = mInUse + mRing.size();
    return mEndSeen || mNextClaim >= end ? 0 : end - mNextClaim;
  }

  // Claims the next block under the lock and prepares it outside it.
  void Prepare(std::unique_lock<std::mutex>& lock) {
    const std::uint64_t number = mNextClaim++;
    const std::size_t entry = number % mRing.size();
    mHeld[entry] = number;
    mReady[entry] = false;
    mFailures[entry] = nullptr;
    Block& block = mRing[entry];
    lock.unlock();
    std::exception_ptr failure;
    try {
      block.offset = static_cast<std::int64_t>(number * mBlockBytes);
      block.size = ReadAt(block.offset, block.text.get());
      block.last = block.size < mBlockBytes;
      mSplit(block);
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    mReady[entry] = true;
    mFailures[entry] = failure;
    // Nothing after a failed block is asked for.
    if (block.last || failure) mEndSeen = true;
    if (mReaderWaiting) mPrepared.notify_one();
  }

  std::size_t ReadAt(std::int64_t offset, char* into) {
    if (!mFile) {
      const auto from = static_cast<std::size_t>(std::min<std::int64_t>(offset, static_cast<std::int64_t>(mText.size())));
      const std::size_t count = std::min(mBlockBytes, mText.size() - from);
      if (count > 0) std::memcpy(into, mText.data() + from, count);
      return count;
    }
    const std::lock_guard lock(mFileMutex);
    // Blocks read in order need no seek (nor the loss of the stream's buffer).
    if (offset != mFilePosition) {
      mFilePosition = -1;
      if (fseeko(mFile, static_cast<off_t>(offset), SEEK_SET) != 0) return 0;
    }
    std::size_t got = 0;
    while (got < mBlockBytes) {
      const std::size_t read = std::fread(into + got, 1, mBlockBytes - got, mFile);
      if (read == 0) break;
      got += read;
    }
    mFilePosition = offset + static_cast<std::int64_t>(got);
    return got;
  }

  std::FILE* const mFile = nullptr;
  const std::string mText;
  std::mutex mFileMutex;
  std::int64_t mFilePosition = -1;  // where the file stands, -1 when unknown
  const std::size_t mBlockBytes;
  const Splitter mSplit;

  std::mutex mMutex;
  std::condition_variable mClaimable;
  std::condition_variable mPrepared;
  std::vector<Block> mRing;
  std::vector<std::uint64_t> mHeld;  // number of the block each ring entry holds once prepared
  std::vector<bool> mReady;
  std::vector<std::exception_ptr> mFailures;  // what the preparation of each entry's block threw
  std::uint64_t mNextClaim = 0;
  std::uint64_t mInUse = 0;  // the reader's block; entries of earlier blocks may be reused
  bool mEndSeen = false;  // a prepared block was the last, or failed
  bool mStopping = false;
  unsigned mIdleWorkers = 0;
  std::uint64_t mWakeBatch = 1;  // free entries the reader lets gather before it wakes a worker
  bool mReaderWaiting = false;
  std::vector<std::thread> mWorkers;
};

}  // namespace util
