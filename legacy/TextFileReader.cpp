#include "legacy/TextFileReader.h"

#include <cstring>

#include "platform/files/RegularFile.h"

namespace pentaro {

bool TextFileReader::Open(const std::filesystem::path& path) {
  file_.reset();
  position_ = end_ = 0;
  fileBytes_ = consumed_ = 0;
  reachedEnd_ = true;
  file_ = files::OpenRegularFile(path, &fileBytes_);
  if (!file_) return false;
  reachedEnd_ = false;
  if (buffer_.empty()) buffer_.resize(blockBytes_);
  return true;
}

bool TextFileReader::Fill() {
  if (position_ < end_) return true;
  if (reachedEnd_ || !file_) {
    reachedEnd_ = true;
    return false;
  }
  position_ = 0;
  end_ = std::fread(buffer_.data(), 1, buffer_.size(), file_.get());
  if (end_ == 0) reachedEnd_ = true;
  return end_ > 0;
}

bool TextFileReader::HasMore() { return Fill(); }

std::string_view TextFileReader::ReadUntil(bool stopAtComma, int& stop) {
  bool spilled = false;
  while (Fill()) {
    const char* begin = buffer_.data() + position_;
    const std::size_t available = end_ - position_;
    const char* found = static_cast<const char*>(std::memchr(begin, '\n', available));
    if (stopAtComma) {
      const char* comma = static_cast<const char*>(std::memchr(begin, ',', found ? found - begin : available));
      if (comma) found = comma;
    }
    if (!found) {
      if (!spilled) spill_.clear();
      spill_.append(begin, available);
      spilled = true;
      Consume(available);
      continue;
    }
    const auto length = static_cast<std::size_t>(found - begin);
    Consume(length);
    stop = static_cast<unsigned char>(*found);
    std::string_view text(begin, length);
    if (spilled) {
      spill_.append(begin, length);
      text = spill_;
    }
    // The CR of a CR LF belongs to the line end.
    if (stop == '\n' && !text.empty() && text.back() == '\r') text.remove_suffix(1);
    return text;
  }
  stop = -1;
  return spilled ? std::string_view(spill_) : std::string_view();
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
