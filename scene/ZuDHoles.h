/*
 * Declares the drill-hole object: segment vertices for drawing, plus collar labels filled by
 * ReadNamesRecord. Segment deletion and element recolouring exist only in builds without
 * VIEWER_ONLY_BUILD. The label accessor exists only in viewer-only builds.
 */
#pragma once
// Drill holes: segments along the holes, and the names shown at their collars.
#include <vector>

#include "scene/CollarLabel.h"
#include "scene/ZuGeometryObject.h"

class ZuDHoles : public ZuGeometryObject {
 public:
  ZuDHoles();
  ~ZuDHoles() override;

  VertexArrayResult<VertexPC> VerticesPC() const override;
  void SetVerticesPC(const std::vector<VertexPC>& vertices) override;
  // SONKVX record.
  [[nodiscard]] bool ReadRecord(ProjectTokenSource& tokens, std::int32_t count, bool boundsFixed,
                                math::float3& boundsMax, math::float3& boundsMin, ProgressWindow* progress,
                                std::int32_t fileSize) override;
  // SONNAMES record: appends collar labels.
  void ReadNamesRecord(ProjectTokenSource& tokens, std::int32_t tokensToSkip, std::int32_t count,
                       std::optional<std::string>& nextToken) override;
  gpu::HResult CreateBuffers(gpu::Device& device) override;
  void Draw(gpu::Context& context, bool transparentPass) override;
  void Clear() override;
  void AddSegment(math::float3 first, math::float3 second, math::float4 colour, bool boundsFixed,
                  math::float3& boundsMax, math::float3& boundsMin) ADDING_OPERATION_OVERRIDE;
#ifndef VIEWER_ONLY_BUILD
  void DeleteSegment(const PickRecord& pick, int& counter) override;
  void SetElementColour(const PickRecord& pick, math::float4 colour) override;
#endif

#ifdef VIEWER_ONLY_BUILD
  // Returns the labels by value, so callers get a copy.
  std::vector<CollarLabel> CollarLabels() const { return mCollarLabels; }
#endif

  // Filled by AddSegment, which hands each segment's two ends over together, and drawn as a line
  // list.
  std::vector<VertexPC> mVertices;
  // Kept apart from mVertices: the labels are not part of the vertex buffers.
  std::vector<CollarLabel> mCollarLabels;
};
