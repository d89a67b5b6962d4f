/*
 * Declares the point geometry kind, whose only own state is mVertices: one position-colour vertex
 * per point, appended by AddPoint and ImportMesh and read by VerticesPC, CreateBuffers and Draw.
 */
#pragma once
// Points, one vertex each.
#include <vector>

#include "scene/ZuGeometryObject.h"

class ZuPoints : public ZuGeometryObject {
 public:
  ZuPoints();
  ~ZuPoints() override;

  VertexArrayResult<VertexPC> VerticesPC() const override;
  void SetVerticesPC(const std::vector<VertexPC>& vertices) override;
  // PTS record.
  [[nodiscard]] bool ReadRecord(ProjectTokenSource& tokens, std::int32_t count, bool boundsFixed,
                                math::float3& boundsMax, math::float3& boundsMin, ProgressWindow* progress,
                                std::int32_t fileSize) override;
  void ImportMesh(const aiMesh& mesh, std::span<aiMaterial* const> materials, const std::string& extension,
                  math::float3& boundsMax, math::float3& boundsMin, gpu::Device& device) override;
  gpu::HResult CreateBuffers(gpu::Device& device) override;
  void Draw(gpu::Context& context, bool transparentPass) override;
  void Clear() override;
  void AddPoint(math::float3 position, math::float4 colour, bool boundsFixed, math::float3& boundsMax,
                math::float3& boundsMin) ADDING_OPERATION_OVERRIDE;
#ifndef VIEWER_ONLY_BUILD
  // Only in builds that do not define VIEWER_ONLY_BUILD.
  void DeletePoint(const PickRecord& pick, int& counter) override;
#endif

  // CreateBuffers uploads from data(), so each point's place in this vector is its place in the
  // GPU buffers.
  std::vector<VertexPC> mVertices;
};
