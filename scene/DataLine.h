#pragma once
// A data line of a project file: its first fields, split at ',' as
// FieldSplitter splits them (without copying the token) and read as numbers
// in the same pass. Later fields are ignored. A line with the nine fields of a
// triangle's corners also gets the flat normal of that triangle where it is
// split; a shorter line works it out only when asked.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/math/Vector.h"

namespace projectfile {

class DataLine {
 public:
  static constexpr std::size_t kFields = 10;
  // Fields of a triangle line's corners.
  static constexpr std::size_t kTriangleFields = 9;

  DataLine() = default;
  // The view must outlive the line: its fields are views into it.
  explicit DataLine(std::string_view token);

  // Fields read: the non-empty ones, at most kFields.
  std::size_t FieldCount() const { return mCount; }
  // Field numbered from 1; empty when the line has fewer fields.
  std::string_view Field(std::size_t number) const {
    return Has(number) ? std::string_view(mText + mStart[number - 1], mLength[number - 1]) : std::string_view{};
  }
  // The field read as atof reads it, rounded to float (0 when missing).
  float Float(std::size_t number) const { return Has(number) ? mFloat[number - 1] : 0.0f; }
  // The field read as ReadInt reads it (0 when missing).
  std::int32_t Int(std::size_t number) const { return Has(number) ? mInt[number - 1] : 0; }
  // The file point (x, y, z) of fields first..first+2 in stored axes (x, z, y).
  math::float3 StoredPoint(std::size_t first) const { return {Float(first), Float(first + 2), Float(first + 1)}; }
  // FaceNormal of the stored points of fields 1, 4 and 7, as a triangle line
  // gives its triangle.
  math::float3 TriangleNormal() const {
    return mCount >= kTriangleFields ? mTriangleNormal : CornersNormal();
  }

 private:
  bool Has(std::size_t number) const { return number >= 1 && number <= mCount; }
  void Split(std::string_view token);
  math::float3 CornersNormal() const;

  // The numbers first: a reader of the numbers touches fewer cache lines.
  const char* mText = nullptr;
  std::uint32_t mCount = 0;
  math::float3 mTriangleNormal;  // set for lines of kTriangleFields or more
  // Filled for the first mCount fields only.
  std::array<float, kFields> mFloat;
  std::array<std::int32_t, kFields> mInt;
  std::array<std::uint32_t, kFields> mStart;
  std::array<std::uint32_t, kFields> mLength;
};

}  // namespace projectfile
