#include "legacy/ConfigFile.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "legacy/Numbers.h"
#include "legacy/TextFileReader.h"
#include "platform/files/ReplacingFile.h"

namespace pentaro {
namespace {

// A settings file holds a few short lines: a page of buffer reads it at once.
constexpr std::size_t ConfigBlockBytes = 4096;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

constexpr std::array<std::string_view, 8> RewrittenKeys = {"color_r", "color_g", "color_b", "width",
                                                           "height",  "posx",    "posy",    "idioma"};

void InterpretLine(ViewerState& state, const std::string& raw) {
  const std::string line = TrimBlanks(raw);
  if (line.empty() || line[0] == '#') return;
  const std::size_t colon = line.find(':');
  if (colon == std::string::npos) return;
  state.configValues.try_emplace(TrimBlanks(line.substr(0, colon)), TrimBlanks(line.substr(colon + 1)));
}

const std::string* FindValue(const ViewerState& state, const char* key) {
  const auto it = state.configValues.find(key);
  return it == state.configValues.end() ? nullptr : &it->second;
}

std::uint32_t SizeValue(const std::string& text) {
  const auto value = static_cast<std::uint32_t>(ParseInt(text));
  return value < 200 ? 500 : value;
}

std::string FormatFloat(float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

// Where the value starts in a line that begins with the key: after " : " in the
// program's own layout, else after the colon and the blanks around it; npos when
// the key is followed by anything else, so the line is left as it is.
std::size_t ValueStart(const std::string& line, std::size_t keyLength) {
  if (line.compare(keyLength, 3, " : ") == 0) return keyLength + 3;
  std::size_t i = keyLength;
  while (i < line.size() && IsBlank(line[i])) ++i;
  if (i == line.size() || line[i] != ':') return std::string::npos;
  ++i;
  while (i < line.size() && IsBlank(line[i])) ++i;
  return i;
}

}  // namespace

std::string TrimBlanks(const std::string& text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

void ReadConfigFile(ViewerState& state) {
  TextFileReader file(ConfigBlockBytes);
  if (!file.Open(state.configFileName)) return;
  do {
    file.ReadLine(state.currentLine);
    state.configLines.push_back(state.currentLine);
    InterpretLine(state, state.currentLine);
  } while (!file.ReachedEnd());
}

void ApplyConfigSettings(ViewerState& state) {
  if (const auto* v = FindValue(state, "color_r")) state.backgroundColour.x = ParseFloat(*v);
  if (const auto* v = FindValue(state, "color_g")) state.backgroundColour.y = ParseFloat(*v);
  if (const auto* v = FindValue(state, "color_b")) state.backgroundColour.z = ParseFloat(*v);
  if (const auto* v = FindValue(state, "width")) state.windowWidth = SizeValue(*v);
  if (const auto* v = FindValue(state, "height")) state.windowHeight = SizeValue(*v);
  if (const auto* v = FindValue(state, "posx")) state.windowPosX = static_cast<std::uint32_t>(ParseInt(*v));
  if (const auto* v = FindValue(state, "posy")) state.windowPosY = static_cast<std::uint32_t>(ParseInt(*v));
  if (const auto* v = FindValue(state, "idioma")) {
    state.language = static_cast<std::uint32_t>(ParseInt(*v));
    if (state.language == 0) state.language = 1;
  }
  if (state.windowPosX >= state.windowWidth) state.windowPosX = state.windowPosY = 0;
  if (state.windowPosY >= state.windowHeight) state.windowPosX = state.windowPosY = 0;
}

bool RewriteConfigFile(ViewerState& state) {
  const WindowRect& rect = state.windowRect;
  state.windowPosX = static_cast<std::uint32_t>(rect.left);
  state.windowPosY = static_cast<std::uint32_t>(rect.top);
  state.windowWidth = static_cast<std::uint32_t>(rect.right) - static_cast<std::uint32_t>(rect.left);
  state.windowHeight = static_cast<std::uint32_t>(rect.bottom) - static_cast<std::uint32_t>(rect.top);
  if (!state.startDirectory.empty()) {
    std::error_code ignored;
    std::filesystem::current_path(state.startDirectory, ignored);
  }

  const std::array<std::string, 8> values = {
      FormatFloat(state.backgroundColour.x), FormatFloat(state.backgroundColour.y),
      FormatFloat(state.backgroundColour.z), std::to_string(state.windowWidth),
      std::to_string(state.windowHeight),    std::to_string(state.windowPosX),
      std::to_string(state.windowPosY),      std::to_string(state.language)};
  for (std::string& line : state.configLines) {
    for (std::size_t k = 0; k < RewrittenKeys.size(); ++k) {
      if (!line.starts_with(RewrittenKeys[k])) continue;
      const std::size_t start = ValueStart(line, RewrittenKeys[k].size());
      if (start != std::string::npos) line = line.substr(0, start) + values[k];
      break;
    }
  }

  // The lines go to a new file that takes the old one's place once all were written: a
  // failed write leaves the old settings whole, and a pipe or a device is not written.
  std::string text;
  for (std::size_t i = 0; i < state.configLines.size(); ++i) {
    text += state.configLines[i];
    if (i + 1 < state.configLines.size()) text += "\r\n";
  }
  return files::ReplaceContent(std::filesystem::path(state.configFileName), text);
}

}  // namespace pentaro
