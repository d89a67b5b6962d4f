#pragma once
// The triangles of a generated project as one mesh of shared corners, written as
// the model files the import reads: OBJ, DXF (3DFACE entities) and 3DS.
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace samples {

class TriangleMesh {
 public:
  // Coordinates in thousandths, as the project file writes them (file axes).
  using Position = std::array<long long, 3>;
  struct Group {
    std::string name;
    std::size_t firstTriangle = 0;
  };

  // The triangles added from now on belong to a group of this name.
  void BeginGroup(const std::string& name);
  // A triangle of three points in file axes; a corner at the position of an
  // earlier one shares its vertex.
  void AddTriangle(const std::array<double, 3>& a, const std::array<double, 3>& b, const std::array<double, 3>& c);

  const std::vector<Position>& Positions() const { return mPositions; }
  const std::vector<std::uint32_t>& Corners() const { return mCorners; }  // three per triangle
  const std::vector<Group>& Groups() const { return mGroups; }
  std::size_t Triangles() const { return mCorners.size() / 3; }
  // The triangles of group g: [first, end).
  std::size_t GroupEnd(std::size_t g) const;

 private:
  struct PositionHash {
    std::size_t operator()(const Position& p) const;
  };
  std::uint32_t Corner(const std::array<double, 3>& point);

  std::vector<Position> mPositions;
  std::vector<std::uint32_t> mCorners;
  std::vector<Group> mGroups;
  std::unordered_map<Position, std::uint32_t, PositionHash> mShared;
};

// "v" lines of the shared positions, an "o" line per group and "f" lines; the
// numbers as the project file writes them. False when the file cannot be written.
[[nodiscard]] bool WriteObj(const std::string& path, const TriangleMesh& mesh);
// One 3DFACE entity per triangle (its fourth corner the third), on a layer per group.
[[nodiscard]] bool WriteDxf(const std::string& path, const TriangleMesh& mesh);
// One named object per group and per 65,535 vertices or faces, each with its own vertex list.
[[nodiscard]] bool Write3ds(const std::string& path, const TriangleMesh& mesh);

}  // namespace samples
