#pragma once
// Steps shared by the project-file record readers: lines split into fields,
// the name rule and texture paths.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "scene/DataLine.h"
#include "scene/FieldSplitter.h"
#include "scene/ProjectNumbers.h"
#include "scene/ProjectTokenSource.h"

namespace projectfile {

// Reads and drops count tokens; false when the file ended before.
bool SkipTokens(ProjectTokenSource& tokens, std::int32_t count);

// Reads one token into the splitter and splits it at ','; a missing token
// leaves no fields. Returns whether a token was delivered.
bool ReadSplitLine(ProjectTokenSource& tokens, FieldSplitter& splitter);

// Reads a name line by the name rule: a first token of one field is joined with
// the first fields of the following tokens up to a token with another number
// of fields; the result loses its first and last character.
std::string ReadName(ProjectTokenSource& tokens, FieldSplitter& splitter);

// The text without its first and last character; empty for fewer than two.
inline std::string_view WithoutEnds(std::string_view text) {
  return text.size() < 2 ? std::string_view{} : text.substr(1, text.size() - 2);
}

// The path up to and including its last '\' or '/'; empty when it has none.
std::string ProjectDirectory(std::string_view path);

// The file a texture name of a project in that directory refers to: the name
// itself when absolute (X:\..., X:/... or /...), else directory + name.
// Backslashes become '/' where they are no separator of the system.
std::filesystem::path TexturePath(std::string_view directory, std::string_view name);

}  // namespace projectfile
