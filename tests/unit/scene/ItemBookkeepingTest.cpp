/*
 * Tests the item bookkeeping of ZuGeometryObject through ZuLines. Each item has a first index and
 * an ascending list of element starts, and mItemCount follows the item list. Registering an
 * element finds the item holding the position, inserts its start and shifts the starts that
 * follow; unregistering removes a start and shifts later ones back. PurgeEmptyItems drops items
 * without elements and rederives first indices from the remaining starts. Scoped AppendingRecord
 * registration must match the plain search, and items are also looked up by name and by menu id.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <utility>

#include "scene/ZuLines.h"

namespace {

// Builds an item whose elementCount already agrees with its starts, as the bookkeeping expects.
std::unique_ptr<GeometryItem> Item(std::int32_t firstIndex, std::vector<std::uint32_t> starts = {},
                                   std::string name = {}) {
  auto item = std::make_unique<GeometryItem>();
  item->firstIndex = firstIndex;
  item->elementCount = static_cast<std::uint32_t>(starts.size());
  item->elementStarts = std::move(starts);
  item->name = std::move(name);
  return item;
}

std::vector<std::string> Names(const ZuGeometryObject& object) {
  std::vector<std::string> names;
  for (const auto& item : object.mItems) names.push_back(item->name);
  return names;
}

TEST(ItemBookkeepingTest, AddItemAppendsAndCounts) {
  ZuLines lines;
  lines.AddItem(Item(0, {}, "a"));
  lines.AddItem(Item(0, {}, "b"));
  EXPECT_EQ(lines.mItemCount, 2u);
  EXPECT_EQ(Names(lines), (std::vector<std::string>{"a", "b"}));
}

TEST(ItemBookkeepingTest, InsertItemGoesBeforeTheFirstItemWithTheSameFirstIndex) {
  ZuLines lines;
  lines.AddItem(Item(0, {}, "a"));
  lines.AddItem(Item(4, {}, "b"));
  lines.AddItem(Item(4, {}, "c"));
  // "new" has first index 4 and goes before "b", the first item with that index. "last", with 9,
  // is larger than every first index and ends up at the end.
  lines.InsertItem(Item(4, {}, "new"));
  lines.InsertItem(Item(9, {}, "last"));
  EXPECT_EQ(lines.mItemCount, 5u);
  EXPECT_EQ(Names(lines), (std::vector<std::string>{"a", "new", "b", "c", "last"}));
}

TEST(ItemBookkeepingTest, RemoveItemMovesTheLaterItemsUp) {
  ZuLines lines;
  // Removing from an empty list, or at a position past the end, changes nothing.
  lines.RemoveItem(0);
  EXPECT_EQ(lines.mItemCount, 0u);
  lines.AddItem(Item(0, {}, "a"));
  lines.AddItem(Item(0, {}, "b"));
  lines.AddItem(Item(0, {}, "c"));
  lines.RemoveItem(1);
  EXPECT_EQ(lines.mItemCount, 2u);
  EXPECT_EQ(Names(lines), (std::vector<std::string>{"a", "c"}));
  lines.RemoveItem(7);  // no such item
  EXPECT_EQ(lines.mItemCount, 2u);
}

TEST(ItemBookkeepingTest, PurgeRemovesEveryEmptyItemAndRederivesFirstIndices) {
  ZuLines lines;
  lines.AddItem(Item(0, {0, 2}, "a"));
  lines.AddItem(Item(4, {}, "b"));
  lines.AddItem(Item(4, {}, "c"));
  // "d" has first index 9 although its first start is 4. After the purge it gets 4, its first
  // start.
  lines.AddItem(Item(9, {4, 6}, "d"));  // stale first index
  lines.AddItem(Item(8, {}, "e"));
  int counter = 10;
  lines.PurgeEmptyItems(counter);
  // The counter drops by one for each of the three removed items, b, c and e: 10 - 3 = 7.
  EXPECT_EQ(counter, 7);
  EXPECT_EQ(lines.mItemCount, 2u);
  EXPECT_EQ(Names(lines), (std::vector<std::string>{"a", "d"}));
  EXPECT_EQ(lines.mItems[0]->firstIndex, 0);
  EXPECT_EQ(lines.mItems[1]->firstIndex, 4);
}

TEST(ItemBookkeepingTest, RegisterElementFindsTheItemThatContainsThePosition) {
  ZuLines lines;
  lines.AddItem(Item(0, {}, "empty record"));
  lines.AddItem(Item(0, {}, "second at 0"));
  // Of two items at first index 0 the later one receives the start, leaving the first empty.
  lines.RegisterElement(0, 2);
  EXPECT_TRUE(lines.mItems[0]->elementStarts.empty());
  EXPECT_EQ(lines.mItems[1]->elementStarts, (std::vector<std::uint32_t>{0}));

  lines.AddItem(Item(2, {}, "third"));
  lines.RegisterElement(2, 2);
  // Once "third" begins at 2, starts at 2 and 4 both go to it, not to the item before.
  lines.RegisterElement(4, 2);
  EXPECT_EQ(lines.mItems[1]->elementStarts, (std::vector<std::uint32_t>{0}));
  EXPECT_EQ(lines.mItems[2]->elementStarts, (std::vector<std::uint32_t>{2, 4}));
  EXPECT_EQ(lines.mItems[2]->elementCount, 2u);
}

// Copies of the item lists: first index and starts.
std::vector<std::pair<std::int32_t, std::vector<std::uint32_t>>> Starts(const ZuGeometryObject& object) {
  std::vector<std::pair<std::int32_t, std::vector<std::uint32_t>>> starts;
  for (const auto& item : object.mItems) starts.emplace_back(item->firstIndex, item->elementStarts);
  return starts;
}

TEST(ItemBookkeepingTest, RegisteringWhileAppendingARecordFindsTheSameItems) {
  struct Case {
    std::vector<std::pair<std::int32_t, std::vector<std::uint32_t>>> items;
    std::vector<std::uint32_t> positions;
  };
  // Each case pairs an item list with positions to register. The last case uses negative first
  // indices, which every position lies beyond.
  const Case cases[] = {
      {{{0, {}}}, {0, 2, 4}},
      {{{0, {0, 2}}, {4, {}}}, {4, 6, 8}},
      {{{0, {}}, {0, {}}}, {0, 2}},                      // two items at 0: the last one receives
      {{{0, {0}}, {10, {}}, {4, {}}}, {4, 6, 12, 14}},  // out of order: the scan ends at the 10
      {{{0, {0, 4}}}, {4, 4, 2}},                       // starts registered at and beyond the end
      {{{-5, {}}, {-3, {}}}, {0, 2}},
  };
  for (std::size_t c = 0; c < std::size(cases); ++c) {
    ZuLines plain;
    ZuLines appending;
    for (const auto& [first, starts] : cases[c].items) {
      plain.AddItem(Item(first, starts));
      appending.AddItem(Item(first, starts));
    }
    {
      // The record lives only for this block. Registrations inside it must put every start where
      // the plain object does.
      const ZuGeometryObject::AppendingRecord record(appending);
      for (const std::uint32_t position : cases[c].positions) {
        plain.RegisterElement(position, 2);
        appending.RegisterElement(position, 2);
      }
    }
    EXPECT_EQ(Starts(appending), Starts(plain)) << "case " << c;
    // Outside the record the search is the plain one again.
    plain.RegisterElement(1, 2);
    appending.RegisterElement(1, 2);
    EXPECT_EQ(Starts(appending), Starts(plain)) << "case " << c;
  }
}

TEST(ItemBookkeepingTest, RegisterAtOrBeforeAStartOfTheLastItemShiftsTheLaterStarts) {
  ZuLines lines;
  lines.AddItem(Item(0, {0, 4}));
  // The existing start 4 moves to 6, by the count 2, and the new start takes 4.
  lines.RegisterElement(4, 2);  // before the equal start, which moves on by the count
  EXPECT_EQ(lines.mItems[0]->elementStarts, (std::vector<std::uint32_t>{0, 4, 6}));
  lines.RegisterElement(8, 2);  // after every start: appended
  EXPECT_EQ(lines.mItems[0]->elementStarts, (std::vector<std::uint32_t>{0, 4, 6, 8}));
  EXPECT_EQ(lines.mItems[0]->elementCount, 4u);
}

TEST(ItemBookkeepingTest, RegisterInsideAnEarlierItemShiftsWhatFollows) {
  ZuLines lines;
  lines.AddItem(Item(0, {0, 2}, "a"));
  lines.AddItem(Item(4, {4, 6}, "b"));
  // The old start 2 in item "a" moves to 4 behind the new one. Every start of item "b" moves on by
  // 2 as well.
  lines.RegisterElement(2, 2);  // a second element starting at 2 in the first item
  EXPECT_EQ(lines.mItems[0]->elementStarts, (std::vector<std::uint32_t>{0, 2, 4}));
  EXPECT_EQ(lines.mItems[1]->elementStarts, (std::vector<std::uint32_t>{6, 8}));
  EXPECT_EQ(lines.mItems[1]->firstIndex, 4);  // first indices follow only on a purge

  // RegisterElementIn names the item directly, skipping the search, and appends 10 after b's last
  // start.
  lines.RegisterElementIn(1, 10, 2);
  EXPECT_EQ(lines.mItems[1]->elementStarts, (std::vector<std::uint32_t>{6, 8, 10}));
}

TEST(ItemBookkeepingTest, UnregisterRemovesTheStartAndShiftsTheRest) {
  ZuLines lines;
  lines.AddItem(Item(0, {0, 2, 4}, "a"));
  lines.AddItem(Item(6, {6, 8}, "b"));
  // Arguments are item 0, list position 1 and a shift of -2. The start 2 is removed, a's later
  // start 4 becomes 2, and b's starts 6, 8 become 4, 6.
  lines.UnregisterElement(0, 1, -2);
  EXPECT_EQ(lines.mItems[0]->elementStarts, (std::vector<std::uint32_t>{0, 2}));
  EXPECT_EQ(lines.mItems[0]->elementCount, 2u);
  EXPECT_EQ(lines.mItems[1]->elementStarts, (std::vector<std::uint32_t>{4, 6}));
}

TEST(ItemBookkeepingTest, UnregisterOnAnItemWithoutElementsStillShifts) {
  ZuLines lines;
  lines.AddItem(Item(0, {}, "empty"));
  lines.AddItem(Item(3, {3, 6}, "b"));
  // Even with no start to remove, the later item's starts move by -3, from 3, 6 to 0, 3.
  lines.UnregisterElement(0, 0, -3);
  EXPECT_EQ(lines.mItems[0]->elementCount, 0u);
  EXPECT_TRUE(lines.mItems[0]->elementStarts.empty());
  EXPECT_EQ(lines.mItems[1]->elementStarts, (std::vector<std::uint32_t>{0, 3}));
}

TEST(ItemBookkeepingTest, ShiftStartsFromAListPositionOn) {
  ZuLines lines;
  lines.AddItem(Item(0, {0, 2, 4}, "a"));
  lines.AddItem(Item(6, {6}, "b"));
  lines.AddItem(Item(8, {8, 10}, "c"));
  // Item 1 is shifted from list position 0 and item 2 whole, both by 5. Item 0 is untouched.
  lines.ShiftStarts(1, 0, 5);
  EXPECT_EQ(lines.mItems[0]->elementStarts, (std::vector<std::uint32_t>{0, 2, 4}));
  EXPECT_EQ(lines.mItems[1]->elementStarts, (std::vector<std::uint32_t>{11}));
  EXPECT_EQ(lines.mItems[2]->elementStarts, (std::vector<std::uint32_t>{13, 15}));
  // From item 0's list position 2 on, 4 becomes 3 and every start in later items drops by 1, while
  // firstIndex stays 8.
  lines.ShiftStarts(0, 2, -1);
  EXPECT_EQ(lines.mItems[0]->elementStarts, (std::vector<std::uint32_t>{0, 2, 3}));
  EXPECT_EQ(lines.mItems[2]->elementStarts, (std::vector<std::uint32_t>{12, 14}));
  EXPECT_EQ(lines.mItems[2]->firstIndex, 8);
}

TEST(ItemBookkeepingTest, FindItemByNameIsExactAndTakesTheFirst) {
  ZuLines lines;
  lines.AddItem(Item(0, {}, "Pit"));
  lines.AddItem(Item(0, {}, "pit"));
  lines.AddItem(Item(0, {}, "pit"));
  // Matching is exact and case-sensitive, and of two equal names the earlier item is returned.
  EXPECT_EQ(lines.FindItemByName("pit"), lines.mItems[1].get());
  EXPECT_EQ(lines.FindItemByName("Pit"), lines.mItems[0].get());
  EXPECT_EQ(lines.FindItemByName("PIT"), nullptr);
  EXPECT_EQ(lines.FindItemByName("pit "), nullptr);
  EXPECT_EQ(lines.FindItemByName(""), nullptr);
}

TEST(ItemBookkeepingTest, FindItemByMenuId) {
  ZuLines lines;
  EXPECT_EQ(lines.FindItemByMenuId(0), nullptr);
  lines.AddItem(Item(0, {}, "a"));
  lines.AddItem(Item(0, {}, "b"));
  lines.AddItem(Item(0, {}, "c"));
  lines.mItems[0]->menuId = 2001;
  lines.mItems[2]->menuId = 2003;
  EXPECT_EQ(lines.FindItemByMenuId(2003), lines.mItems[2].get());
  // Menu id 0 matches the first item whose id was never set, here "b", since items start with id
  // 0.
  EXPECT_EQ(lines.FindItemByMenuId(0), lines.mItems[1].get());  // the first without a number
  EXPECT_EQ(lines.FindItemByMenuId(2002), nullptr);
}

}  // namespace
