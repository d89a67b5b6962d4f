#pragma once
// Triangles: three fresh vertices per triangle (imported meshes share them),
// drawn lit with optional textures per item.
#include <vector>

#include "scene/ZuGeometryObject.h"

class ZuTriangles : public ZuGeometryObject {
 public:
  ZuTriangles();
  ~ZuTriangles() override;

  VertexArrayResult<VertexPNCT> VerticesPNCT() const override;
  bool IsSmoothed() const override;
  void SetVerticesPNCT(const std::vector<VertexPNCT>& vertices) override;
  // T3 record; refused (false, nothing changed) when it names a texture.
  [[nodiscard]] bool ReadRecord(ProjectTokenSource& tokens, std::int32_t count, bool boundsFixed,
                                math::float3& boundsMax, math::float3& boundsMin, ProgressWindow* progress,
                                std::int32_t fileSize) override;
  // T3texture record: triangle lines paired with texture lines.
  void ReadTexturedRecord(ProjectTokenSource& tokens, const std::string& directory, std::int32_t count, bool boundsFixed,
                          math::float3& boundsMax, math::float3& boundsMin, ProgressWindow* progress,
                          std::int32_t fileSize, gpu::Device& device) override;
  void SetLastTriangleUVs(math::float2 first, math::float2 second, math::float2 third) override;
  void ImportMesh(const aiMesh& mesh, std::span<aiMaterial* const> materials, const std::string& extension,
                  math::float3& boundsMax, math::float3& boundsMin, gpu::Device& device) override;
  void BeginSmoothing() override;
  void KeepNormal(std::uint32_t vertex) override;
  void SetSmoothedNormal(std::uint32_t vertex, math::float3 normal) override;
  void SwapNormals() override;
  // Undoes a smoothing that began but could not finish: every vertex gets its
  // normal from the backup again, and the object counts as never smoothed.
  void DiscardSmoothing();
  gpu::HResult CreateBuffers(gpu::Device& device) override;
  void Draw(gpu::Context& context, bool transparentPass) override;
  void Clear() override;
  // Flat normal from the corners; a degenerate triangle gets (0, 0, 0).
  void AddTriangle(math::float3 first, math::float3 second, math::float3 third, math::float4 colour,
                   bool boundsFixed, math::float3& boundsMax, math::float3& boundsMin) ADDING_OPERATION_OVERRIDE;
  // AddTriangle with the normal FaceNormal gives for the corners, worked out before.
  void AddFlatTriangle(math::float3 first, math::float3 second, math::float3 third, math::float3 normal,
                       math::float4 colour, bool boundsFixed, math::float3& boundsMax, math::float3& boundsMin);
#ifndef VIEWER_ONLY_BUILD
  // T3 record of the first item.
  void WriteRecord(std::ostream& out, ProgressWindow* progress) override;
  // A smoothed object loses the backup entries of the erased vertices too.
  void DeleteTriangle(const PickRecord& pick, int& counter) override;
  void SetElementColour(const PickRecord& pick, math::float4 colour) override;
#endif

  std::vector<VertexPNCT> mVertices;
  bool mSmoothed = false;
  std::vector<math::float3> mNormalBackup;  // one per vertex once smoothing began
};
