#include "scene/Model.h"

Model::~Model() = default;

void Model::AddObject(std::unique_ptr<ZuGeometryObject> object) {
  objects.push_back(std::move(object));
  objectCount = static_cast<std::uint32_t>(objects.size());
}

void Model::UpdateCentreAndExtent(math::float3& runningMax, math::float3& runningMin) {
  if (boundsMax.x > runningMax.x) runningMax.x = boundsMax.x;
  if (boundsMax.y > runningMax.y) runningMax.y = boundsMax.y;
  if (boundsMax.z > runningMax.z) runningMax.z = boundsMax.z;
  if (runningMin.x > boundsMin.x) runningMin.x = boundsMin.x;
  if (runningMin.y > boundsMin.y) runningMin.y = boundsMin.y;
  if (runningMin.z > boundsMin.z) runningMin.z = boundsMin.z;
  centre = (boundsMax + boundsMin) * 0.5f;
  halfExtent = (boundsMax - boundsMin) * 0.5f;
}
