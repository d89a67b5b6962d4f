// The editor's operations on geometry objects: the bookkeeping of the element
// starts the items hold, and the base bodies of writing, adding, deleting and
// recolouring. The viewer build has none of them.
#include <algorithm>
#include <ostream>

#include "scene/ZuGeometryObject.h"

void ZuGeometryObject::InsertItem(std::unique_ptr<GeometryItem> item) {
  const auto place = std::find_if(mItems.begin(), mItems.end(),
                                  [&](const auto& other) { return other->firstIndex == item->firstIndex; });
  mItems.insert(place, std::move(item));
  mItemCount = static_cast<std::uint32_t>(mItems.size());
}

void ZuGeometryObject::RemoveItem(std::uint32_t itemIndex) {
  if (itemIndex >= mItems.size()) return;
  mItems.erase(mItems.begin() + itemIndex);
  mItemCount = static_cast<std::uint32_t>(mItems.size());
}

void ZuGeometryObject::PurgeEmptyItems(int& counter) {
  for (std::uint32_t i = 0; i < mItems.size();) {
    if (mItems[i]->elementStarts.empty()) {
      RemoveItem(i);
      --counter;
    } else {
      ++i;
    }
  }
  for (const auto& item : mItems) item->firstIndex = static_cast<std::int32_t>(item->elementStarts.front());
}

namespace {

// The largest first index of the items after the first; 0 when there are none.
std::int64_t LargestLaterFirstIndex(const std::vector<std::unique_ptr<GeometryItem>>& items) {
  std::int64_t largest = 0;
  for (std::size_t i = 1; i < items.size(); ++i) largest = std::max<std::int64_t>(largest, items[i]->firstIndex);
  return largest;
}

}  // namespace

ZuGeometryObject::AppendingRecord::AppendingRecord(ZuGeometryObject& object) : mObject(object) {
  // No later item begins above this position, so the scan of RegisterElement
  // ends at the last item for it and every position after it.
  mObject.mLastItemFrom = LargestLaterFirstIndex(mObject.mItems);
}

ZuGeometryObject::AppendingRecord::~AppendingRecord() { mObject.mLastItemFrom.reset(); }

void ZuGeometryObject::RegisterElement(std::uint32_t position, std::uint32_t count) {
  if (mItems.empty()) return;
  std::uint32_t containing = static_cast<std::uint32_t>(mItems.size()) - 1;
  if (!mLastItemFrom || position < *mLastItemFrom) {
    for (std::uint32_t i = 1; i < mItems.size(); ++i) {
      if (mItems[i]->firstIndex > static_cast<std::int64_t>(position)) {
        containing = i - 1;
        break;
      }
    }
  }
  RegisterElementIn(containing, position, count);
}

void ZuGeometryObject::RegisterElementIn(std::uint32_t itemIndex, std::uint32_t position, std::uint32_t count) {
  if (itemIndex >= mItems.size()) return;
  GeometryItem& item = *mItems[itemIndex];
  // The usual case: after every start of the last item, so nothing follows to be shifted.
  const bool atTheEnd = itemIndex + 1 == mItems.size() &&
                        (item.elementStarts.empty() || item.elementStarts.back() < position);
  item.AddElementStart(position);
  if (atTheEnd) return;
  // The place of the new start: the first of its equals, where it was inserted.
  const auto place = std::lower_bound(item.elementStarts.begin(), item.elementStarts.end(), position);
  const auto listPosition = static_cast<std::uint32_t>(place - item.elementStarts.begin());
  ShiftStarts(itemIndex, listPosition + 1, static_cast<std::int32_t>(count));
}

void ZuGeometryObject::UnregisterElement(std::uint32_t itemIndex, std::uint32_t listPosition, std::int32_t delta) {
  if (itemIndex >= mItems.size()) return;
  GeometryItem& item = *mItems[itemIndex];
  if (item.elementCount > 0 && listPosition < item.elementStarts.size()) {
    --item.elementCount;
    item.elementStarts.erase(item.elementStarts.begin() + listPosition);
  }
  ShiftStarts(itemIndex, listPosition, delta);
}

void ZuGeometryObject::ShiftStarts(std::uint32_t itemIndex, std::uint32_t listPosition, std::int32_t delta) {
  if (delta == 0) return;
  const auto shift = [delta](std::uint32_t& start) { start += static_cast<std::uint32_t>(delta); };
  for (std::size_t i = itemIndex; i < mItems.size(); ++i) {
    auto& starts = mItems[i]->elementStarts;
    const std::size_t from = i == itemIndex ? std::min<std::size_t>(listPosition, starts.size()) : 0;
    std::for_each(starts.begin() + static_cast<std::ptrdiff_t>(from), starts.end(), shift);
  }
}

GeometryItem* ZuGeometryObject::FindItemByName(const std::string& name) const {
  for (const auto& item : mItems) {
    if (item->name == name) return item.get();
  }
  return nullptr;
}

void ZuGeometryObject::WriteRecord(std::ostream& /*out*/, ProgressWindow* /*progress*/) {}

void ZuGeometryObject::AddPoint(math::float3 /*position*/, math::float4 /*colour*/, bool /*boundsFixed*/,
                                math::float3& /*boundsMax*/, math::float3& /*boundsMin*/) {}

void ZuGeometryObject::AddSegment(math::float3 /*first*/, math::float3 /*second*/, math::float4 /*colour*/,
                                  bool /*boundsFixed*/, math::float3& /*boundsMax*/, math::float3& /*boundsMin*/) {}

void ZuGeometryObject::AddTriangle(math::float3 /*first*/, math::float3 /*second*/, math::float3 /*third*/,
                                   math::float4 /*colour*/, bool /*boundsFixed*/, math::float3& /*boundsMax*/,
                                   math::float3& /*boundsMin*/) {}

void ZuGeometryObject::AddBlock(math::float3 /*centre*/, math::float4 /*colour*/, bool /*boundsFixed*/,
                                math::float3& /*boundsMax*/, math::float3& /*boundsMin*/) {}

void ZuGeometryObject::DeletePoint(const PickRecord& /*pick*/, int& /*counter*/) {}
void ZuGeometryObject::DeleteTriangle(const PickRecord& /*pick*/, int& /*counter*/) {}
void ZuGeometryObject::DeleteSegment(const PickRecord& /*pick*/, int& /*counter*/) {}
void ZuGeometryObject::SetElementColour(const PickRecord& /*pick*/, math::float4 /*colour*/) {}
