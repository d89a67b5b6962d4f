// Drawn elements of model 0, deletion of picked elements of any model, and the
// removal of objects and widening of the bounds that deletion needs.
#include <cfloat>
#include <memory>

#include "scene/Model.h"
#include "scene/ZuLines.h"
#include "scene/ZuSurfaces.h"
#include "scene/ZuTriangles.h"

namespace {

struct DrawnItemKind {
  std::uint32_t kind;
  const char* name;
  std::int32_t colour1;  // packed 0x00BBGGRR
  math::float4 vertexColour;
};

constexpr DrawnItemKind kDrawnLines{KindLines, "DrawnLines", 0xffff, {1, 1, 0, 1}};
constexpr DrawnItemKind kDrawnSurfaces{KindSurfaces, "DrawnSurfaces", 0xff00, {0, 1, 0, 1}};
constexpr DrawnItemKind kDrawnTriangles{KindTriangles, "DrawnTriangles", 0xff, {1, 0, 0, 1}};

void AddDrawnItem(ZuGeometryObject& object, const DrawnItemKind& drawn, int& namedItemCount) {
  auto item = std::make_unique<GeometryItem>();
  item->firstIndex = static_cast<std::int32_t>(object.mIndices.size());
  item->name = drawn.name;
  item->colour1 = drawn.colour1;
  object.AddItem(std::move(item));
  ++namedItemCount;
}

template <class Vertex>
void WidenByVertices(const std::vector<Vertex>& vertices, math::float3& max, math::float3& min) {
  for (const Vertex& vertex : vertices) WidenBounds(vertex.position, max, min);
}

// The model's first object of the kind, made with its drawn item when there is none.
template <class Object>
ZuGeometryObject& DrawnObject(Model& model, const DrawnItemKind& drawn, int& namedItemCount) {
  for (const auto& object : model.objects) {
    if (object->mKind != drawn.kind) continue;
    // Elements can only be registered in an item.
    if (object->mItems.empty()) AddDrawnItem(*object, drawn, namedItemCount);
    return *object;
  }
  auto object = std::make_unique<Object>();
  AddDrawnItem(*object, drawn, namedItemCount);
  ZuGeometryObject& added = *object;
  model.AddObject(std::move(object));
  return added;
}

// Deletes the picked element from its object, then rebuilds or removes the
// object and updates the bounds.
void DeletePickedElement(Model& model, void (ZuGeometryObject::*deleteElement)(const PickRecord&, int&),
                         const PickRecord& pick, math::float3& sceneMax, math::float3& sceneMin,
                         gpu::Device& device, int& namedItemCount) {
  if (pick.objectIndex >= model.objects.size()) return;
  ZuGeometryObject& object = *model.objects[pick.objectIndex];
  (object.*deleteElement)(pick, namedItemCount);
  if (object.mItemCount == 0) {
    model.RemoveObject(pick.objectIndex);
  } else {
    object.CreateBuffers(device);
  }
  if (model.objectCount == 0) {
    model.Reset();
  } else {
    model.RecomputeBounds();
    model.UpdateCentreAndExtent(sceneMax, sceneMin);
  }
}

}  // namespace

void Model::Reset() {
  for (const auto& object : objects) object->Clear();
  objects.clear();
  boundsMin = {FLT_MAX, FLT_MAX, FLT_MAX};
  boundsMax = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
  centre = {};
  halfExtent = {};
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

void Model::AddDrawnLine(math::float3 first, math::float3 second, math::float3& sceneMax, math::float3& sceneMin,
                         gpu::Device& device, int& namedItemCount) {
  ZuGeometryObject& object = DrawnObject<ZuLines>(*this, kDrawnLines, namedItemCount);
  object.AddSegment(first, second, kDrawnLines.vertexColour, boundsFixed, boundsMax, boundsMin);
  object.CreateBuffers(device);
  UpdateCentreAndExtent(sceneMax, sceneMin);
}

void Model::AddDrawnSurfaceSegment(math::float3 first, math::float3 second, math::float3& sceneMax,
                                   math::float3& sceneMin, gpu::Device& device, int& namedItemCount) {
  ZuGeometryObject& object = DrawnObject<ZuSurfaces>(*this, kDrawnSurfaces, namedItemCount);
  object.AddSegment(first, second, kDrawnSurfaces.vertexColour, boundsFixed, boundsMax, boundsMin);
  object.CreateBuffers(device);
  UpdateCentreAndExtent(sceneMax, sceneMin);
}

void Model::AddDrawnTriangle(math::float3 first, math::float3 second, math::float3 third, math::float3& sceneMax,
                             math::float3& sceneMin, gpu::Device& device, int& namedItemCount) {
  ZuGeometryObject& object = DrawnObject<ZuTriangles>(*this, kDrawnTriangles, namedItemCount);
  object.AddTriangle(first, second, third, kDrawnTriangles.vertexColour, boundsFixed, boundsMax, boundsMin);
  object.CreateBuffers(device);
  UpdateCentreAndExtent(sceneMax, sceneMin);
}

void Model::DeletePickedPoint(const PickRecord& pick, math::float3& sceneMax, math::float3& sceneMin,
                              gpu::Device& device, int& namedItemCount) {
  DeletePickedElement(*this, &ZuGeometryObject::DeletePoint, pick, sceneMax, sceneMin, device, namedItemCount);
}

void Model::DeletePickedSegment(const PickRecord& pick, math::float3& sceneMax, math::float3& sceneMin,
                                gpu::Device& device, int& namedItemCount) {
  DeletePickedElement(*this, &ZuGeometryObject::DeleteSegment, pick, sceneMax, sceneMin, device, namedItemCount);
}

void Model::DeletePickedTriangle(const PickRecord& pick, math::float3& sceneMax, math::float3& sceneMin,
                                 gpu::Device& device, int& namedItemCount) {
  DeletePickedElement(*this, &ZuGeometryObject::DeleteTriangle, pick, sceneMax, sceneMin, device, namedItemCount);
}

