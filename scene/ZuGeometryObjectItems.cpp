// The items of a geometry object: appending and finding by menu command number.
#include "scene/ZuGeometryObject.h"

void ZuGeometryObject::AddItem(std::unique_ptr<GeometryItem> item) {
  mItems.push_back(std::move(item));
  mItemCount = static_cast<std::uint32_t>(mItems.size());
}

GeometryItem* ZuGeometryObject::FindItemByMenuId(std::uint32_t id) const {
  for (const auto& item : mItems) {
    if (item->menuId == id) return item.get();
  }
  return nullptr;
}
