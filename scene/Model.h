#pragma once
// What one loaded file contributed to the scene: at most one geometry object per
// kind, their bounding box, and its centre and half-extent. The viewer build
// (VIEWER_ONLY_BUILD) only fills models: no drawn elements, no removal, no deletion.
#include <cfloat>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gpu/Device.h"
#include "platform/math/Vector.h"
#include "scene/ProgressWindow.h"
#include "scene/ZuGeometryObject.h"

struct aiScene;

class Model {
 public:
  Model() = default;
  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;
  ~Model();

  // Appends the object; the model owns it from then on.
  void AddObject(std::unique_ptr<ZuGeometryObject> object);
  // Widens the caller's running bounds by the model's and derives centre and
  // half-extent of the model's own box.
  void UpdateCentreAndExtent(math::float3& runningMax, math::float3& runningMin);
  // Reads a project file into this model and creates the objects' buffers.
  void LoadProjectFile(const std::string& path, math::float3& sceneMax, math::float3& sceneMin,
                       gpu::Device& device, ProgressWindow* progress);
  // Turns each mesh of an imported scene into one item of the first object of its
  // kind, then derives centre and extent and creates the objects' buffers.
  void ImportScene(const aiScene& scene, const std::string& extension, math::float3& runningMax,
                   math::float3& runningMin, gpu::Device& device);
  // ImportScene but the buffers: for a caller that frees the scene before it
  // creates them with CreateObjectBuffers.
  void ImportSceneMeshes(const aiScene& scene, const std::string& extension, math::float3& runningMax,
                         math::float3& runningMin, gpu::Device& device);
  // CreateBuffers on every object, in list order.
  void CreateObjectBuffers(gpu::Device& device);

#ifndef VIEWER_ONLY_BUILD
  // Clears what is left and restores the empty bounds; objectCount and
  // boundsFixed stay.
  void Reset();
  void RemoveObject(std::uint32_t index);
  // Widens the bounds by every vertex of every object; never shrinks them.
  void RecomputeBounds();
  // Drawn elements, put into the model's one object of their kind (made with
  // its drawn item on first use, counted in namedItemCount); points are in
  // stored axes. The object's buffers are rebuilt and the scene bounds widened.
  // When memory runs out (GPU memory too), the model stays as it was and
  // std::bad_alloc is thrown.
  void AddDrawnLine(math::float3 first, math::float3 second, math::float3& sceneMax, math::float3& sceneMin,
                    gpu::Device& device, int& namedItemCount);
  void AddDrawnSurfaceSegment(math::float3 first, math::float3 second, math::float3& sceneMax,
                              math::float3& sceneMin, gpu::Device& device, int& namedItemCount);
  void AddDrawnTriangle(math::float3 first, math::float3 second, math::float3 third, math::float3& sceneMax,
                        math::float3& sceneMin, gpu::Device& device, int& namedItemCount);
  // Deletes the picked element; an object left without items is removed, a
  // model left without objects is reset. namedItemCount loses removed items.
  // When the object's buffers cannot be made again, all that is done as well
  // and std::bad_alloc is thrown at the end.
  void DeletePickedPoint(const PickRecord& pick, math::float3& sceneMax, math::float3& sceneMin,
                         gpu::Device& device, int& namedItemCount);
  void DeletePickedSegment(const PickRecord& pick, math::float3& sceneMax, math::float3& sceneMin,
                           gpu::Device& device, int& namedItemCount);
  void DeletePickedTriangle(const PickRecord& pick, math::float3& sceneMax, math::float3& sceneMin,
                            gpu::Device& device, int& namedItemCount);
#endif

#ifdef VIEWER_ONLY_BUILD
  // A copy of the object list; the objects stay owned by the model.
  std::vector<ZuGeometryObject*> Objects() const {
    std::vector<ZuGeometryObject*> list;
    list.reserve(objects.size());
    for (const auto& object : objects) list.push_back(object.get());
    return list;
  }
#endif

  // The viewer build holds the bounding box right after centre and half-extent.
  math::float3 centre;
  math::float3 halfExtent;
#ifdef VIEWER_ONLY_BUILD
  math::float3 boundsMin{FLT_MAX, FLT_MAX, FLT_MAX};
  math::float3 boundsMax{-FLT_MAX, -FLT_MAX, -FLT_MAX};
#endif
  std::uint32_t objectCount = 0;  // kept equal to objects.size()
  std::vector<std::unique_ptr<ZuGeometryObject>> objects;  // at most one per kind, in the order added
  bool boundsFixed = false;  // a MAX record gave the bounds
#ifndef VIEWER_ONLY_BUILD
  math::float3 boundsMin{FLT_MAX, FLT_MAX, FLT_MAX};
  math::float3 boundsMax{-FLT_MAX, -FLT_MAX, -FLT_MAX};
#endif
};
