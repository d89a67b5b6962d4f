#include "viewer/ScenePicks.h"

#include <cfloat>

#include "platform/math/Collision.h"
#include "scene/GeometryKind.h"
#include "viewer/PickMath.h"

namespace {

// Reads corner positions of one object through its index list, bounds-checked.
template <class Vertex>
class CornerReader {
 public:
  CornerReader(const std::vector<Vertex>& vertices, const std::vector<std::uint32_t>& indices)
      : mVertices(vertices), mIndices(indices) {}

  bool Read(std::uint64_t position, math::float3& out) const {
    if (position >= mIndices.size()) return false;
    const std::uint32_t vertex = mIndices[position];
    if (vertex >= mVertices.size()) return false;
    out = mVertices[vertex].position;
    return true;
  }

 private:
  const std::vector<Vertex>& mVertices;
  const std::vector<std::uint32_t>& mIndices;
};

// Calls visit with a CornerReader over the typed vertex array of the kind.
template <class Visit>
void WithCorners(const ZuGeometryObject& object, std::uint32_t kind, Visit&& visit) {
  switch (kind) {
    case KindTriangles: visit(CornerReader(object.VerticesPNCT(), object.mIndices)); break;
    case KindBlocks: visit(CornerReader(object.VerticesPNC(), object.mIndices)); break;
    default: visit(CornerReader(object.VerticesPC(), object.mIndices)); break;
  }
}

// The walk shared by the picks: models whose box the ray meets, their objects
// that the filter accepts, the visible items and their element starts, in list
// order. test(reader, start, kind, best, candidate) returns true with the
// candidate record's element when it found something nearer than best.
// The boxes are widened by margin on every side.
template <class Filter, class Test>
PickRecord Walk(const ModelList& models, math::float3 origin, math::float3 direction, std::uint32_t pickKind,
                float margin, Filter&& accepts, Test&& test) {
  PickRecord result;
  if (math::Length(direction) == 0.0f) return result;
  float best = FLT_MAX;
  for (std::size_t m = 0; m < models.size(); ++m) {
    const Model& model = *models[m];
    float boxDistance = 0.0f;
    const math::float3 extent = model.halfExtent + math::float3{margin, margin, margin};
    if (!math::BoundingBoxIntersects(model.centre, extent, origin, direction, boxDistance)) continue;
    for (std::size_t o = 0; o < model.objects.size(); ++o) {
      const ZuGeometryObject& object = *model.objects[o];
      if (!accepts(object.mKind)) continue;
      WithCorners(object, object.mKind, [&](const auto& reader) {
        for (std::size_t i = 0; i < object.mItems.size(); ++i) {
          const GeometryItem& item = *object.mItems[i];
          if (!item.visible) continue;
          for (const std::uint32_t start : item.elementStarts) {
            std::uint32_t element = 0;
            if (!test(reader, start, object.mKind, best, element)) continue;
            result = {static_cast<std::uint32_t>(m), static_cast<std::uint32_t>(o), static_cast<std::uint32_t>(i),
                      element, object.mKind, pickKind};
          }
        }
      });
    }
  }
  return result;
}

}  // namespace

PickRecord PickTriangleAlong(const ModelList& models, math::float3 origin, math::float3 direction) {
  return Walk(
      models, origin, direction, PickTriangle, 0.0f, [](std::uint32_t kind) { return kind == KindTriangles; },
      [&](const auto& reader, std::uint32_t start, std::uint32_t, float& best, std::uint32_t& element) {
        math::float3 a, b, c;
        if (!reader.Read(start, a) || !reader.Read(std::uint64_t{start} + 1, b) ||
            !reader.Read(std::uint64_t{start} + 2, c)) {
          return false;
        }
        float distance = 0.0f;
        if (!math::TriangleIntersects(origin, direction, a, b, c, distance) || !(distance < best)) return false;
        best = distance;
        element = start;
        return true;
      });
}

PickRecord PickVertexAlong(const ModelList& models, math::float3 origin, math::float3 direction, float radius) {
  return Walk(
      models, origin, direction, PickVertex, radius, [](std::uint32_t kind) { return IndicesPerElement(kind) > 0; },
      [&](const auto& reader, std::uint32_t start, std::uint32_t kind, float& best, std::uint32_t& element) {
        bool found = false;
        const std::uint32_t corners = IndicesPerElement(kind);
        for (std::uint32_t c = 0; c < corners; ++c) {
          const std::uint64_t position = std::uint64_t{start} + c;
          math::float3 p;
          if (!reader.Read(position, p)) break;
          float distance = 0.0f;
          if (!RaySphereDistance(origin, direction, p, radius, distance) || !(distance < best)) continue;
          best = distance;
          element = static_cast<std::uint32_t>(position);
          found = true;
        }
        return found;
      });
}

PickRecord PickSegmentAlong(const ModelList& models, math::float3 origin, math::float3 direction, float tolerance) {
  const math::float3 line[2] = {origin, origin + direction};
  return Walk(
      models, origin, direction, PickSegment, tolerance,
      [](std::uint32_t kind) { return kind == KindLines || kind == KindSurfaces || kind == KindDHoles; },
      [&](const auto& reader, std::uint32_t start, std::uint32_t, float& best, std::uint32_t& element) {
        math::float3 segment[2];
        if (!reader.Read(start, segment[0]) || !reader.Read(std::uint64_t{start} + 1, segment[1])) return false;
        float distance = 0.0f;
        SegmentLineDistance(segment, line, distance, best);
        if (!(distance < best)) return false;
        best = distance;
        element = start;
        return true;
      });
}

std::optional<math::float3> PickedVertexPosition(const ModelList& models, const PickRecord& pick,
                                                 std::uint32_t corner) {
  if (pick.modelIndex >= models.size()) return std::nullopt;
  const Model& model = *models[pick.modelIndex];
  if (pick.objectIndex >= model.objects.size()) return std::nullopt;
  std::optional<math::float3> position;
  WithCorners(*model.objects[pick.objectIndex], pick.geometryKind, [&](const auto& reader) {
    math::float3 p;
    if (reader.Read(std::uint64_t{pick.element} + corner, p)) position = p;
  });
  return position;
}
