#pragma once
// Meshes of the pick highlights: a sphere around a vertex and a square tube
// around a segment, and their vertices in the highlight format.
#include <cstdint>
#include <vector>

#include "platform/math/Vector.h"
#include "scene/Vertex.h"

struct GenVertex {
  math::float3 position;
  math::float3 normal;
  math::float3 tangent;
  math::float2 texCoord;
};

// A triangle list.
struct GenMesh {
  std::vector<GenVertex> vertices;
  std::vector<std::uint32_t> indices;
};

// Index counts of one sphere and one tube.
inline constexpr std::uint32_t SphereIndexCount = 2280;
inline constexpr std::uint32_t TubeIndexCount = 36;

// Colours of the hovered and the selected highlights.
inline constexpr math::float4 HoverHighlightColour{255.0f, 255.0f, 255.0f, 1.0f};
inline constexpr math::float4 SelectedHighlightColour{255.0f, 255.0f, 0.0f, 1.0f};

// 20 slices and 20 stacks: 401 vertices, 2280 indices.
void MakeSphere(math::float3 centre, float radius, GenMesh& mesh);
// A square prism of half-width w around the segment: 8 vertices, 36 indices.
void MakeSegmentTube(math::float3 first, math::float3 second, float halfWidth, GenMesh& mesh);

// Appends the mesh's positions and normals with the colour.
void AppendHighlightVertices(const GenMesh& mesh, math::float4 colour, std::vector<VertexPNC>& out);
