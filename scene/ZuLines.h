/*
 * Declares the segment geometry kind. Its only own state is mVertices, position-colour vertices
 * that VerticesPC returns and SetVerticesPC replaces. The overrides read and import the vertices,
 * build GPU buffers from them and draw them. Writing records, deleting segments and recolouring
 * exist only in builds that do not define VIEWER_ONLY_BUILD.
 */
#pragma once
// Polylines of a project file or an import, as separate segments.
#include <vector>

#include "scene/ZuGeometryObject.h"

class ZuLines : public ZuGeometryObject {
 public:
  ZuLines();
  ~ZuLines() override;

  VertexArrayResult<VertexPC> VerticesPC() const override;
  void SetVerticesPC(const std::vector<VertexPC>& vertices) override;
  // LIN record.
  [[nodiscard]] bool ReadRecord(ProjectTokenSource& tokens, std::int32_t count, bool boundsFixed,
                                math::float3& boundsMax, math::float3& boundsMin, ProgressWindow* progress,
                                std::int32_t fileSize) override;
  void ImportMesh(const aiMesh& mesh, std::span<aiMaterial* const> materials, const std::string& extension,
                  math::float3& boundsMax, math::float3& boundsMin, gpu::Device& device) override;
  gpu::HResult CreateBuffers(gpu::Device& device) override;
  void Draw(gpu::Context& context, bool transparentPass) override;
  void Clear() override;
  // Both ends take the one colour given. boundsMax and boundsMin are non-const references, so
  // adding a segment may update the caller's bounds.
  void AddSegment(math::float3 first, math::float3 second, math::float4 colour, bool boundsFixed,
                  math::float3& boundsMax, math::float3& boundsMin) ADDING_OPERATION_OVERRIDE;
#ifndef VIEWER_ONLY_BUILD
  // LIN record of the first item.
  void WriteRecord(std::ostream& out, ProgressWindow* progress) override;
  void DeleteSegment(const PickRecord& pick, int& counter) override;
  void SetElementColour(const PickRecord& pick, math::float4 colour) override;
#endif

  // Public field that the other scene code can reach directly.
  std::vector<VertexPC> mVertices;
};
