#pragma once
// Model files written for the import's tests, in which the join of identical
// vertices has work to do: fans of thousands of triangles around one vertex,
// with and without normals and texture coordinates, several meshes of one file,
// corners that lie within the join's tolerance of each other, and values that
// are not numbers.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace import_test {

// A float as the shortest text that reads back as it.
inline std::string Number(float value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

inline std::string Triple(const char* tag, float x, float y, float z) {
  return std::string(tag) + " " + Number(x) + " " + Number(y) + " " + Number(z) + "\n";
}

// The same numbers on every machine.
class Lcg {
 public:
  explicit Lcg(std::uint32_t seed) : mState(seed) {}
  float Uniform(float low, float high) {
    mState = mState * 1664525u + 1013904223u;
    return low + (high - low) * static_cast<float>(mState >> 8) / 16777216.0f;
  }

 private:
  std::uint32_t mState;
};

struct FanShape {
  int triangles = 6000;
  bool flat = false;           // on one tilted plane (normals equal but for rounding); else a rough cone
  bool normals = false;        // a "vn" per position
  bool textureCoords = false;  // a "vt" per position
  float offsetX = 0;           // where the centre lies
};

// OBJ lines of a fan around one centre vertex: the positions first ("v", then
// "vt" and "vn" as asked), then the faces, their positions numbered from
// firstVertex on and their texture coordinates and normals from firstOther on
// (OBJ numbers each kind over the whole file).
inline std::string FanObj(const FanShape& shape, int firstVertex = 1, int firstOther = 1) {
  std::string text;
  Lcg random(static_cast<std::uint32_t>(shape.triangles) * 7919u + (shape.flat ? 1u : 2u));
  const auto height = [&](float x, float y, bool centre) {
    if (shape.flat) return 0.3f * x + 0.2f * y;
    return centre ? 0.0f : random.Uniform(-0.3f, 0.3f);
  };
  std::vector<float> xs, ys, zs;
  xs.push_back(shape.offsetX);
  ys.push_back(0);
  zs.push_back(height(shape.offsetX, 0, true));
  for (int i = 0; i < shape.triangles; ++i) {
    const double angle = 2.0 * 3.14159265358979 * i / shape.triangles;
    const auto x = static_cast<float>(shape.offsetX + 100.0 * std::cos(angle));
    const auto y = static_cast<float>(100.0 * std::sin(angle));
    xs.push_back(x);
    ys.push_back(y);
    zs.push_back(height(x, y, false));
  }
  for (std::size_t v = 0; v < xs.size(); ++v) text += Triple("v", xs[v], ys[v], zs[v]);
  if (shape.textureCoords) {
    for (std::size_t v = 0; v < xs.size(); ++v) {
      text += "vt " + Number((xs[v] - shape.offsetX) / 200.0f + 0.5f) + " " + Number(ys[v] / 200.0f + 0.5f) + "\n";
    }
  }
  if (shape.normals) {
    for (std::size_t v = 0; v < xs.size(); ++v) {
      const float nx = v == 0 ? 0.0f : (xs[v] - shape.offsetX) / 400.0f, ny = v == 0 ? 0.0f : ys[v] / 400.0f;
      const float length = std::sqrt(nx * nx + ny * ny + 1.0f);
      text += Triple("vn", nx / length, ny / length, 1.0f / length);
    }
  }
  const auto corner = [&](int v) {
    const std::string n = std::to_string(firstVertex + v), other = std::to_string(firstOther + v);
    if (shape.textureCoords && shape.normals) return n + "/" + other + "/" + other;
    if (shape.textureCoords) return n + "/" + other;
    if (shape.normals) return n + "//" + other;
    return n;
  };
  for (int i = 0; i < shape.triangles; ++i) {
    text += "f " + corner(0) + " " + corner(1 + i) + " " + corner(1 + (i + 1) % shape.triangles) + "\n";
  }
  return text;
}

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Two fans of two materials, a polyline and points in one OBJ file (with its
// material library), so that the scene has several meshes of each kind.
inline void WriteSeveralMeshes(const std::filesystem::path& obj) {
  WriteFile(obj.parent_path() / "several.mtl", "newmtl rock\nKa 0.2 0.3 0.4\nKd 0.5 0.5 0.5\n"
                                               "newmtl ore\nKa 0.6 0.1 0.1\nKd 0.9 0.2 0.2\n");
  std::string text = "mtllib several.mtl\no Rock\nusemtl rock\n";
  FanShape rock;
  rock.triangles = 3000;
  text += FanObj(rock, 1);
  text += "o Ore\nusemtl ore\n";
  FanShape ore;
  ore.triangles = 2000;
  ore.normals = true;
  ore.textureCoords = true;
  ore.offsetX = 300;
  text += FanObj(ore, 3002, 1);
  const int next = 3002 + 2001;
  text += "o Crest\n" + Triple("v", 0, 0, 5) + Triple("v", 1, 0, 5) + Triple("v", 1, 1, 5) + Triple("v", 0, 1, 5);
  text += "l " + std::to_string(next) + " " + std::to_string(next + 1) + " " + std::to_string(next + 2) + " " +
          std::to_string(next + 3) + " " + std::to_string(next) + "\n";
  text += "o Stations\n" + Triple("v", 9, 9, 9) + Triple("v", 8, 8, 8) + Triple("v", 9, 9, 9);
  text += "p " + std::to_string(next + 4) + " " + std::to_string(next + 5) + " " + std::to_string(next + 6) + "\n";
  WriteFile(obj, text);
}

// Many small meshes of two coplanar triangles whose shared edge is written
// twice, the second time a millionth off: within the join's tolerance, so
// that the corners join exactly where Assimp's map puts them in one bucket.
// Each mesh has its own material, so that they stay apart.
inline void WriteNearCorners(const std::filesystem::path& obj, int meshes = 80) {
  std::string library, text = "mtllib near.mtl\n";
  int vertex = 1;
  for (int m = 0; m < meshes; ++m) {
    library += "newmtl m" + std::to_string(m) + "\nKd 0." + std::to_string(m % 10) + " 0.5 0.5\n";
    const float x = 0.25f * static_cast<float>(m), d = 1e-6f * static_cast<float>(1 + m % 7);
    text += "o Pair" + std::to_string(m) + "\nusemtl m" + std::to_string(m) + "\n";
    text += Triple("v", x, 0, 0) + Triple("v", x + 1, 0, 0) + Triple("v", x, 1, 0);
    text += Triple("v", x + 1 + d, 0, 0) + Triple("v", x + 1, 1, 0) + Triple("v", x + d, 1, 0);
    const auto n = [&](int k) { return std::to_string(vertex + k); };
    text += "f " + n(0) + " " + n(1) + " " + n(2) + "\nf " + n(3) + " " + n(4) + " " + n(5) + "\n";
    vertex += 6;
  }
  WriteFile(obj.parent_path() / "near.mtl", library);
  WriteFile(obj, text);
}

// Three triangles around one vertex whose corners there carry normals n, n + 1.5e-5
// and n + 0.75e-5 along x: the third compares equal to both of the first two,
// which differ from each other.
inline void WriteTwoNearNormals(const std::filesystem::path& obj) {
  std::string text = Triple("v", 0, 0, 0) + Triple("v", 1, 0, 0) + Triple("v", 0, 1, 0) + Triple("v", -1, 0, 0) +
                     Triple("v", 0, -1, 0);
  text += "vn 0 0 1\nvn 0.000015 0 1\nvn 0.0000075 0 1\nvn 0.5 0 0.8\nvn 0 0.5 0.8\nvn -0.5 0 0.8\n";
  text += "f 1//1 2//4 3//5\nf 1//2 3//5 4//6\nf 1//3 4//6 5//4\n";
  WriteFile(obj, text);
}

// A fan whose corners at the centre take turns with seven normals, one of them
// not a number and one infinite: the corner that is not a number compares equal
// to the three kept before it, and joins the newest.
inline void WriteWildNormals(const std::filesystem::path& obj) {
  const int triangles = 700, centreNormals = 7;
  std::string text = "v 0 0 0\n";
  for (int i = 0; i < triangles; ++i) {
    const double angle = 2.0 * 3.14159265358979 * i / triangles;
    text += Triple("v", static_cast<float>(10 * std::cos(angle)), static_cast<float>(10 * std::sin(angle)), 0.5f);
  }
  text += "vn 0 0 1\nvn 0.1 0 1\nvn 0 0.1 1\nvn nan nan nan\nvn 0.2 0 1\nvn inf 0 -inf\nvn 0 0.2 1\n";
  for (int i = 0; i < triangles; ++i) text += "vn 0 0." + std::to_string(i % 9 + 1) + " 1\n";
  const auto ring = [&](int i) {
    const int k = i % triangles;
    return std::to_string(2 + k) + "//" + std::to_string(centreNormals + 1 + k);
  };
  for (int i = 0; i < triangles; ++i) {
    text += "f 1//" + std::to_string(1 + i % centreNormals) + " " + ring(i) + " " + ring(i + 1) + "\n";
  }
  WriteFile(obj, text);
}

// A flat fan textured from four tiles of an atlas, one normal for all: the
// corners at the centre (and at the ring) differ in their texture coordinates
// alone, their tangents being alike.
inline void WriteAtlasFan(const std::filesystem::path& obj) {
  const int triangles = 1200;
  std::string text = "v 0 0 0\n", coords;
  std::vector<float> xs{0}, ys{0};
  for (int i = 0; i < triangles; ++i) {
    const double angle = 2.0 * 3.14159265358979 * i / triangles;
    xs.push_back(static_cast<float>(10 * std::cos(angle)));
    ys.push_back(static_cast<float>(10 * std::sin(angle)));
    text += Triple("v", xs.back(), ys.back(), 0);
  }
  text += "vn 0 0 1\n";
  std::string faces;
  for (int i = 0; i < triangles; ++i) {
    const float tile = 0.25f * static_cast<float>(i % 4);
    const int corners[3] = {0, 1 + i, 1 + (i + 1) % triangles};
    faces += "f";
    for (int k = 0; k < 3; ++k) {
      const int v = corners[k];
      coords += "vt " + Number(tile + xs[static_cast<std::size_t>(v)] / 100.0f) + " " +
                Number(ys[static_cast<std::size_t>(v)] / 100.0f) + "\n";
      faces += " " + std::to_string(1 + v) + "/" + std::to_string(1 + 3 * i + k) + "/1";
    }
    faces += "\n";
  }
  WriteFile(obj, text + coords + faces);
}

// A flat fan of vertex colours ("v x y z r g b") whose centre is written five
// times, its red 0.4e-5 apart from one copy to the next: neighbouring copies
// compare equal, copies three apart do not. Triangle i takes copy i % 5.
inline void WriteColouredFan(const std::filesystem::path& obj) {
  const int triangles = 1500, copies = 5;
  std::string text;
  for (int k = 0; k < copies; ++k) text += "v 0 0 0 " + Number(0.5f + 0.4e-5f * static_cast<float>(k)) + " 0.25 0.75\n";
  for (int i = 0; i < triangles; ++i) {
    const double angle = 2.0 * 3.14159265358979 * i / triangles;
    text += "v " + Number(static_cast<float>(10 * std::cos(angle))) + " " + Number(static_cast<float>(10 * std::sin(angle))) +
            " 0 0.5 0.25 0.75\n";
  }
  for (int i = 0; i < triangles; ++i) {
    text += "f " + std::to_string(1 + i % copies) + " " + std::to_string(copies + 1 + i) + " " +
            std::to_string(copies + 1 + (i + 1) % triangles) + "\n";
  }
  WriteFile(obj, text);
}

}  // namespace import_test
