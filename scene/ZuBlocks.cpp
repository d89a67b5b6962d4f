/*
 * Builds block geometry. AddBlock expands one centre into 36 vertices: six faces of two triangles,
 * each corner taken from the sign table and scaled by half of mBlockSize, and each face with its
 * own flat normal. The box is then appended as one element. CreateBuffers uploads the vertex list
 * with the block chunk plan, and Draw renders it as a triangle list. Clear releases the list and
 * zeroes the size so that a later record sets it afresh.
 */
#include "scene/ZuBlocks.h"

#include <array>

namespace {

// A corner by the signs of its offsets along stored x, y, z.
struct CornerSigns {
  float x, y, z;
};

struct BlockFace {
  math::float3 normal;
  std::array<CornerSigns, 4> quad;  // A, B, C, D: triangles (A, B, C) and (A, C, D)
};

// The four corners of each face share the sign that its normal points along, e.g. every corner of
// the (0, 0, -1) face has z = -1.
constexpr std::array<BlockFace, 6> kBlockFaces{{
    {{0, 0, -1}, {{{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}}}},
    {{0, 1, 0}, {{{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}}}},
    {{1, 0, 0}, {{{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}}}},
    {{0, 0, 1}, {{{1, -1, 1}, {1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}}}},
    {{-1, 0, 0}, {{{-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}}}},
    {{0, -1, 0}, {{{1, -1, -1}, {1, -1, 1}, {-1, -1, 1}, {-1, -1, -1}}}},
}};

// Corner order for the two triangles of a quad, (A, B, C) then (A, C, D): 6 faces times 6 corners
// gives the 36 vertices of the box.
constexpr std::array<int, 6> kQuadTriangles{0, 1, 2, 0, 2, 3};

}  // namespace

ZuBlocks::ZuBlocks() : ZuGeometryObject(KindBlocks) {}
ZuBlocks::~ZuBlocks() = default;

VertexArrayResult<VertexPNC> ZuBlocks::VerticesPNC() const { return mVertices; }
void ZuBlocks::SetVerticesPNC(const std::vector<VertexPNC>& vertices) { mVertices = vertices; }

void ZuBlocks::AddBlock(math::float3 centre, math::float4 colour, bool boundsFixed, math::float3& boundsMax,
                        math::float3& boundsMin) {
  // Half extents: a block size of (2, 4, 6) gives h = (1, 2, 3). Corner (-1, 1, -1) around centre
  // (10, 0, 0) then lands at (9, 2, -3).
  const math::float3 h = mBlockSize * 0.5f;
  std::array<VertexPNC, 36> box{};
  std::size_t v = 0;
  for (const BlockFace& face : kBlockFaces) {
    for (const int corner : kQuadTriangles) {
      const CornerSigns& s = face.quad[static_cast<std::size_t>(corner)];
      // Corners are not shared between faces, so each face keeps a flat normal.
      box[v++] = {{centre.x + s.x * h.x, centre.y + s.y * h.y, centre.z + s.z * h.z}, face.normal, colour};
    }
  }
  AppendElement<VertexPNC>(mVertices, box, boundsFixed, boundsMax, boundsMin);
}

gpu::HResult ZuBlocks::CreateBuffers(gpu::Device& device) {
  return BuildBuffers(device, mVertices.data(), mVertices.size(), sizeof(VertexPNC), BlockChunkPlan);
}

void ZuBlocks::Draw(gpu::Context& context, bool transparentPass) {
  DrawChunks(context, transparentPass, gpu::Topology::TriangleList, sizeof(VertexPNC), false);
}

void ZuBlocks::Clear() {
  mVertices.clear();
  // clear keeps the capacity, and shrink_to_fit hands it back.
  mVertices.shrink_to_fit();
  mBlockSize = {};
  ZuGeometryObject::Clear();
}
