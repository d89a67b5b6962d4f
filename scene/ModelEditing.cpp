// Drawn elements of model 0, deletion of picked elements of any model, and the
// removal of objects and widening of the bounds that deletion needs.
#include <algorithm>
#include <cfloat>
#include <memory>
#include <new>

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

// What model 0 held before a drawn element went into its object of one kind;
// Restore takes the element out again (and the object or item made for it).
template <class Object>
class DrawnElementUndo {
 public:
  DrawnElementUndo(Model& model, std::uint32_t kind, const int& namedItemCount)
      : mModel(model), mObjectCount(model.objects.size()), mNamedItemCount(namedItemCount),
        mBoundsMax(model.boundsMax), mBoundsMin(model.boundsMin) {
    for (const auto& object : model.objects) {
      if (object->mKind != kind) continue;
      mObject = dynamic_cast<Object*>(object.get());
      break;
    }
    if (!mObject) return;
    mVertexCount = mObject->mVertices.size();
    mIndexCount = mObject->mIndices.size();
    mItemCount = mObject->mItems.size();
    if (mItemCount > 0) mLastItemStarts = mObject->mItems.back()->elementStarts.size();
  }

  // Only the object's buffers, made again from what it holds once more, take
  // memory: the arrays only shrink.
  void Restore(int& namedItemCount, gpu::Device& device) {
    if (mModel.objects.size() > mObjectCount) {
      mModel.objects.resize(mObjectCount);
      mModel.objectCount = static_cast<std::uint32_t>(mObjectCount);
    }
    if (mObject) {
      mObject->mVertices.resize(std::min(mVertexCount, mObject->mVertices.size()));
      mObject->mIndices.resize(std::min(mIndexCount, mObject->mIndices.size()));
      if (mObject->mItems.size() > mItemCount) mObject->mItems.resize(mItemCount);
      mObject->mItemCount = static_cast<std::uint32_t>(mObject->mItems.size());
      if (!mObject->mItems.empty()) {
        GeometryItem& last = *mObject->mItems.back();
        if (last.elementStarts.size() > mLastItemStarts) last.elementStarts.resize(mLastItemStarts);
        last.elementCount = static_cast<std::uint32_t>(last.elementStarts.size());
      }
      // Buffers that cannot be made leave the object drawing nothing; nothing to undo.
      gpu::IgnoreResult(mObject->CreateBuffers(device));
    }
    mModel.boundsMax = mBoundsMax;
    mModel.boundsMin = mBoundsMin;
    namedItemCount = mNamedItemCount;
  }

 private:
  Model& mModel;
  std::size_t mObjectCount;
  int mNamedItemCount;
  math::float3 mBoundsMax;
  math::float3 mBoundsMin;
  Object* mObject = nullptr;
  std::size_t mVertexCount = 0;
  std::size_t mIndexCount = 0;
  std::size_t mItemCount = 0;
  std::size_t mLastItemStarts = 0;
};

// One drawn element into model 0 (add puts it into the object), the object's
// buffers rebuilt and the scene bounds widened; or, when memory runs out on the
// way, model 0 as it was and std::bad_alloc.
template <class Object, class Add>
void AddDrawnElement(Model& model, const DrawnItemKind& drawn, math::float3& sceneMax, math::float3& sceneMin,
                     gpu::Device& device, int& namedItemCount, Add add) {
  DrawnElementUndo<Object> undo(model, drawn.kind, namedItemCount);
  try {
    ZuGeometryObject& object = DrawnObject<Object>(model, drawn, namedItemCount);
    add(object);
    // What failed shows in BuffersComplete.
    gpu::IgnoreResult(object.CreateBuffers(device));
    if (!object.BuffersComplete()) throw std::bad_alloc();
  } catch (const std::bad_alloc&) {
    undo.Restore(namedItemCount, device);
    throw;
  }
  model.UpdateCentreAndExtent(sceneMax, sceneMin);
}

// Deletes the picked element from its object, then rebuilds or removes the
// object and updates the bounds. An object whose buffers cannot be made again
// keeps the deletion: the bookkeeping is done, then std::bad_alloc says so.
void DeletePickedElement(Model& model, void (ZuGeometryObject::*deleteElement)(const PickRecord&, int&),
                         const PickRecord& pick, math::float3& sceneMax, math::float3& sceneMin,
                         gpu::Device& device, int& namedItemCount) {
  if (pick.objectIndex >= model.objects.size()) return;
  ZuGeometryObject& object = *model.objects[pick.objectIndex];
  (object.*deleteElement)(pick, namedItemCount);
  bool buffersMade = true;
  if (object.mItemCount == 0) {
    model.RemoveObject(pick.objectIndex);
  } else {
    try {
      gpu::IgnoreResult(object.CreateBuffers(device));  // shows in BuffersComplete
      buffersMade = object.BuffersComplete();
    } catch (const std::bad_alloc&) {
      buffersMade = false;
    }
  }
  if (model.objectCount == 0) {
    model.Reset();
  } else {
    model.RecomputeBounds();
    model.UpdateCentreAndExtent(sceneMax, sceneMin);
  }
  if (!buffersMade) throw std::bad_alloc();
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
  AddDrawnElement<ZuLines>(*this, kDrawnLines, sceneMax, sceneMin, device, namedItemCount,
                           [&](ZuGeometryObject& object) {
                             object.AddSegment(first, second, kDrawnLines.vertexColour, boundsFixed, boundsMax,
                                               boundsMin);
                           });
}

void Model::AddDrawnSurfaceSegment(math::float3 first, math::float3 second, math::float3& sceneMax,
                                   math::float3& sceneMin, gpu::Device& device, int& namedItemCount) {
  AddDrawnElement<ZuSurfaces>(*this, kDrawnSurfaces, sceneMax, sceneMin, device, namedItemCount,
                              [&](ZuGeometryObject& object) {
                                object.AddSegment(first, second, kDrawnSurfaces.vertexColour, boundsFixed,
                                                  boundsMax, boundsMin);
                              });
}

void Model::AddDrawnTriangle(math::float3 first, math::float3 second, math::float3 third, math::float3& sceneMax,
                             math::float3& sceneMin, gpu::Device& device, int& namedItemCount) {
  AddDrawnElement<ZuTriangles>(*this, kDrawnTriangles, sceneMax, sceneMin, device, namedItemCount,
                               [&](ZuGeometryObject& object) {
                                 object.AddTriangle(first, second, third, kDrawnTriangles.vertexColour, boundsFixed,
                                                    boundsMax, boundsMin);
                               });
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

