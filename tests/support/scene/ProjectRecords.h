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

// A small project with every kind of element: two triangle items, lines,
// surfaces, blocks, points and a drill hole with its name.
inline std::string EveryKindProject() {
  return "\"Torvek\",\"T3\",2,4,2,12\n0,255,255,\"D1\"\n\"Pit\",\"TRANS\",\"D4\",#TRUE#\n"
         "0,0,0,100,0,0,100,100,0,255,0,\"D1\"\n0,0,0,100,100,0,0,100,0,255,0,\"D1\"\n"
         "\"Torvek\",\"T3\",2,4,1,12\n0,65280,65280,\"D1\"\n\"Ramp\",\"NOTRANS\",\"D4\",#TRUE#\n"
         "100,0,0,140,0,20,140,100,20,65280,0,\"D1\"\n"
         "\"Torvek\",\"LIN\",3,4,2,6\n255,2,0,#FALSE#\n\"Roads\",0,0,\"\"\n#TRUE#,\"NOTRANS\",\"D3\",\"D4\"\n"
         "120,0,0,120,100,0\n120,100,0,160,100,0\n"
         "\"Torvek\",\"SUP\",2,4,2,6\n3973180,1,0,\"D1\"\n\"Contour 5\",\"D2\",\"D3\",#TRUE#\n"
         "0,0,5,50,20,5\n50,20,5,90,60,5\n"
         "\"Torvek\",\"BLKKVX\",3,4,2,4\n10,10,10\n\"Blocks\",0\n#TRUE#\n20,20,-10,15534848\n40,20,-10,15534848\n"
         "\"Torvek\",\"PTS\",3,4,3,3\n16711935,0,0,\"D1\"\n\"Stations\",0,0,\"\"\n#TRUE#\n10,90,3\n30,90,3\n60,95,4\n"
         "\"Torvek\",\"SONKVX\",2,4,2,7\n\"DH-001\",0,0\n#TRUE#\n50,50,20,50,50,0,16646144\n"
         "50,50,0,50,50,-20,16646144\n"
         "\"Torvek\",\"SONNAMES\",1,4,1,4\n#TRUE#\n50,50,20,\"DH-001\"\n";
}

}  // namespace scene_test
