/*
 * Tests GeometryItem's default state and two start-list helpers. AddElementStart keeps
 * elementStarts ascending and elementCount equal to its length. FindElementStart searches a sorted
 * list by bisection, giving the index of a start or -1.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "scene/GeometryItem.h"

namespace {

using Starts = std::vector<std::uint32_t>;

TEST(GeometryItemTest, StartsAtCreation) {
  const GeometryItem item;
  EXPECT_EQ(item.firstIndex, 0);
  EXPECT_EQ(item.elementCount, 0u);
  EXPECT_TRUE(item.elementStarts.empty());
  EXPECT_TRUE(item.name.empty());
  EXPECT_EQ(item.colourMode, 0);
  EXPECT_EQ(item.colour1, 0);
  EXPECT_EQ(item.colour2, 0);
  EXPECT_EQ(item.menuId, 0u);
  EXPECT_TRUE(item.visible);
  EXPECT_FALSE(item.transparent);
  EXPECT_FALSE(item.textured);
  EXPECT_EQ(item.texture, nullptr);
}

struct AddStartCase {
  const char* what;
  Starts before;
  std::uint32_t start;
  Starts after;
};

void PrintTo(const AddStartCase& c, std::ostream* out) { *out << c.what; }

class GeometryItemAddElementStartTest : public testing::TestWithParam<AddStartCase> {};

// elementCount is set to match the prepared list, since AddElementStart is expected to keep the
// two equal.
TEST_P(GeometryItemAddElementStartTest, KeepsTheListAscendingAndCounts) {
  const AddStartCase& c = GetParam();
  GeometryItem item;
  item.elementStarts = c.before;
  item.elementCount = static_cast<std::uint32_t>(c.before.size());
  item.AddElementStart(c.start);
  EXPECT_EQ(item.elementStarts, c.after) << c.what;
  EXPECT_EQ(item.elementCount, c.after.size()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GeometryItemAddElementStartTest,
    testing::Values(AddStartCase{"empty list appends", {}, 7, {7}},
                    AddStartCase{"only smaller starts append", {0, 2, 4}, 6, {0, 2, 4, 6}},
                    AddStartCase{"an equal start goes before it", {0, 2, 4}, 2, {0, 2, 2, 4}},
                    AddStartCase{"equal to the last", {0, 3}, 3, {0, 3, 3}},
                    AddStartCase{"above 2^31 compares unsigned", {1, 0x80000000u}, 0x90000000u,
                                 {1, 0x80000000u, 0x90000000u}}));

TEST(GeometryItemFindElementStartTest, FindsByBisection) {
  const Starts starts{0, 2, 4, 6, 8};
  for (std::uint32_t i = 0; i < starts.size(); ++i) EXPECT_EQ(FindElementStart(starts, starts[i]), i);
  // Values between two starts, past the last one, or searched in an empty list all give -1.
  EXPECT_EQ(FindElementStart(starts, 3), -1);
  EXPECT_EQ(FindElementStart(starts, 9), -1);
  EXPECT_EQ(FindElementStart({}, 0), -1);
}

}  // namespace
