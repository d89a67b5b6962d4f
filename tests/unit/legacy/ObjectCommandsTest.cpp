// The per-object menu numbers of Pentaro: every object's two items carry numbers
// of their own, and each number decodes back to its object and item.
#include <gtest/gtest.h>

#include <set>

#include "legacy/MenuTexts.h"
#include "legacy/ObjectCommands.h"

namespace pentaro {
namespace {

// Pairs object indices with their expected numbers, including objects on both sides of index 2500.
TEST(PentaroObjectCommands, EachObjectsItemsEncodeAndDecode) {
  struct Case {
    std::size_t object;
    std::uint32_t visibility, transparency;
  };
  // Visibility numbers run even from 5000 for objects 0 to 2499 (2499 gives 9998), then odd from
  // 5001 (object 10000 gives 5001 + 2 * 7500 = 20001); transparency numbers are 10000 + 2 * object
  // throughout.
  const Case cases[] = {{0, 5000, 10000},    {1, 5002, 10002},    {2499, 9998, 14998},
                        {2500, 5001, 15000}, {2501, 5003, 15002}, {10000, 20001, 30000}};
  for (const Case& c : cases) {
    EXPECT_EQ(VisibilityCommandOf(c.object), c.visibility) << c.object;
    EXPECT_EQ(TransparencyCommandOf(c.object), c.transparency) << c.object;
    EXPECT_EQ(ObjectOfVisibilityCommand(c.visibility), c.object) << c.object;
    EXPECT_EQ(ObjectOfTransparencyCommand(c.transparency), c.object) << c.object;
    // A number decodes only as its own kind of item; the other decoder yields nullopt.
    EXPECT_EQ(ObjectOfVisibilityCommand(c.transparency), std::nullopt) << c.object;
    EXPECT_EQ(ObjectOfTransparencyCommand(c.visibility), std::nullopt) << c.object;
    // The count of objects before an object's visibility number equals that object's index.
    EXPECT_EQ(ObjectsBeforeVisibilityCommand(c.visibility), c.object) << c.object;
  }
}

TEST(PentaroObjectCommands, NoTwoItemsShareANumberAndOtherNumbersAreNoObjects) {
  // 20000 objects carry the odd visibility numbers past 10000, where they must still miss every
  // even transparency number.
  constexpr std::size_t objects = 20000;
  std::set<std::uint32_t> numbers;
  for (std::size_t k = 0; k < objects; ++k) {
    EXPECT_TRUE(numbers.insert(VisibilityCommandOf(k)).second) << k;
    EXPECT_TRUE(numbers.insert(TransparencyCommandOf(k)).second) << k;
  }
  // The fixed menu commands, 0 and 4999 are never object numbers and decode to no object.
  for (const std::uint32_t fixed : {cmd::New, cmd::Open, cmd::SmoothAtOpen, cmd::SmoothActives, cmd::SolidFace,
                                    cmd::AutoTurn, cmd::FrontFace, cmd::BackFace, cmd::BackColor, cmd::Antialiased,
                                    cmd::Spanish, cmd::English, cmd::Help, cmd::About, cmd::End, 0u, 4999u}) {
    EXPECT_FALSE(numbers.contains(fixed)) << fixed;
    EXPECT_EQ(ObjectOfVisibilityCommand(fixed), std::nullopt) << fixed;
    EXPECT_EQ(ObjectOfTransparencyCommand(fixed), std::nullopt) << fixed;
  }
}

}  // namespace
}  // namespace pentaro
