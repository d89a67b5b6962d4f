/*
 * Test helpers that give a geometry object one named item, add segments and triangles to it,
 * capture what WriteRecord writes as a string, and split that string into CR LF lines. A test
 * builds with WithItem, adds shapes, calls Written, then checks the result of Lines. Any malformed
 * line ending is reported as a non-fatal test failure rather than stopping the test.
 */
#pragma once
// Objects filled as the drawing tools fill them, and the written text split into lines.
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "scene/ZuGeometryObject.h"

namespace writer_test {

inline constexpr math::float4 kYellow{1, 1, 0, 1};
inline constexpr math::float4 kRed{1, 0, 0, 1};

template <class Object>
std::unique_ptr<Object> WithItem(const std::string& name, std::int32_t colour1) {
  auto object = std::make_unique<Object>();
  auto item = std::make_unique<GeometryItem>();
  item->name = name;
  item->colour1 = colour1;
  object->AddItem(std::move(item));
  return object;
}

inline void AddSegment(ZuGeometryObject& object, math::float3 a, math::float3 b, math::float4 colour = kYellow) {
  // The bounds start inverted so that the first point sets both of them; the helper throws them
  // away after the call.
  math::float3 max{-FLT_MAX, -FLT_MAX, -FLT_MAX}, min{FLT_MAX, FLT_MAX, FLT_MAX};
  object.AddSegment(a, b, colour, false, max, min);
}

inline void AddTriangle(ZuGeometryObject& object, math::float3 a, math::float3 b, math::float3 c,
                        math::float4 colour = kRed) {
  math::float3 max{-FLT_MAX, -FLT_MAX, -FLT_MAX}, min{FLT_MAX, FLT_MAX, FLT_MAX};
  object.AddTriangle(a, b, c, colour, false, max, min);
}

inline std::string Written(ZuGeometryObject& object, ProgressWindow* progress = nullptr) {
  std::ostringstream out;
  object.WriteRecord(out, progress);
  return out.str();
}

// The lines of the text; every line must end with CR LF.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t end = text.find("\r\n", begin);
    if (end == std::string::npos) {
      // A trailing fragment without CR LF is reported and still kept as the last line, so the
      // test's checks can show it.
      ADD_FAILURE() << "text does not end with CR LF: " << text.substr(begin);
      lines.push_back(text.substr(begin));
      break;
    }
    const std::string line = text.substr(begin, end - begin);
    // A lone CR or LF inside a line is reported but does not split it.
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "bare line break in " << line;
    lines.push_back(line);
    // Skips the two bytes of CR LF; empty text returns no lines.
    begin = end + 2;
  }
  return lines;
}

}  // namespace writer_test
