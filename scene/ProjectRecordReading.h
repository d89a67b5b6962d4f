#pragma once
// Steps shared by the project-file record readers: lines split into fields,
// the name rule, stored points, colours and texture paths.
#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/math/Vector.h"
#include "scene/FieldSplitter.h"
#include "scene/ProjectNumbers.h"
#include "scene/ProjectTokenSource.h"

namespace projectfile {

// The first fields of a data line, split as FieldSplitter splits at ','
// (without copying the token) and read as numbers in the same pass; later
// fields are ignored.
class DataLine {
 public:
  static constexpr std::size_t kFields = 10;
  explicit DataLine(std::string_view token);
  // Field numbered from 1; empty when the line has fewer fields.
  std::string_view Field(std::size_t number) const {
    return number >= 1 && number <= mCount ? mFields[number - 1] : std::string_view{};
  }
  // The field read as atof reads it (0 when missing), rounded to float.
  float Float(std::size_t number) const {
    return number >= 1 && number <= mCount ? static_cast<float>(mValues[number - 1]) : 0.0f;
  }
  std::int32_t Int(std::size_t number) const { return ReadInt(Field(number)); }
  // The file point (x, y, z) of fields first..first+2 in stored axes (x, z, y).
  math::float3 StoredPoint(std::size_t first) const {
    return {Float(first), Float(first + 2), Float(first + 1)};
  }

 private:
  std::array<std::string_view, kFields> mFields{};
  std::array<double, kFields> mValues{};
  std::size_t mCount = 0;
};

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
