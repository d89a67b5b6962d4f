#include "legacy/ProjectLineStream.h"

#include <algorithm>
#include <cstring>

#include "legacy/Numbers.h"
#include "platform/util/Processors.h"

namespace pentaro {

ProjectLineStream::ProjectLineStream(std::size_t blockBytes, unsigned workers)
    : blockBytes_(std::max<std::size_t>(blockBytes, 1)), workers_(workers) {}

ProjectLineStream::~ProjectLineStream() { Close(); }

bool ProjectLineStream::Open(const std::filesystem::path& path) {
  Close();
  // A pipe or a device could keep the reading waiting or growing for ever.
  file_ = files::OpenRegularFile(path, &fileBytes_);
  reachedEnd_ = file_ == nullptr;
  if (!file_) return false;
  // Large blocks are read straight into place; small ones through the stream's buffer.
  if (blockBytes_ >= WorkerBlockBytes) std::setvbuf(file_.get(), nullptr, _IONBF, 0);
  unsigned workers = std::min(workers_, MostWorkers);
  if (workers_ == MachineWorkers) {
    workers = blockBytes_ < WorkerBlockBytes
                  ? 0
                  : ReadAheadWorkers(static_cast<std::int64_t>(fileBytes_), blockBytes_, MostWorkers);
  }
  blocks_ = std::make_unique<util::OrderedBlocks<LineBlock>>(file_.get(), blockBytes_, workers, &SplitLines);
  return true;
}

void ProjectLineStream::Close() {
  blocks_.reset();
  file_.reset();
  fileBytes_ = consumed_ = 0;
  block_ = nullptr;
  blockNumber_ = 0;
  nextLine_ = 0;
  ended_ = false;
  joined_.clear();
  haveLine_ = false;
}

std::uint64_t ProjectLineStream::ConsumedBytes() const {
  return haveLine_ ? lineOffset_ + std::min<std::uint64_t>(cursor_, lineNext_ - lineOffset_) : consumed_;
}

std::uint64_t ProjectLineStream::RemainingBytes() const {
  const std::uint64_t consumed = ConsumedBytes();
  return fileBytes_ > consumed ? fileBytes_ - consumed : 0;
}

void ProjectLineStream::Take(const SplitLine& line, const char* text, const LineField* fields, bool terminated,
                             std::uint64_t offset, std::uint64_t next) {
  line_ = line;
  text_ = text + line.begin;
  fields_ = fields + line.firstField;
  terminated_ = terminated;
  lineOffset_ = offset;
  lineNext_ = next;
  cursor_ = 0;
  nextField_ = 0;
  exhausted_ = false;
}

void ProjectLineStream::TakeOwn(std::string_view text, bool terminated, std::uint64_t offset, std::uint64_t next) {
  if (terminated && !text.empty() && text.back() == '\r') text.remove_suffix(1);
  ownFields_.clear();
  SplitLine line;
  line.length = text.size();
  SplitFields(text, line, ownFields_);
  Take(line, text.data(), ownFields_.data(), terminated, offset, next);
}

void ProjectLineStream::TakeJoined(bool terminated, std::uint64_t offset, std::uint64_t next) {
  // The line keeps its text while the next one is joined.
  ownLine_.swap(joined_);
  joined_.clear();
  TakeOwn(ownLine_, terminated, offset, next);
}

bool ProjectLineStream::TooLong(std::size_t lineBytes) {
  if (lineBytes <= MostLineBytes) return false;
  ended_ = true;
  joined_.clear();
  joined_.shrink_to_fit();
  return true;
}

bool ProjectLineStream::NextLine() {
  for (;;) {
    if (ended_ || !blocks_) return false;
    if (!block_) {
      block_ = &blocks_->Get(blockNumber_);
      nextLine_ = 0;
      const std::uint64_t offset = static_cast<std::uint64_t>(block_->offset);
      const std::uint64_t start = offset - joined_.size();
      const char* const text = block_->text.get();
      if (block_->headEnd < block_->size) {
        // The line begun before ends in this block.
        const std::uint64_t next = offset + block_->headEnd + 1;
        const bool cr = block_->headEnd > 0 ? text[block_->headEnd - 1] == '\r'
                                            : !joined_.empty() && joined_.back() == '\r';
        if (TooLong(joined_.size() + block_->headEnd - (cr ? 1 : 0))) return false;
        if (joined_.empty()) {
          TakeOwn(std::string_view(text, block_->headEnd), true, start, next);
        } else {
          joined_.append(text, block_->headEnd);
          TakeJoined(true, start, next);
        }
        return true;
      }
      // Unless the file ends here, its last byte may be the CR of the line end.
      const std::size_t pending = joined_.size() + block_->size;
      if (TooLong(block_->last || pending == 0 ? pending : pending - 1)) return false;
      joined_.append(text, block_->size);
      if (!block_->last) {
        block_ = nullptr;
        ++blockNumber_;
        continue;
      }
      // The file ends in a line without a line end.
      ended_ = true;
      if (joined_.empty()) return false;
      TakeJoined(false, start, offset + block_->size);
      return true;
    }
    if (nextLine_ < block_->lines.size()) {
      const SplitLine& line = block_->lines[nextLine_++];
      if (TooLong(line.length)) return false;
      const auto offset = static_cast<std::uint64_t>(block_->offset);
      Take(line, block_->text.get(), block_->fields.data(), true, offset + line.begin, offset + line.next);
      return true;
    }
    const char* const tail = block_->text.get() + block_->tailBegin;
    const std::size_t tailBytes = block_->size - block_->tailBegin;
    if (block_->last) {
      ended_ = true;
      if (tailBytes == 0 || TooLong(tailBytes)) return false;
      const std::uint64_t offset = static_cast<std::uint64_t>(block_->offset) + block_->tailBegin;
      TakeOwn(std::string_view(tail, tailBytes), false, offset, offset + tailBytes);
      return true;
    }
    joined_.assign(tail, tailBytes);
    block_ = nullptr;
    ++blockNumber_;
  }
}

bool ProjectLineStream::HaveLine() {
  if (!haveLine_) haveLine_ = NextLine();
  if (!haveLine_) reachedEnd_ = true;
  return haveLine_;
}

void ProjectLineStream::ConsumeLine() {
  haveLine_ = false;
  consumed_ = lineNext_;
  if (!terminated_) reachedEnd_ = true;
}

ProjectLineStream::Field ProjectLineStream::TakeField() {
  if (!HaveLine()) return {};
  if (exhausted_) {
    if (!terminated_) reachedEnd_ = true;
    return {};
  }
  Field field;
  if (nextField_ < line_.fieldCount) {
    const LineField& kept = fields_[nextField_++];
    field = {std::string_view(text_ + kept.start, kept.length), &kept};
    exhausted_ = nextField_ == line_.fieldCount && !line_.moreFields;
    cursor_ = exhausted_ ? line_.length : kept.start + kept.length + 1;
  } else {
    // Beyond the fields kept: split here.
    const char* const from = text_ + cursor_;
    const auto* comma = static_cast<const char*>(std::memchr(from, ',', line_.length - cursor_));
    exhausted_ = comma == nullptr;
    const std::size_t length = exhausted_ ? line_.length - cursor_ : static_cast<std::size_t>(comma - from);
    field.text = std::string_view(from, length);
    cursor_ = exhausted_ ? line_.length : cursor_ + length + 1;
  }
  if (exhausted_ && !terminated_) reachedEnd_ = true;
  return field;
}

std::string_view ProjectLineStream::ReadField() { return TakeField().text; }

float ProjectLineStream::FloatField() {
  const Field field = TakeField();
  return field.kept ? field.kept->number : ParseFloat(field.text);
}

std::int32_t ProjectLineStream::IntField() {
  const Field field = TakeField();
  return field.kept ? field.kept->integer : ParseInt(field.text);
}

std::string_view ProjectLineStream::ReadLine() {
  if (!HaveLine()) return {};
  const std::size_t from = std::min(cursor_, line_.length);
  ConsumeLine();
  return {text_ + from, line_.length - from};
}

// A number ends before any comma, so the rest of a line reads as its next field.
float ProjectLineStream::RestFloat() {
  if (!HaveLine()) return 0.0f;
  const bool atKept = !exhausted_ && nextField_ < line_.fieldCount;
  const float value = atKept ? fields_[nextField_].number : ParseFloat(ReadLine());
  if (atKept) ConsumeLine();
  return value;
}

std::int32_t ProjectLineStream::RestInt() {
  if (!HaveLine()) return 0;
  const bool atKept = !exhausted_ && nextField_ < line_.fieldCount;
  const std::int32_t value = atKept ? fields_[nextField_].integer : ParseInt(ReadLine());
  if (atKept) ConsumeLine();
  return value;
}

bool ProjectLineStream::HasMore() {
  if (!HaveLine()) return false;
  if (terminated_ || cursor_ < line_.length) return true;
  reachedEnd_ = true;
  return false;
}

}  // namespace pentaro
