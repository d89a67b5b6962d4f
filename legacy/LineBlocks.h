#pragma once
// Pentaro's lines and comma fields in one block of a project file, with each
// field's number read ahead: a line ends at LF and a CR just before the LF
// belongs to the line end; fields are split at every comma of the line.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/util/OrderedBlocks.h"

namespace pentaro {

// One comma field of a line, at its offset from the line's start.
struct LineField {
  std::size_t start = 0;
  std::size_t length = 0;
  float number = 0.0f;  // ParseFloat of the field
  std::int32_t integer = 0;  // ParseInt of the field
};

// A line: the first fields (at most MostFields) are kept with their numbers.
struct SplitLine {
  static constexpr std::size_t MostFields = 16;
  std::size_t begin = 0;  // offset of the text in its block (or its joined copy)
  std::size_t length = 0;  // without the line end
  std::size_t next = 0;  // offset just after its line end
  std::size_t firstField = 0;  // index of its first field in the fields of the block
  std::uint32_t fieldCount = 0;
  bool moreFields = false;  // a comma follows the last kept field
};

// Splits text into its fields, appending them to fields; the line's fieldCount
// and moreFields are set. A field begins after each comma; the last runs to the end.
void SplitFields(std::string_view text, SplitLine& line, std::vector<LineField>& fields);

// A block: the bytes up to its first LF (headEnd) continue the line begun
// before; the whole lines after it; from tailBegin the line that goes on in the
// next block, or in the last block the final line without a line end.
struct LineBlock : util::FileBlock {
  static constexpr std::size_t None = ~std::size_t{0};
  std::size_t headEnd = 0;  // the first LF, or size when the block has none
  std::size_t tailBegin = None;
  std::vector<SplitLine> lines;
  std::vector<LineField> fields;
};

void SplitLines(LineBlock& block);

}  // namespace pentaro
