#pragma once
// One named item of a geometry object: a project-file record, an imported mesh
// or a group of drawn elements. Its elements are a consecutive range of the
// object's index list, from its first index to the next item's.
//
// The viewer build (VIEWER_ONLY_BUILD) keeps no record of the elements an item
// holds: the element count and starts belong to the editor's bookkeeping.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gpu/Resources.h"

struct GeometryItem {
  std::int32_t firstIndex = 0;  // index position where the item's range begins
#ifndef VIEWER_ONLY_BUILD
  std::uint32_t elementCount = 0;  // equals elementStarts.size()
  std::vector<std::uint32_t> elementStarts;  // ascending index positions of the elements' first indices

  // Records one more element starting at the index position; an equal start
  // goes before the equal one, a larger one at the end.
  void AddElementStart(std::uint32_t start);
#endif
  std::string name;
  std::int32_t colourMode = 0;  // 1: mean of the two colours
  std::int32_t colour1 = 0;  // packed 0x00BBGGRR
  std::int32_t colour2 = 0;
  std::uint32_t menuId = 0;  // 0 until one is assigned
  bool visible = true;
  bool transparent = false;
  bool textured = false;  // a texture was named, also when loading it failed
  std::unique_ptr<gpu::ShaderResourceView> texture;

#ifdef VIEWER_ONLY_BUILD
  std::string Name() const { return name; }
  std::uint32_t MenuId() const { return menuId; }
  void SetMenuId(std::uint32_t id) { menuId = id; }
  bool IsVisible() const { return visible; }
  bool IsTransparent() const { return transparent; }
#endif
};

#ifndef VIEWER_ONLY_BUILD
// Place of the start in an ascending start list, found by bisection; -1 when absent.
std::int64_t FindElementStart(const std::vector<std::uint32_t>& starts, std::uint32_t start);
#endif
