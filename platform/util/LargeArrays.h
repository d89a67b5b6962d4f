#pragma once
// Growth of arrays large enough to fill many pages.
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

#include "platform/util/PageWarmer.h"

// Asks the system to back the pages of a large array with huge pages, so that
// filling it takes far fewer page faults. Only a hint.
void AdviseHugePages(const void* data, std::size_t bytes);

// Room for needed entries in all: when the capacity must grow, to at least
// twice it or to wanted, whichever is more, but never beyond limit.
template <class T>
void GrowFor(std::vector<T>& entries, std::size_t needed, std::size_t wanted, std::size_t limit,
             PageWarmer* warmer = nullptr) {
  if (needed <= entries.capacity()) return;
  // The new storage is advised, and the part the entries move to warmed,
  // before they move in, so that the move fills resident huge pages.
  std::vector<T> grown;
  grown.reserve(std::clamp(std::max(entries.capacity() * 2, wanted), needed, std::max(needed, limit)));
  AdviseHugePages(grown.data(), grown.capacity() * sizeof(T));
  if (warmer) warmer->Now(grown.data(), entries.size() * sizeof(T));
  grown.insert(grown.end(), std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
  entries.swap(grown);
}
