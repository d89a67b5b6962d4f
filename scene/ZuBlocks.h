#pragma once
// Block models: one box of 36 fresh vertices per block, all of one size.
#include <vector>

#include "scene/ZuGeometryObject.h"

class ZuBlocks : public ZuGeometryObject {
 public:
  ZuBlocks();
  ~ZuBlocks() override;

  VertexArrayResult<VertexPNC> VerticesPNC() const override;
  void SetVerticesPNC(const std::vector<VertexPNC>& vertices) override;
  // BLKKVX record; sets the block size.
  [[nodiscard]] bool ReadRecord(ProjectTokenSource& tokens, std::int32_t count, bool boundsFixed,
                                math::float3& boundsMax, math::float3& boundsMin, ProgressWindow* progress,
                                std::int32_t fileSize) override;
  gpu::HResult CreateBuffers(gpu::Device& device) override;
  void Draw(gpu::Context& context, bool transparentPass) override;
  void Clear() override;
  // A box of mBlockSize around the centre, six faces of two triangles.
  void AddBlock(math::float3 centre, math::float4 colour, bool boundsFixed, math::float3& boundsMax,
                math::float3& boundsMin) ADDING_OPERATION_OVERRIDE;

  std::vector<VertexPNC> mVertices;
  math::float3 mBlockSize;  // extent of one block along stored x, y, z
};
