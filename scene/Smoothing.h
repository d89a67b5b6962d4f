#pragma once
// Normal smoothing of triangles objects: vertices of one item at exactly the same
// position get the mean of their normals. Each object is smoothed once; later
// commands swap between the means and the flat normals.
#include <memory>
#include <span>

#include "platform/gpu/Device.h"
#include "scene/Model.h"
#include "scene/ZuGeometryObject.h"

enum class SmoothingWalk {
  Smooth,      // every coincident vertex of an item
  PitsSmooth,  // vertices whose normal rounds to (0, 1, 0) stay flat and out of every mean
};

// One triangles object: when it is smoothed already, swaps its normals unless
// reapply is set; otherwise smooths each visible item not named "Barras". Other
// kinds are left alone. The GPU buffers are not rebuilt. A smoothing that runs
// out of memory leaves the object as it was and throws std::bad_alloc.
void SmoothObject(ZuGeometryObject& object, SmoothingWalk walk, bool reapply);

// SmoothObject on every triangles object of every model but the first (which
// holds the drawn elements), then CreateBuffers on the device for each object
// whose normals changed (a re-apply changes no smoothed object). When memory
// runs out on the way, or a buffer cannot be made, every object gets its
// normals and buffers back as they were and std::bad_alloc is thrown.
void SmoothModels(std::span<const std::unique_ptr<Model>> models, SmoothingWalk walk, bool reapply,
                  gpu::Device& device);
