/*
 * Reads tokens from a project file through the token source, splits each one into comma fields in
 * a splitter the caller owns, and builds texture paths from the project's directory. ReadName
 * depends on ReadSplitLine leaving the splitter empty at the end of the file, because that empty
 * splitter is what ends its joining loop.
 */
#include "scene/ProjectRecordReading.h"

#include <algorithm>

namespace projectfile {

bool SkipTokens(ProjectTokenSource& tokens, std::int32_t count) {
  std::string_view token;
  for (std::int32_t i = 0; i < count; ++i) {
    if (!tokens.Read(token)) return false;
  }
  return true;
}

bool ReadSplitLine(ProjectTokenSource& tokens, FieldSplitter& splitter) {
  std::string_view token;
  const bool delivered = tokens.Read(token);
  splitter.SetText(token);
  splitter.Split(',');
  return delivered;
}

std::string ReadName(ProjectTokenSource& tokens, FieldSplitter& splitter) {
  ReadSplitLine(tokens, splitter);
  if (splitter.Count() == 0) return {};
  // Fields are numbered from 1, so Field(1) is the first field of the token.
  std::string joined(splitter.Field(1));
  if (splitter.Count() == 1) {
    while (ReadSplitLine(tokens, splitter) && splitter.Count() > 0) {
      joined += ' ';
      joined += splitter.Field(1);
      // A token with several fields ends the name once its first field is joined. For example, the
      // tokens "Big and Rock",3 (with the quote marks) give "Big Rock".
      if (splitter.Count() != 1) break;
    }
  }
  return std::string(WithoutEnds(joined));
}

std::string ProjectDirectory(std::string_view path) {
  const auto last = path.find_last_of("\\/");
  // Adding 1 to last keeps the separator, so C:\p\x.prj gives C:\p\, which TexturePath can put
  // directly in front of a name.
  return last == std::string_view::npos ? std::string{} : std::string(path.substr(0, last + 1));
}

std::filesystem::path TexturePath(std::string_view directory, std::string_view name) {
  // A drive path counts as absolute only with a separator after the colon: C:\a.bmp is kept as it
  // is, while C:a.bmp is joined to the directory.
  const bool driveAbsolute = name.size() >= 3 && name[1] == ':' && (name[2] == '\\' || name[2] == '/');
  const bool rootAbsolute = !name.empty() && name[0] == '/';
  std::string text = driveAbsolute || rootAbsolute ? std::string(name) : std::string(directory) + std::string(name);
#ifndef _WIN32
  std::replace(text.begin(), text.end(), '\\', '/');
#endif
  return std::filesystem::path(text);
}

}  // namespace projectfile
