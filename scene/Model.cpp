#include "scene/Model.h"

namespace {

void Widen(const math::float3& p, math::float3& max, math::float3& min) {
  max = {p.x > max.x ? p.x : max.x, p.y > max.y ? p.y : max.y, p.z > max.z ? p.z : max.z};
  min = {p.x < min.x ? p.x : min.x, p.y < min.y ? p.y : min.y, p.z < min.z ? p.z : min.z};
}

template <class Vertex>
void WidenByVertices(const std::vector<Vertex>& vertices, math::float3& max, math::float3& min) {
  for (const Vertex& vertex : vertices) Widen(vertex.position, max, min);
}

}  // namespace

Model::~Model() = default;

void Model::Reset() {
  for (const auto& object : objects) object->Clear();
  objects.clear();
  boundsMin = {FLT_MAX, FLT_MAX, FLT_MAX};
  boundsMax = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
  centre = {};
  halfExtent = {};
}

void Model::AddObject(std::unique_ptr<ZuGeometryObject> object) {
  objects.push_back(std::move(object));
  objectCount = static_cast<std::uint32_t>(objects.size());
}

void Model::RemoveObject(std::uint32_t index) {
  if (index >= objects.size()) return;
  objects.erase(objects.begin() + index);
  objectCount = static_cast<std::uint32_t>(objects.size());
}

void Model::RecomputeBounds() {
  math::float3 min = boundsMin;
  math::float3 max = boundsMax;
  for (const auto& object : objects) {
    switch (object->mKind) {
      case KindTriangles: WidenByVertices(object->VerticesPNCT(), max, min); break;
      case KindBlocks: WidenByVertices(object->VerticesPNC(), max, min); break;
      default: WidenByVertices(object->VerticesPC(), max, min); break;
    }
  }
  boundsMin = min;
  boundsMax = max;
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
