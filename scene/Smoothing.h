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
// kinds are left alone. The GPU buffers are not rebuilt.
void SmoothObject(ZuGeometryObject& object, SmoothingWalk walk, bool reapply);

// SmoothObject on every triangles object of every model but the first (which
// holds the drawn elements), each followed by CreateBuffers on the device.
void SmoothModels(std::span<const std::unique_ptr<Model>> models, SmoothingWalk walk, bool reapply,
                  gpu::Device& device);
