#pragma once
// Objects of drawn elements: items of consecutive elements, each element with
// fresh vertices tagged by their position.
#include <cfloat>
#include <cstdint>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "scene/ZuGeometryObject.h"

namespace editing_test {

inline constexpr math::float4 kYellow{1, 1, 0, 1};

// Vertex v of element e sits at (e, v, 0), so moved vertices can be recognised.
template <class Object>
std::unique_ptr<Object> WithItems(const std::vector<int>& elementsPerItem) {
  auto object = std::make_unique<Object>();
  math::float3 max{-FLT_MAX, -FLT_MAX, -FLT_MAX}, min{FLT_MAX, FLT_MAX, FLT_MAX};
  int element = 0;
  for (std::size_t i = 0; i < elementsPerItem.size(); ++i) {
    auto item = std::make_unique<GeometryItem>();
    item->firstIndex = static_cast<std::int32_t>(object->mIndices.size());
    item->name = "item " + std::to_string(i);
    object->AddItem(std::move(item));
    for (int k = 0; k < elementsPerItem[i]; ++k, ++element) {
      const auto e = static_cast<float>(element);
      switch (object->mKind) {
        case KindTriangles: object->AddTriangle({e, 0, 0}, {e, 1, 0}, {e, 2, 0}, kYellow, false, max, min); break;
        case KindPoints: object->AddPoint({e, 0, 0}, kYellow, false, max, min); break;
        default: object->AddSegment({e, 0, 0}, {e, 1, 0}, kYellow, false, max, min); break;
      }
    }
  }
  return object;
}

inline std::vector<std::uint32_t> Iota(std::size_t n) {
  std::vector<std::uint32_t> v(n);
  std::iota(v.begin(), v.end(), 0u);
  return v;
}

inline PickRecord Pick(std::uint32_t item, std::uint32_t element) {
  PickRecord pick;
  pick.itemIndex = item;
  pick.element = element;
  return pick;
}

// The element number that each vertex was made for (its x).
template <class Vertex>
std::vector<int> ElementOfEachVertex(const std::vector<Vertex>& vertices) {
  std::vector<int> elements;
  for (const Vertex& v : vertices) elements.push_back(static_cast<int>(v.position.x));
  return elements;
}

}  // namespace editing_test
