#pragma once
// One GPU vertex buffer of a geometry object.
#include <cstdint>
#include <memory>

#include "platform/gpu/Resources.h"

// Covers the vertex numbers [firstVertex, endVertex). Objects whose index values
// are their own positions draw straight from the object's index buffer. Meshes
// that share vertices and do not fit one buffer are cut into runs of index
// positions [firstVertex, endVertex) instead; each such chunk holds the vertices
// its run refers to and its own index buffer of chunk-local indices.
struct VertexChunk {
  std::int32_t firstVertex = 0;
  std::int32_t endVertex = 0;
  std::unique_ptr<gpu::Buffer> vertexBuffer;  // none for an empty chunk or a failed creation
  std::unique_ptr<gpu::Buffer> localIndexBuffer;  // only for chunks of shared-vertex meshes
  bool ownIndices = false;  // a run of a shared-vertex mesh: draws read localIndexBuffer only

  // The index buffer this chunk's draws read: its own (none when its creation
  // failed) or the object's.
  const gpu::Buffer* IndexBuffer(const gpu::Buffer* objectIndices) const {
    return ownIndices ? localIndexBuffer.get() : objectIndices;
  }
};
