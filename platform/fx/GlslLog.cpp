#include "platform/fx/GlslLog.h"

#include "platform/util/CharClasses.h"

namespace fx {
namespace {

// Past the digits from `at`, or npos when there is none.
std::size_t Digits(const std::string& line, std::size_t at) {
  const std::size_t start = at;
  while (at < line.size() && util::IsDigit(line[at])) ++at;
  return at == start ? std::string::npos : at;
}

// Past `c` at `at`, or npos.
std::size_t Char(const std::string& line, std::size_t at, char c) {
  return at < line.size() && line[at] == c ? at + 1 : std::string::npos;
}

struct LogLine {
  std::string number;
  std::string message;
};

// "0:12(5): message" (Mesa) or, with `nvidia`, "0(12) : message", starting at a
// number at the start of the line or after a blank; the first such place counts.
bool ParseLogLine(const std::string& line, bool nvidia, LogLine& parsed) {
  constexpr std::size_t npos = std::string::npos;
  for (std::size_t start = 0; start < line.size(); ++start) {
    if (!util::IsDigit(line[start]) || (start > 0 && !util::IsCSpace(line[start - 1]))) continue;
    std::size_t at = Digits(line, start);
    std::size_t numberStart = npos;
    std::size_t numberEnd = npos;
    if (nvidia) {
      at = at == npos ? npos : Char(line, at, '(');
      numberStart = at;
      at = at == npos ? npos : Digits(line, at);
      numberEnd = at;
      at = at == npos ? npos : Char(line, at, ')');
      at = at == npos ? npos : Char(line, util::SkipCSpaces(line, at), ':');
    } else {
      at = at == npos ? npos : Char(line, at, ':');
      numberStart = at;
      at = at == npos ? npos : Digits(line, at);
      numberEnd = at;
      at = at == npos ? npos : Char(line, at, '(');
      at = at == npos ? npos : Digits(line, at);
      at = at == npos ? npos : Char(line, at, ')');
      at = at == npos ? npos : Char(line, at, ':');
    }
    if (at == npos) continue;
    at = util::SkipCSpaces(line, at);
    // The message runs to the end of the line, without a line break in it.
    if (line.find_first_of("\r\n", at) != npos) continue;
    parsed.number = line.substr(numberStart, numberEnd - numberStart);
    parsed.message = line.substr(at);
    return true;
  }
  return false;
}

}  // namespace

std::string MapShaderLog(const std::string& log, const std::string& fileName, unsigned fallbackLine,
                         const std::string& context) {
  // The GPU layer may put the stage in front: "vertex shader: 0:12(5): error: ...".
  std::string result;
  std::size_t start = 0;
  while (start < log.size()) {
    auto end = log.find('\n', start);
    if (end == std::string::npos) end = log.size();
    std::string line = log.substr(start, end - start);
    start = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    LogLine parsed;
    if (ParseLogLine(line, false, parsed) || ParseLogLine(line, true, parsed)) {
      result += fileName + ":" + parsed.number + ": " + parsed.message + "\n";
    } else {
      result += fileName + ":" + std::to_string(fallbackLine) + ": " + context + ": " + line + "\n";
    }
  }
  return result;
}

}  // namespace fx
