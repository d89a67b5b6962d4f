/*
 * Tests for the sphere and segment-tube meshes that draw pick highlights, and for copying a mesh's
 * vertices into coloured draw vertices. The checks are geometric (radii, unit normals,
 * perpendicular offsets, consistent winding) rather than fixed coordinates, so each holds for any
 * centre, radius or direction tried.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "viewer/HighlightMeshes.h"

namespace {

TEST(HighlightMeshes, TheSphereHasItsPolesRingsAndOutwardNormalsWhereverItLies) {
  const math::float3 centre{100, -20, 7};
  const float radius = 2.5f;
  GenMesh mesh;
  // The mesh starts with stray contents; the exact sizes checked after MakeSphere show that it
  // replaces them rather than appending.
  mesh.vertices.resize(3);
  mesh.indices = {1, 2, 3};
  MakeSphere(centre, radius, mesh);
  ASSERT_EQ(mesh.vertices.size(), 401u);
  ASSERT_EQ(mesh.indices.size(), SphereIndexCount);
  // Every index must name one of the 401 vertices, so no triangle reaches past the array.
  EXPECT_TRUE(std::all_of(mesh.indices.begin(), mesh.indices.end(), [](std::uint32_t i) { return i < 401; }));
  EXPECT_EQ(mesh.vertices.front().position, (centre + math::float3{0, radius, 0}));
  EXPECT_EQ(mesh.vertices.back().position, (centre + math::float3{0, -radius, 0}));
  EXPECT_EQ(mesh.vertices.back().texCoord, (math::float2{0, 1}));
  for (const GenVertex& v : mesh.vertices) {
    const math::float3 out = v.position - centre;
    EXPECT_NEAR(math::Length(out), radius, 1e-4f);
    EXPECT_NEAR(math::Length(v.normal), 1.0f, 1e-4f);
    // Above 0.99 of the radius means each normal points within about 8 degrees of straight out
    // from the centre.
    EXPECT_GT(math::Dot(v.normal, out), 0.99f * radius);
  }
  // The seam vertex of a ring repeats its first.
  EXPECT_NEAR(math::Length(mesh.vertices[1].position - mesh.vertices[21].position), 0.0f, 1e-4f);
  // Every triangle is a real one, and all of them (caps and bands) wind the same
  // way seen from outside, as the north cap does.
  const auto outwardWinding = [&](std::size_t t) {
    const math::float3 a = mesh.vertices[mesh.indices[t]].position;
    const math::float3 b = mesh.vertices[mesh.indices[t + 1]].position;
    const math::float3 c = mesh.vertices[mesh.indices[t + 2]].position;
    // A zero cross product would mean a degenerate triangle with collinear corners.
    EXPECT_GT(math::Length(math::Cross(b - a, c - a)), 0.0f) << "triangle " << t / 3;
    // Positive when the normal given by the triangle's winding points away from the centre,
    // measured at the centroid.
    return math::Dot(math::Cross(b - a, c - a), (a + b + c) * (1.0f / 3.0f) - centre) > 0.0f;
  };
  // Triangle 0 sets the reference, so the check holds for either winding as long as every triangle
  // shares it.
  const bool north = outwardWinding(0);
  for (std::size_t t = 0; t < mesh.indices.size(); t += 3) EXPECT_EQ(outwardWinding(t), north) << "triangle " << t / 3;
}

TEST(HighlightMeshes, TheTubeSurroundsTheSegmentInEveryDirection) {
  const math::float3 starts[] = {{0, 0, 0}, {5, -3, 2}};
  const math::float3 directions[] = {{0, 3, 4}, {2, 0, 1}, {1, 1, 0}, {1, 2, 3}, {0, 0, 7}};
  const float w = 0.5f;
  for (const math::float3 p1 : starts) {
    for (const math::float3 d : directions) {
      GenMesh mesh;
      // Each start is tried with each direction, including one straight along z.
      MakeSegmentTube(p1, p1 + d, w, mesh);
      ASSERT_EQ(mesh.vertices.size(), 8u);
      ASSERT_EQ(mesh.indices.size(), TubeIndexCount);
      const math::float3 axis = math::Normalize(d);
      for (std::size_t k = 0; k < 8; ++k) {
        // Vertices 0 to 3 ring the first end and 4 to 7 the second.
        const math::float3 end = k < 4 ? p1 : p1 + d;
        const math::float3 offset = mesh.vertices[k].position - end;
        EXPECT_NEAR(math::Length(offset), w, 1e-4f) << k;
        // A zero dot product puts the offset across the segment, so each ring lies in the plane
        // through its end perpendicular to the segment.
        EXPECT_NEAR(math::Dot(offset, axis), 0.0f, 1e-4f) << k;
        // Every vertex carries this same normal, whatever the direction.
        EXPECT_EQ(mesh.vertices[k].normal, (math::float3{0, 0, -1}));
      }
      // Vertices 0 and 2 lie on crossing axes.
      EXPECT_NEAR(math::Dot(mesh.vertices[0].position - p1, mesh.vertices[2].position - p1), 0.0f, 1e-4f);
    }
  }
}

TEST(HighlightMeshes, HighlightVerticesTakeTheConstantColour) {
  GenMesh mesh;
  MakeSegmentTube({0, 0, 0}, {1, 0, 0}, 1.0f, mesh);
  std::vector<VertexPNC> vertices(2);
  // The output already holds two vertices; the tube's eight are appended after them.
  AppendHighlightVertices(mesh, SelectedHighlightColour, vertices);
  ASSERT_EQ(vertices.size(), 10u);
  // So the tube's vertex 0 lands at index 2 and its last vertex at index 9.
  EXPECT_EQ(vertices[2].position, mesh.vertices[0].position);
  EXPECT_EQ(vertices[9].colour, (math::float4{255, 255, 0, 1}));
  EXPECT_EQ(HoverHighlightColour, (math::float4{255, 255, 255, 1}));
}

}  // namespace
