#pragma once
// Project-file records written by tests: coordinates as in the file (x, y, z up),
// colours 0x00BBGGRR.
#include <string>
#include <vector>

namespace scene_test {

// One triangles item: each triangle as nine file coordinates.
inline std::string TrianglesRecord(const std::string& name, const std::vector<std::string>& triangles, int colour) {
  const std::string c = std::to_string(colour);
  std::string text = "\"Torvek\",\"T3\",2,4," + std::to_string(triangles.size()) + ",12\n0," + c + "," + c +
                     ",\"D1\"\n\"" + name + "\",\"TRANS\",\"D4\",#TRUE#\n";
  for (const std::string& t : triangles) text += t + "," + c + ",0,\"D1\"\n";
  return text;
}

// One lines item: each segment as six file coordinates.
inline std::string LinesRecord(const std::string& name, const std::vector<std::string>& segments, int colour) {
  std::string text = "\"Torvek\",\"LIN\",3,4," + std::to_string(segments.size()) + ",6\n" + std::to_string(colour) +
                     ",2,0,#FALSE#\n\"" + name + "\",0,0,\"\"\n#TRUE#,\"NOTRANS\",\"D3\",\"D4\"\n";
  for (const std::string& s : segments) text += s + "\n";
  return text;
}

}  // namespace scene_test
