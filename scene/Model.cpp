/*
 * Appends owned objects, keeping objectCount in step, and derives centre and half-extent from the
 * model's own box.
 */
#include "scene/Model.h"

Model::~Model() = default;

void Model::AddObject(std::unique_ptr<ZuGeometryObject> object) {
  objects.push_back(std::move(object));
  objectCount = static_cast<std::uint32_t>(objects.size());
}

void Model::UpdateCentreAndExtent(math::float3& runningMax, math::float3& runningMin) {
  WidenBoundsByBox(boundsMax, boundsMin, runningMax, runningMin);
  // Min (-2, 0, 2) and max (4, 2, 6) give centre (1, 1, 4) and half-extent (3, 1, 2).
  centre = (boundsMax + boundsMin) * 0.5f;
  halfExtent = (boundsMax - boundsMin) * 0.5f;
}
