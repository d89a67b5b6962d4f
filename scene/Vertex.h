#pragma once
// Vertex formats of the geometry objects. They are GPU input formats: member
// order, widths and byte offsets match the input layouts of the effect.
#include <cstddef>

#include "platform/math/Vector.h"

// Position and colour: lines, surfaces, points and drill holes.
struct VertexPC {
  math::float3 position;
  math::float4 colour;
};

// Position, normal and colour: blocks and highlight meshes.
struct VertexPNC {
  math::float3 position;
  math::float3 normal;
  math::float4 colour;
};

// Position, normal, colour and texture coordinate: triangles.
struct VertexPNCT {
  math::float3 position;
  math::float3 normal;
  math::float4 colour;
  math::float2 texCoord;
};

static_assert(sizeof(VertexPC) == 28 && offsetof(VertexPC, colour) == 12);
static_assert(sizeof(VertexPNC) == 40 && offsetof(VertexPNC, normal) == 12 && offsetof(VertexPNC, colour) == 24);
static_assert(sizeof(VertexPNCT) == 48 && offsetof(VertexPNCT, normal) == 12 && offsetof(VertexPNCT, colour) == 24 &&
              offsetof(VertexPNCT, texCoord) == 40);
