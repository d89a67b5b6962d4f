#include "platform/fx/GlslLog.h"

#include <regex>

namespace fx {

std::string MapShaderLog(const std::string& log, const std::string& fileName, unsigned fallbackLine,
                         const std::string& context) {
  // The GPU layer may put the stage in front: "vertex shader: 0:12(5): error: ...".
  static const std::regex mesa(R"((?:^|\s)\d+:(\d+)\(\d+\):\s*(.*)$)");
  static const std::regex nvidia(R"((?:^|\s)\d+\((\d+)\)\s*:\s*(.*)$)");
  std::string result;
  std::size_t start = 0;
  while (start < log.size()) {
    auto end = log.find('\n', start);
    if (end == std::string::npos) end = log.size();
    std::string line = log.substr(start, end - start);
    start = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    std::smatch m;
    if (std::regex_search(line, m, mesa) || std::regex_search(line, m, nvidia)) {
      result += fileName + ":" + m[1].str() + ": " + m[2].str() + "\n";
    } else {
      result += fileName + ":" + std::to_string(fallbackLine) + ": " + context + ": " + line + "\n";
    }
  }
  return result;
}

}  // namespace fx
