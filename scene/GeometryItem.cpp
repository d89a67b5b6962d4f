#include "scene/GeometryItem.h"

#include <algorithm>

std::int64_t FindElementStart(const std::vector<std::uint32_t>& starts, std::uint32_t start) {
  std::int64_t low = 0;
  std::int64_t high = static_cast<std::int64_t>(starts.size()) - 1;
  while (low <= high) {
    const std::int64_t middle = (low + high) / 2;
    const std::uint32_t value = starts[static_cast<std::size_t>(middle)];
    if (value == start) return middle;
    if (value < start) {
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  return -1;
}

void GeometryItem::AddElementStart(std::uint32_t start) {
  ++elementCount;
  if (elementStarts.empty() || elementStarts.back() < start) {
    elementStarts.push_back(start);
    return;
  }
  // Before the first equal or larger start: the same list as inserting before an
  // equal one or appending after smaller ones, and it stays ascending otherwise.
  elementStarts.insert(std::lower_bound(elementStarts.begin(), elementStarts.end(), start), start);
}
