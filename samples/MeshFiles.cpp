/*
 * Builds a mesh of shared vertices from triangle points and writes it as OBJ, DXF or 3DS.
 * TriangleMesh rounds each point to thousandths and reuses the vertex of an equal position. A
 * group is recorded only by its first triangle, so GroupEnd reads the next group's start. The OBJ
 * and DXF writers stream text through the buffered MeshFile. Write3ds first splits the mesh into
 * objects whose counts fit 16-bit fields, sums every chunk size, then writes the chunks in the
 * same nesting.
 */
#include "samples/MeshFiles.h"

#include <algorithm>
#include <limits>

#include "samples/BufferedFile.h"

namespace samples {
namespace {

// Adds typed binary values to the buffered file, used for the 3DS chunks.
class MeshFile final : public BufferedFile<MeshFile> {
 public:
  using BufferedFile::BufferedFile;
  template <class T>
  MeshFile& Value(T value) {
    return Raw(&value, sizeof value);  // little-endian, as 3DS wants
  }
};

// 3DS chunk identifiers.
constexpr std::uint16_t MainChunk = 0x4D4D, VersionChunk = 0x0002, EditorChunk = 0x3D3D, MeshVersionChunk = 0x3D3E,
                        ObjectChunk = 0x4000, TriangleMeshChunk = 0x4100, VertexListChunk = 0x4110,
                        FaceListChunk = 0x4120;
// Each chunk starts with a 2-byte identifier and a 4-byte length that counts this header too.
constexpr std::uint32_t ChunkHeader = 6;
// 3DS counts are 16-bit, so an object holds at most 65,535 vertices and 65,535 faces.
constexpr std::size_t MaxPerObject = std::numeric_limits<std::uint16_t>::max();

// One 3DS object: up to MaxPerObject vertices and faces of one group.
struct Object3ds {
  std::string name;
  std::vector<std::uint32_t> vertices;  // shared position numbers
  std::vector<std::uint16_t> corners;   // three per face, into vertices

  // Chunk sizes: a 2-byte count, then three 4-byte floats per vertex, or three 2-byte corners and
  // a 2-byte flags word per face; the object adds its name and terminating zero.
  std::uint32_t VertexListBytes() const { return ChunkHeader + 2 + 12 * static_cast<std::uint32_t>(vertices.size()); }
  std::uint32_t FaceListBytes() const { return ChunkHeader + 2 + 8 * static_cast<std::uint32_t>(corners.size() / 3); }
  std::uint32_t MeshBytes() const { return ChunkHeader + VertexListBytes() + FaceListBytes(); }
  std::uint32_t Bytes() const { return ChunkHeader + static_cast<std::uint32_t>(name.size()) + 1 + MeshBytes(); }
};

// Starts a new object at each group start, and before a triangle could push vertices or faces past
// MaxPerObject; checking room for three new vertices keeps the count within the limit. Objects are
// named M0, M1, ... by index, not after their group.
std::vector<Object3ds> SplitInto3dsObjects(const TriangleMesh& mesh) {
  std::vector<Object3ds> objects;
  std::vector<std::uint32_t> local(mesh.Positions().size());
  // stamp equals objects.size() exactly when the position already has a local number in the
  // current object, so nothing is cleared between objects. Example: in M0 (size 1) position 5 gets
  // stamp 1 and local 0, and a later corner at 5 reuses 0; in M1 it is added again, so positions
  // shared across objects repeat in each.
  std::vector<std::size_t> stamp(mesh.Positions().size(), 0);  // object number + 1 that holds the vertex
  for (std::size_t g = 0; g < mesh.Groups().size(); ++g) {
    for (std::size_t t = mesh.Groups()[g].firstTriangle; t < mesh.GroupEnd(g); ++t) {
      if (objects.empty() || objects.back().vertices.size() + 3 > MaxPerObject ||
          objects.back().corners.size() / 3 + 1 > MaxPerObject || t == mesh.Groups()[g].firstTriangle) {
        objects.push_back({"M" + std::to_string(objects.size()), {}, {}});
      }
      Object3ds& object = objects.back();
      for (int k = 0; k < 3; ++k) {
        const std::uint32_t position = mesh.Corners()[3 * t + static_cast<std::size_t>(k)];
        if (stamp[position] != objects.size()) {
          stamp[position] = objects.size();
          local[position] = static_cast<std::uint32_t>(object.vertices.size());
          object.vertices.push_back(position);
        }
        object.corners.push_back(static_cast<std::uint16_t>(local[position]));
      }
    }
  }
  return objects;
}

}  // namespace

// The group starts at the current triangle count; a group with no triangles after it is empty, its
// first equal to its end.
void TriangleMesh::BeginGroup(const std::string& name) { mGroups.push_back({name, Triangles()}); }

std::size_t TriangleMesh::PositionHash::operator()(const Position& p) const {
  std::size_t seed = 0;
  for (const long long v : p) seed = seed * 0x100000001b3ull ^ static_cast<std::size_t>(v);
  return seed;
}

std::uint32_t TriangleMesh::Corner(const std::array<double, 3>& point) {
  // Rounding first merges points that agree to a thousandth: 1.0004 and 0.9996 both become 1000.
  // try_emplace keeps the number of a known position, or gives a new one the next index, which is
  // then appended to mPositions.
  const Position position{ToThousandths(point[0]), ToThousandths(point[1]), ToThousandths(point[2])};
  const auto [at, added] = mShared.try_emplace(position, static_cast<std::uint32_t>(mPositions.size()));
  if (added) mPositions.push_back(position);
  return at->second;
}

void TriangleMesh::AddTriangle(const std::array<double, 3>& a, const std::array<double, 3>& b,
                               const std::array<double, 3>& c) {
  // Triangles added before any BeginGroup fall into a group named Triangles.
  if (mGroups.empty()) BeginGroup("Triangles");
  for (const auto* point : {&a, &b, &c}) mCorners.push_back(Corner(*point));
}

std::size_t TriangleMesh::GroupEnd(std::size_t g) const {
  return g + 1 < mGroups.size() ? mGroups[g + 1].firstTriangle : Triangles();
}

bool WriteObj(const std::string& path, const TriangleMesh& mesh) {
  MeshFile out(path);
  if (!out.IsOpen()) return false;
  for (const TriangleMesh::Position& p : mesh.Positions()) {
    out.Text("v ").Thousandths(p[0]).Text(" ").Thousandths(p[1]).Text(" ").Thousandths(p[2]).EndLine();
  }
  for (std::size_t g = 0; g < mesh.Groups().size(); ++g) {
    out.Text("o ").Text(mesh.Groups()[g].name).EndLine();
    for (std::size_t t = mesh.Groups()[g].firstTriangle; t < mesh.GroupEnd(g); ++t) {
      out.Text("f");
      // OBJ face indices are 1-based: vertex 0 is written as 1.
      for (std::size_t k = 0; k < 3; ++k) out.Text(" ").Int(mesh.Corners()[3 * t + k] + 1ll);
      out.EndLine();
    }
  }
  return out.Close();
}

bool WriteDxf(const std::string& path, const TriangleMesh& mesh) {
  MeshFile out(path);
  if (!out.IsOpen()) return false;
  out.Text("  0").EndLine().Text("SECTION").EndLine().Text("  2").EndLine().Text("ENTITIES").EndLine();
  for (std::size_t g = 0; g < mesh.Groups().size(); ++g) {
    std::string layer = mesh.Groups()[g].name;
    // Spaces become underscores: group Pit floor is layer Pit_floor.
    std::replace(layer.begin(), layer.end(), ' ', '_');
    for (std::size_t t = mesh.Groups()[g].firstTriangle; t < mesh.GroupEnd(g); ++t) {
      out.Text("  0").EndLine().Text("3DFACE").EndLine().Text("  8").EndLine().Text(layer).EndLine();
      for (std::size_t k = 0; k < 4; ++k) {
        // A 3DFACE has four corners; min(k, 2) repeats the third one for k = 3.
        const TriangleMesh::Position& p = mesh.Positions()[mesh.Corners()[3 * t + std::min<std::size_t>(k, 2)]];
        for (std::size_t axis = 0; axis < 3; ++axis) {
          // Group codes 10+k, 20+k and 30+k hold x, y and z of corner k (y of corner 2 is 22); the
          // leading space aligns the code with the others.
          out.Text(" ").Int(static_cast<long long>(10 * (axis + 1) + k)).EndLine().Thousandths(p[axis]).EndLine();
        }
      }
    }
  }
  out.Text("  0").EndLine().Text("ENDSEC").EndLine().Text("  0").EndLine().Text("EOF").EndLine();
  return out.Close();
}

bool Write3ds(const std::string& path, const TriangleMesh& mesh) {
  const std::vector<Object3ds> objects = SplitInto3dsObjects(mesh);
  // Lengths precede contents, so all sizes are summed first: the editor chunk is its header, the
  // mesh-version chunk (header and 4-byte value) and every object; the main chunk adds its header
  // and the version chunk.
  std::uint64_t editorBytes = ChunkHeader + ChunkHeader + 4;
  for (const Object3ds& object : objects) editorBytes += object.Bytes();
  const std::uint64_t mainBytes = ChunkHeader + ChunkHeader + 4 + editorBytes;
  // A total beyond a 32-bit length returns false before the file is opened.
  if (mainBytes > std::numeric_limits<std::uint32_t>::max()) return false;

  MeshFile out(path);
  if (!out.IsOpen()) return false;
  const auto chunk = [&](std::uint16_t id, std::uint64_t bytes) { out.Value(id).Value(static_cast<std::uint32_t>(bytes)); };
  chunk(MainChunk, mainBytes);
  chunk(VersionChunk, ChunkHeader + 4);
  out.Value(std::uint32_t{3});
  chunk(EditorChunk, editorBytes);
  chunk(MeshVersionChunk, ChunkHeader + 4);
  out.Value(std::uint32_t{3});
  for (const Object3ds& object : objects) {
    chunk(ObjectChunk, object.Bytes());
    out.Raw(object.name.c_str(), object.name.size() + 1);
    chunk(TriangleMeshChunk, object.MeshBytes());
    chunk(VertexListChunk, object.VertexListBytes());
    out.Value(static_cast<std::uint16_t>(object.vertices.size()));
    for (const std::uint32_t position : object.vertices) {
      // Positions go back from thousandths to units as floats.
      for (const long long v : mesh.Positions()[position]) out.Value(static_cast<float>(static_cast<double>(v) / 1000.0));
    }
    chunk(FaceListChunk, object.FaceListBytes());
    out.Value(static_cast<std::uint16_t>(object.corners.size() / 3));
    for (std::size_t c = 0; c < object.corners.size(); c += 3) {
      out.Value(object.corners[c]).Value(object.corners[c + 1]).Value(object.corners[c + 2]).Value(std::uint16_t{7});
    }
  }
  return out.Close();
}

}  // namespace samples
