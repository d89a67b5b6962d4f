#pragma once
// Reading project files into a model, with or without a GPU device.
#include <string>
#include <string_view>

#include "platform/gpu/Device.h"
#include "platform/math/Vector.h"
#include "scene/Model.h"
#include "scene/ProgressWindow.h"
#include "scene/ProjectTokenSource.h"

class ZuTriangles;

// The file name (after the last '\' or '/') and its extension: the text after the
// first dot, or the whole name when it has no dot. Empty for a path of separators.
struct ModelFileName {
  std::string name;
  std::string extension;
};
ModelFileName SplitModelFileName(const std::string& path);

namespace projectfile {

// True for the project-file extensions KVX, TOT, T3, LIN, SUP and PTS in any letter case.
bool IsProjectExtension(std::string_view extension);

// True when the extension of SplitModelFileName is a project-file extension.
bool IsProjectFileName(std::string_view path);

// The record loop of Model::LoadProjectFile over a token source. directory is
// the project's folder for relative texture names. With a device, textures are
// loaded and every object's buffers are created at the end; without one
// (nullptr) both are skipped.
void ReadProjectRecords(Model& model, ProjectTokenSource& tokens, const std::string& directory,
                        math::float3& sceneMax, math::float3& sceneMin, gpu::Device* device,
                        ProgressWindow* progress);

// Model::LoadProjectFile without a device: no texture loaded, no buffer created.
void LoadProjectFileWithoutDevice(Model& model, const std::string& path, math::float3& sceneMax,
                                  math::float3& sceneMin, ProgressWindow* progress);

// The T3texture reader; a null device loads no texture (the item stays textured).
void ReadTexturedTriangles(ZuTriangles& triangles, ProjectTokenSource& tokens, const std::string& directory,
                           std::int32_t count, bool boundsFixed, math::float3& boundsMax, math::float3& boundsMin,
                           ProgressWindow* progress, gpu::Device* device);

}  // namespace projectfile
