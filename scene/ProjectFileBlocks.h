#pragma once
// A project file read in numbered blocks of equal size, each split into tokens
// and its tokens read as data lines. Worker threads prepare the blocks ahead
// of the reader, a few at a time; without workers the reader prepares each
// block when it asks for it. The results do not depend on who prepared them.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/util/OrderedBlocks.h"
#include "scene/DataLine.h"

// One block: whole tokens that start in it, the run of token bytes it starts
// with (the end of a token begun before, or a token of its own) and the token
// that runs past its end.
struct ProjectFileBlock : util::FileBlock {
  static constexpr std::size_t kNone = ~std::size_t{0};

  // Offsets within the block: blocks are never larger than kMostBlockBytes.
  struct alignas(64) Token {
    Token(const char* text, std::size_t begin, std::size_t end, std::size_t maxBytes);
    std::uint32_t begin;
    std::uint32_t end;  // one past its last byte; the token is cut to maxBytes
    projectfile::DataLine line;
  };
  static constexpr std::size_t kMostBlockBytes = std::size_t{1} << 31;

  std::size_t headEnd = 0;  // the bytes before the first white space
  std::size_t tailBegin = kNone;  // a token that goes on in the next block
  std::vector<Token> tokens;  // the whole tokens after the head
};

// Three cache lines a token.
static_assert(sizeof(ProjectFileBlock::Token) == 192);

class ProjectFileBlocks {
 public:
  // Blocks of blockBytes, at most ProjectFileBlock::kMostBlockBytes.
  // Reads the open file from its start; worker threads prepare blocks ahead.
  ProjectFileBlocks(std::FILE* file, std::size_t blockBytes, std::size_t maxTokenBytes, unsigned workers);
  // Reads a copy of the text.
  ProjectFileBlocks(std::string text, std::size_t blockBytes, std::size_t maxTokenBytes, unsigned workers);
  ~ProjectFileBlocks();
  ProjectFileBlocks(const ProjectFileBlocks&) = delete;
  ProjectFileBlocks& operator=(const ProjectFileBlocks&) = delete;

  // Block number n, prepared. Blocks are asked for in order 0, 1, 2, ... up to
  // the last; asking for one gives up the one before it.
  const ProjectFileBlock& Get(std::uint64_t number);

 private:
  void Split(ProjectFileBlock& block) const;

  const std::size_t mMaxTokenBytes;
  util::OrderedBlocks<ProjectFileBlock> mBlocks;
};
