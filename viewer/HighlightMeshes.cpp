/*
 * Builds the pick highlight shapes as indexed triangle lists in a GenMesh, clearing the mesh
 * first, and copies a mesh's positions and normals with a colour into the highlight vertex list.
 * The sphere is a north pole, 19 rings of 21 vertices and a south pole, which is 401 vertices. Its
 * triangles are a north cap, 18 bands and a south cap, which is 60 + 2160 + 60 = 2280 indices. The
 * tube is two squares of four corners joined by 12 triangles.
 */
#include "viewer/HighlightMeshes.h"

#include <cmath>

namespace {

constexpr int Slices = 20;
constexpr int Stacks = 20;
constexpr std::uint32_t RingSize = Slices + 1;  // the last vertex repeats the first at the seam
constexpr float PhiStep = 0.15707964f;          // pi / 20
constexpr float ThetaStep = 0.31415927f;        // 2 pi / 20
constexpr float TwoPi = 6.2831855f;
constexpr float Pi = 3.1415927f;

}  // namespace

void MakeSphere(math::float3 centre, float radius, GenMesh& mesh) {
  mesh.vertices.clear();
  mesh.indices.clear();
  mesh.vertices.reserve(2 + (Stacks - 1) * RingSize);
  mesh.indices.reserve(SphereIndexCount);

  // The north pole is vertex 0, so ring r (0 to 18) starts at index 1 + 21r.
  mesh.vertices.push_back({centre + math::float3{0.0f, radius, 0.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0, 0}});
  // Rings run from i = 1 to 19 only, because the poles are single vertices.
  for (int i = 1; i < Stacks; ++i) {
    const float phi = static_cast<float>(i) * PhiStep;
    for (int j = 0; j <= Slices; ++j) {
      const float theta = static_cast<float>(j) * ThetaStep;
      const math::float3 offset{radius * std::sin(phi) * std::cos(theta), radius * std::cos(phi),
                                radius * std::sin(phi) * std::sin(theta)};
      GenVertex vertex;
      vertex.position = centre + offset;
      vertex.tangent = math::Normalize(
          {-radius * std::sin(phi) * std::sin(theta), 0.0f, radius * std::sin(phi) * std::cos(theta)});
      vertex.normal = math::Normalize(offset);
      vertex.texCoord = {theta / TwoPi, phi / Pi};
      mesh.vertices.push_back(vertex);
    }
  }
  // This index is 1 + 19 × 21 = 400, one past the last ring.
  const auto south = static_cast<std::uint32_t>(mesh.vertices.size());
  mesh.vertices.push_back(
      {centre + math::float3{0.0f, -radius, 0.0f}, {0.0f, -1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0, 1}});

  // With j = 20, the vertex j + 1 = 21 is the last vertex of ring 0, which repeats the first at
  // the seam, so the cap closes without wrapping.
  for (std::uint32_t j = 1; j <= Slices; ++j) mesh.indices.insert(mesh.indices.end(), {0, j + 1, j});
  // The condition i + 2 < Stacks gives i from 0 to 17: 18 bands between 19 rings, each band two
  // triangles per slice.
  for (std::uint32_t i = 0; i + 2 < Stacks; ++i) {
    for (std::uint32_t j = 0; j < Slices; ++j) {
      const std::uint32_t upper = 1 + RingSize * i + j;
      const std::uint32_t lower = 1 + RingSize * (i + 1) + j;
      mesh.indices.insert(mesh.indices.end(), {upper, upper + 1, lower, lower, upper + 1, lower + 1});
    }
  }
  // The value 400 − 21 = 379 is the first vertex of ring 18, whose vertices are 379 to 399.
  const std::uint32_t lastRing = south - RingSize;
  for (std::uint32_t j = 0; j < Slices; ++j) mesh.indices.insert(mesh.indices.end(), {south, lastRing + j, lastRing + j + 1});
}

void MakeSegmentTube(math::float3 first, math::float3 second, float halfWidth, GenMesh& mesh) {
  mesh.vertices.clear();
  mesh.indices.clear();
  const math::float3 d = second - first;
  math::float3 e;
  math::float3 f;
  // e and f must be perpendicular to d and to each other. A near-zero component of d lets an axis
  // serve as e. In the general case, e = (dy, −dx, 0), and f is built so that f·d = 0 and e·f = 0;
  // q is nonzero there because dx is not small.
  if (std::fabs(d.x) < 0.001f) {
    e = {1.0f, 0.0f, 0.0f};
    f = {0.0f, d.z, -d.y};
  } else if (std::fabs(d.y) < 0.001f) {
    e = {0.0f, 1.0f, 0.0f};
    f = {d.z, 0.0f, -d.x};
  } else if (std::fabs(d.z) < 0.001f) {
    e = {0.0f, 0.0f, 1.0f};
    f = {d.y, -d.x, 0.0f};
  } else {
    const float q = d.x * d.x + d.y * d.y;
    e = {d.y, -d.x, 0.0f};
    f = {-d.z * d.x / q, -d.z * d.y / q, 1.0f};
  }
  // Scaling by halfWidth puts the corners halfWidth from the axis.
  e = math::Normalize(e) * halfWidth;
  f = math::Normalize(f) * halfWidth;

  constexpr math::float2 texCoords[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
  for (const math::float3 end : {first, second}) {
    // Corners 0 to 3 surround first and 4 to 7 surround second, in the order +e, −e, +f, −f.
    const math::float3 corners[4] = {end + e, end - e, end + f, end - f};
    for (int k = 0; k < 4; ++k) mesh.vertices.push_back({corners[k], {0.0f, 0.0f, -1.0f}, {1.0f, 0.0f, 0.0f}, texCoords[k]});
  }
  // The first 12 indices cover the two end squares. The rest pair matching corners of both ends
  // into the four sides.
  mesh.indices = {0, 1, 2, 0, 1, 3, 4, 5, 6, 4, 5, 7, 0, 2, 4, 2, 4, 6,
                  0, 3, 4, 3, 4, 7, 1, 2, 6, 1, 5, 6, 1, 3, 7, 1, 5, 7};
}

void AppendHighlightVertices(const GenMesh& mesh, math::float4 colour, std::vector<VertexPNC>& out) {
  out.reserve(out.size() + mesh.vertices.size());
  // The tangent and texture coordinate are dropped.
  for (const GenVertex& vertex : mesh.vertices) out.push_back({vertex.position, vertex.normal, colour});
}
