/*
 * Splits blocks of text from a file or a string into tokens separated by white space; Split,
 * called by the block source on each block, also marks the head before the first white space and
 * any tail.
 */
#include "scene/ProjectFileBlocks.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string_view>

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
      // A byte b below 0x21 marks bit 7: 0x20 - 0x21 borrows to 0xFF and ~0x20 keeps bit 7, while
      // ~x clears it for bytes of 0x80 and up; borrows can falsely mark later bytes.
      const std::uint64_t t = (x - 0x2121212121212121ull) & ~x & 0x8080808080808080ull;
      if (t == 0) {
        p += 8;
        continue;
      }
      // On little-endian machines the lowest set bit belongs to the first byte: t = 0x8000 gives
      // 15 >> 3, byte 1.
      const std::size_t k = p + static_cast<std::size_t>(std::countr_zero(t) >> 3);
      // Control bytes such as 0 are marked too but are not white space, so the scan resumes after
      // them.
      if (IsSpace(text[k])) return k;
      p = k + 1;
    }
  }
  while (p != end && !IsSpace(text[p])) ++p;
  return p;
}

std::size_t BlockBytes(std::size_t wanted) { return std::min(wanted, ProjectFileBlock::kMostBlockBytes); }

}  // namespace

// The view keeps at most maxBytes: token 10..30 with maxBytes 8 views 8 bytes, while end stays 30.
ProjectFileBlock::Token::Token(const char* text, std::size_t first, std::size_t last, std::size_t maxBytes)
    : begin(static_cast<std::uint32_t>(first)),
      end(static_cast<std::uint32_t>(last)),
      line(std::string_view(text + first, std::min(last - first, maxBytes))) {}

ProjectFileBlocks::ProjectFileBlocks(std::FILE* file, std::size_t blockBytes, std::size_t maxTokenBytes,
                                     unsigned workers)
    : mMaxTokenBytes(maxTokenBytes),
      mBlocks(file, BlockBytes(blockBytes), workers, [this](ProjectFileBlock& b) { Split(b); }) {}

ProjectFileBlocks::ProjectFileBlocks(std::string text, std::size_t blockBytes, std::size_t maxTokenBytes,
                                     unsigned workers)
    : mMaxTokenBytes(maxTokenBytes),
      mBlocks(std::move(text), BlockBytes(blockBytes), workers, [this](ProjectFileBlock& b) { Split(b); }) {}

ProjectFileBlocks::~ProjectFileBlocks() = default;

const ProjectFileBlock& ProjectFileBlocks::Get(std::uint64_t number) { return mBlocks.Get(number); }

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
    // Unless the block is the last, a token reaching its end may go on in the next block, so it
    // becomes the tail, not a token.
    if (end == size && !block.last) {
      block.tailBegin = p;
      return;
    }
    block.tokens.emplace_back(text, p, end, mMaxTokenBytes);
    p = end;
  }
}
