// GPU buffers and the chunk walk that draws the items of a geometry object.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>

#include "scene/ImmutableBuffer.h"
#include "scene/RenderStateGlobals.h"
#include "scene/ZuGeometryObject.h"

namespace {

// True when index position k holds vertex number k for every position and no
// position lies beyond the vertices.
bool IsIdentity(const std::vector<std::uint32_t>& indices, std::size_t vertexCount) {
  // The size test also rejects a list longer than the vertex array. With 3 vertices, {0,1,2}
  // passes but {0,1,2,3} fails.
  if (indices.size() > vertexCount) return false;
  for (std::size_t k = 0; k < indices.size(); ++k) {
    if (indices[k] != k) return false;
  }
  return true;
}

// An empty list passes, which sends an object with no indices but few vertices to the single-chunk
// layout.
bool AllBelow(const std::vector<std::uint32_t>& indices, std::size_t vertexCount) {
  return std::all_of(indices.begin(), indices.end(), [&](std::uint32_t i) { return i < vertexCount; });
}

}  // namespace

// A chunk whose range is empty needs no buffers. Likewise, an empty index list needs no index
// buffer.
bool ZuGeometryObject::BuffersComplete() const {
  if (!mIndices.empty() && !mIndexBuffer) return false;
  return std::all_of(mChunks.begin(), mChunks.end(), [](const VertexChunk& chunk) {
    if (chunk.endVertex <= chunk.firstVertex) return true;
    return chunk.vertexBuffer && (!chunk.ownIndices || chunk.localIndexBuffer);
  });
}

// Clearing the chunk list drops each chunk together with the buffers it holds.
void ZuGeometryObject::ReleaseBuffers() {
  mChunks.clear();
  mIndexBuffer.reset();
}

gpu::HResult ZuGeometryObject::BuildBuffers(gpu::Device& device, const void* vertices, std::size_t vertexCount,
                                            unsigned stride, const ChunkPlan& plan) {
  // The old buffers go first, so a failed rebuild leaves gaps that BuffersComplete reports rather
  // than stale buffers.
  ReleaseBuffers();
  const auto* bytes = static_cast<const std::byte*>(vertices);

  // There are three layouts: identity indices split by vertex ranges, shared vertices in one
  // buffer, and shared vertices gathered per index run.
  if (IsIdentity(mIndices, vertexCount)) {
    // Chunk bounds are vertex numbers and index positions alike. Only the index
    // buffer's result is returned: a vertex buffer that cannot be made stays empty.
    for (const ChunkRange& range : PlanChunks(plan, vertexCount)) {
      VertexChunk& chunk = mChunks.emplace_back();
      chunk.firstVertex = static_cast<std::int32_t>(range.first);
      chunk.endVertex = static_cast<std::int32_t>(range.end);
      // Empty ranges still get a chunk entry but no buffer.
      const auto count = static_cast<std::uint64_t>(range.end - range.first);
      if (count > 0) {
        gpu::IgnoreResult(CreateImmutableBuffer(device, gpu::BindVertexBuffer,
                                                bytes + static_cast<std::size_t>(range.first) * stride, count * stride,
                                                chunk.vertexBuffer));
      }
    }
  } else if (vertexCount <= plan.perChunk && AllBelow(mIndices, vertexCount)) {
    // Shared vertices that fit one buffer: one chunk over every index position.
    VertexChunk& chunk = mChunks.emplace_back();
    chunk.firstVertex = 0;
    // Here endVertex holds the index count, not the vertex count, because DrawChunks compares
    // chunk bounds with index positions.
    chunk.endVertex = static_cast<std::int32_t>(mIndices.size());
    if (vertexCount > 0) {
      gpu::IgnoreResult(CreateImmutableBuffer(device, gpu::BindVertexBuffer, bytes, std::uint64_t{vertexCount} * stride,
                                              chunk.vertexBuffer));
    }
  } else {
    // Shared vertices beyond one buffer: each run of index positions gets the
    // vertices it refers to and indices local to them. An index past the vertex
    // array refers to a zero vertex of the chunk.
    constexpr std::uint32_t unmapped = std::numeric_limits<std::uint32_t>::max();
    // localOf maps a vertex number to its slot in the current chunk. It is reset after each chunk,
    // so it is allocated only once.
    std::vector<std::uint32_t> localOf(vertexCount, unmapped);
    std::vector<std::uint32_t> gathered;
    std::vector<std::uint32_t> localIndices;
    std::vector<std::byte> staging;
    for (const ChunkRange& range : PlanChunks(plan, mIndices.size())) {
      VertexChunk& chunk = mChunks.emplace_back();
      chunk.firstVertex = static_cast<std::int32_t>(range.first);
      chunk.endVertex = static_cast<std::int32_t>(range.end);
      chunk.ownIndices = true;
      // An empty run keeps its chunk entry without buffers, which BuffersComplete accepts.
      if (range.end == range.first) continue;
      gathered.clear();
      localIndices.clear();
      // All out-of-range indices of a run share this one slot.
      std::uint32_t zeroVertex = unmapped;
      bool consecutive = true;  // the run refers to consecutive vertices in order of first use
      for (auto p = static_cast<std::size_t>(range.first); p < static_cast<std::size_t>(range.end); ++p) {
        const std::uint32_t v = mIndices[p];
        if (v >= vertexCount) {
          if (zeroVertex == unmapped) {
            zeroVertex = static_cast<std::uint32_t>(gathered.size());
            gathered.push_back(unmapped);
          }
          localIndices.push_back(zeroVertex);
          continue;
        }
        if (localOf[v] == unmapped) {
          // With indices 7,8,7,9 the run gathers 7,8,9 and stays consecutive. With 7,9,8 it does
          // not.
          consecutive = consecutive && (gathered.empty() || v == gathered.back() + 1);
          localOf[v] = static_cast<std::uint32_t>(gathered.size());
          gathered.push_back(v);
        }
        localIndices.push_back(localOf[v]);
      }
      // Only the entries this run set are reset, so the cost follows the run length, not the
      // vertex count.
      for (const std::uint32_t v : gathered) {
        if (v != unmapped) localOf[v] = unmapped;
      }
      if (consecutive && zeroVertex == unmapped) {
        // Its vertices are already laid out as the buffer holds them.
        gpu::IgnoreResult(CreateImmutableBuffer(device, gpu::BindVertexBuffer,
                                                bytes + std::size_t{gathered.front()} * stride,
                                                gathered.size() * stride, chunk.vertexBuffer));
      } else {
        // The staging buffer is zero-filled so the zero-vertex slot, which nothing copies into,
        // stays all zero bytes.
        staging.assign(gathered.size() * stride, std::byte{0});
        for (std::size_t i = 0; i < gathered.size(); ++i) {
          if (gathered[i] != unmapped) {
            std::memcpy(staging.data() + i * stride, bytes + std::size_t{gathered[i]} * stride, stride);
          }
        }
        gpu::IgnoreResult(
            CreateImmutableBuffer(device, gpu::BindVertexBuffer, staging.data(), staging.size(), chunk.vertexBuffer));
      }
      // The chunk's indices are local slot numbers, so they need their own buffer.
      gpu::IgnoreResult(CreateImmutableBuffer(device, gpu::BindIndexBuffer, localIndices.data(),
                                              localIndices.size() * sizeof(std::uint32_t), chunk.localIndexBuffer));
    }
  }

  // An empty index list needs no index buffer and counts as success.
  if (mIndices.empty()) return gpu::S_Ok;
  // The global index buffer is made in every layout. Chunks without their own indices draw from
  // it.
  return CreateImmutableBuffer(device, gpu::BindIndexBuffer, mIndices.data(),
                               mIndices.size() * sizeof(std::uint32_t), mIndexBuffer);
}

void ZuGeometryObject::DrawChunks(gpu::Context& context, bool transparentPass, gpu::Topology topology,
                                  unsigned stride, bool setsTextures) {
  fx::Pass* pass = mTechnique ? mTechnique->GetPassByIndex(0) : nullptr;
  // Drawing goes on whatever the effect answers.
  if (pass) gpu::IgnoreResult(pass->Apply(0, context));
  context.IASetPrimitiveTopology(topology);
  context.IASetInputLayout(mInputLayout);
  // The global index buffer is bound first. A chunk with local indices replaces it before its
  // draw.
  context.IASetIndexBuffer(mIndexBuffer.get(), gpu::Format::R32_UInt, 0);
  if (mItems.empty()) return;

  static constexpr float noBlendFactor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  const auto indexCount = static_cast<std::int64_t>(mIndices.size());
  for (std::size_t i = 0; i < mItems.size(); ++i) {
    const GeometryItem& item = *mItems[i];
    if (!item.visible || item.transparent != transparentPass) continue;
    // An item spans from its first index to the next item's first index, clamped to the index
    // list. With first index 6, next item at 12 and 10 indices, it draws positions 6 to 10.
    std::int64_t b = std::max<std::int64_t>(item.firstIndex, 0);
    const std::int64_t d =
        std::min<std::int64_t>(i + 1 < mItems.size() ? mItems[i + 1]->firstIndex : indexCount, indexCount);
    if (b >= d) continue;

    // The texture variables change per item, so the pass is applied again to take them up.
    if (setsTextures && MainEffect) {
      gpu::IgnoreResult(MainEffect->gUseTextures->SetBool(item.textured));
      gpu::IgnoreResult(MainEffect->gDiffuseMap->SetResource(item.texture.get()));
      if (pass) gpu::IgnoreResult(pass->Apply(0, context));
    }

    for (const VertexChunk& chunk : mChunks) {
      if (b >= d) break;
      // Chunks that end before the item's current position are skipped.
      if (chunk.endVertex <= b) continue;
      const gpu::Buffer* indices = chunk.IndexBuffer(mIndexBuffer.get());
      context.IASetVertexBuffer(0, chunk.vertexBuffer.get(), stride, 0);
      if (chunk.localIndexBuffer) context.IASetIndexBuffer(chunk.localIndexBuffer.get(), gpu::Format::R32_UInt, 0);
      const std::int64_t end = std::min<std::int64_t>(chunk.endVertex, d);
      const auto count = static_cast<unsigned>(end - b);
      // Start is relative to the chunk. With identity indices, chunk first 100 and b = 120, the
      // draw starts at index position 20, which holds value 20, which is vertex 20 of the chunk's
      // buffer, that is vertex 120.
      const auto start = static_cast<unsigned>(b - chunk.firstVertex);
      // A chunk missing a buffer is skipped, but b still advances past it.
      const bool drawable = chunk.vertexBuffer && indices;
      if (drawable) {
        // The transparent blend is set only around this draw and then restored to the default.
        if (transparentPass) context.OMSetBlendState(TransparentBlendState.get(), noBlendFactor, 0xffffffffu);
        context.DrawIndexed(count, start, 0);
        if (transparentPass) context.OMSetBlendState(nullptr, nullptr, 0xffffffffu);
      }
      b = chunk.endVertex;
    }
  }
}
