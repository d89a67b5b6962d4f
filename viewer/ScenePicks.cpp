#include "viewer/ScenePicks.h"

#include <algorithm>
#include <cfloat>

#include "platform/math/Collision.h"
#include "scene/GeometryKind.h"
#include "viewer/PickMath.h"
#include "viewer/ScenePickWorkers.h"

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

// One visible item of an accepted object of a model whose box the ray meets:
// the stretch [first, first + item's element count) of the walk.
struct WalkSpan {
  std::uint32_t model = 0;
  std::uint32_t object = 0;
  std::uint32_t item = 0;
  const ZuGeometryObject* geometry = nullptr;
  const std::vector<std::uint32_t>* starts = nullptr;
  std::uint64_t first = 0;
};

// The nearest candidate of one stretch of the walk.
struct RangeBest {
  float distance = FLT_MAX;
  PickRecord record;
  bool found = false;
};

// The spans of the walk in its order: models whose box (widened by margin on
// every side) the ray meets, their objects that the filter accepts, their
// visible items. Returns the number of element starts in all of them.
template <class Filter>
std::uint64_t CollectSpans(const ModelList& models, math::float3 origin, math::float3 direction, float margin,
                           Filter&& accepts, std::vector<WalkSpan>& spans) {
  std::uint64_t elements = 0;
  for (std::size_t m = 0; m < models.size(); ++m) {
    const Model& model = *models[m];
    float boxDistance = 0.0f;
    const math::float3 extent = model.halfExtent + math::float3{margin, margin, margin};
    if (!math::BoundingBoxIntersects(model.centre, extent, origin, direction, boxDistance)) continue;
    for (std::size_t o = 0; o < model.objects.size(); ++o) {
      const ZuGeometryObject& object = *model.objects[o];
      if (!accepts(object.mKind)) continue;
      for (std::size_t i = 0; i < object.mItems.size(); ++i) {
        const GeometryItem& item = *object.mItems[i];
        if (!item.visible || item.elementStarts.empty()) continue;
        spans.push_back({static_cast<std::uint32_t>(m), static_cast<std::uint32_t>(o), static_cast<std::uint32_t>(i),
                         &object, &item.elementStarts, elements});
        elements += item.elementStarts.size();
      }
    }
  }
  return elements;
}

// Tests the element starts [begin, end) of the walk in order; a candidate
// replaces the range's best only when strictly nearer.
template <class Test>
RangeBest ScanRange(const std::vector<WalkSpan>& spans, std::uint64_t begin, std::uint64_t end,
                    std::uint32_t pickKind, Test& test) {
  RangeBest best;
  auto span = std::upper_bound(spans.begin(), spans.end(), begin,
                               [](std::uint64_t at, const WalkSpan& s) { return at < s.first; });
  for (--span; span != spans.end() && span->first < end; ++span) {
    const std::vector<std::uint32_t>& starts = *span->starts;
    const std::uint64_t from = std::max(begin, span->first) - span->first;
    const std::uint64_t to = std::min<std::uint64_t>(end - span->first, starts.size());
    const std::uint32_t kind = span->geometry->mKind;
    WithCorners(*span->geometry, kind, [&](const auto& reader) {
      for (std::uint64_t k = from; k < to; ++k) {
        std::uint32_t element = 0;
        if (!test(reader, starts[k], kind, best.distance, element)) continue;
        best.record = {span->model, span->object, span->item, element, kind, pickKind};
        best.found = true;
      }
    });
  }
  return best;
}

// The walk shared by the picks, in list order of models, objects, items and
// element starts. test(reader, start, kind, best, candidate) returns true with
// the candidate record's element when it found something nearer than best.
// With workers the walk is cut into contiguous ranges scanned side by side;
// the ranges' bests are then taken in walk order, each only when strictly
// nearer, so the record is the one a single scan finds.
template <class Filter, class Test>
PickRecord Walk(const ModelList& models, math::float3 origin, math::float3 direction, std::uint32_t pickKind,
                float margin, ScenePickWorkers* workers, Filter&& accepts, Test&& test) {
  if (math::Length(direction) == 0.0f) return {};
  std::vector<WalkSpan> spans;
  const std::uint64_t elements = CollectSpans(models, origin, direction, margin, accepts, spans);
  if (elements == 0) return {};
  const std::size_t ranges = workers ? workers->RangeCount(elements) : 1;
  if (ranges == 1) return ScanRange(spans, 0, elements, pickKind, test).record;
  std::vector<RangeBest> bests(ranges);
  workers->Run(ranges, [&](std::size_t r) {
    bests[r] = ScanRange(spans, elements * r / ranges, elements * (r + 1) / ranges, pickKind, test);
  });
  RangeBest result;
  for (const RangeBest& best : bests) {
    if (best.found && best.distance < result.distance) result = best;
  }
  return result.record;
}

}  // namespace

PickRecord PickTriangleAlong(const ModelList& models, math::float3 origin, math::float3 direction,
                             ScenePickWorkers* workers) {
  return Walk(
      models, origin, direction, PickTriangle, 0.0f, workers, [](std::uint32_t kind) { return kind == KindTriangles; },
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

PickRecord PickVertexAlong(const ModelList& models, math::float3 origin, math::float3 direction, float radius,
                           ScenePickWorkers* workers) {
  return Walk(
      models, origin, direction, PickVertex, radius, workers, [](std::uint32_t kind) { return IndicesPerElement(kind) > 0; },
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

PickRecord PickSegmentAlong(const ModelList& models, math::float3 origin, math::float3 direction, float tolerance,
                            ScenePickWorkers* workers) {
  const math::float3 line[2] = {origin, origin + direction};
  return Walk(
      models, origin, direction, PickSegment, tolerance, workers,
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
