#include "legacy/TextFileReader.h"

#include <cstring>

namespace pentaro {
namespace {

constexpr std::size_t BufferSize = 1 << 20;

}  // namespace

bool TextFileReader::Open(const std::filesystem::path& path) {
  file_.reset(std::fopen(path.c_str(), "rb"));
  position_ = end_ = 0;
  reachedEnd_ = file_ == nullptr;
  if (file_ && buffer_.empty()) buffer_.resize(BufferSize);
  return file_ != nullptr;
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

int TextFileReader::ReadUntil(std::string& text, bool stopAtComma) {
  text.clear();
  while (Fill()) {
    const char* begin = buffer_.data() + position_;
    const std::size_t available = end_ - position_;
    const char* stop = static_cast<const char*>(std::memchr(begin, '\n', available));
    if (stopAtComma) {
      const char* comma = static_cast<const char*>(std::memchr(begin, ',', stop ? stop - begin : available));
      if (comma) stop = comma;
    }
    if (!stop) {
      text.append(begin, available);
      position_ = end_;
      continue;
    }
    text.append(begin, stop);
    position_ += static_cast<std::size_t>(stop - begin);
    // The CR of a CR LF belongs to the line end.
    if (*stop == '\n' && !text.empty() && text.back() == '\r') text.pop_back();
    return static_cast<unsigned char>(*stop);
  }
  return -1;
}

void TextFileReader::ReadLine(std::string& line) {
  if (ReadUntil(line, false) == '\n') ++position_;
}

void TextFileReader::ReadField(std::string& field) {
  if (ReadUntil(field, true) == ',') ++position_;
}

}  // namespace pentaro
