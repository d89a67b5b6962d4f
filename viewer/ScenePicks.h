#pragma once
// The three hover picks over every model whose box the ray meets: the nearest
// triangle, vertex or segment of a visible item. Element corners are read
// through the object's index list, so meshes that share vertices are picked as
// well and no vertex outside the vertex array is read; in a record the element
// is the index position of the first corner (the vertex number itself where
// index position k holds vertex k).
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/math/Vector.h"
#include "scene/Model.h"
#include "scene/PickRecord.h"

using ModelList = std::vector<std::unique_ptr<Model>>;

class ScenePickWorkers;

// All zero when nothing is met. With workers the elements are scanned on their
// threads, with the same record as without.
PickRecord PickTriangleAlong(const ModelList& models, math::float3 origin, math::float3 direction,
                             ScenePickWorkers* workers = nullptr);
// Vertices are spheres of the radius; the model boxes are widened by it, so a
// vertex on a box face is met from every side.
PickRecord PickVertexAlong(const ModelList& models, math::float3 origin, math::float3 direction, float radius,
                           ScenePickWorkers* workers = nullptr);
// The model boxes are widened by the tolerance, so a model whose box is flat
// (one line along an axis) is searched and a line on a box face is met from
// outside it.
PickRecord PickSegmentAlong(const ModelList& models, math::float3 origin, math::float3 direction, float tolerance,
                            ScenePickWorkers* workers = nullptr);

// Position of the vertex at index position element + corner of the record's
// object, read from the vertex array of its geometryKind; none when the record
// names nothing that exists.
std::optional<math::float3> PickedVertexPosition(const ModelList& models, const PickRecord& pick,
                                                 std::uint32_t corner = 0);
