/*
 * Checks the number parsers: ParseDouble takes the longest numeric prefix, as atof does, ParseInt
 * clamps to the int32 range, and ToFloat turns doubles beyond the float range into infinity.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "legacy/Numbers.h"

namespace pentaro {
namespace {

TEST(NumbersParseDouble, TakesTheLongestNumericBeginningAsAtofDoes) {
  const std::pair<const char*, double> cases[] = {
      {"12abc", 12},
      {"abc", 0},
      {"", 0},
      {"  -3.5", -3.5},
      {"+2", 2},
      {".5", 0.5},
      {"-.5e1", -5},
      {"1e3x", 1000},
      {"0x10", 16},
      {"-", 0},
      {"1,5", 1},
      {"\t7\n", 7},
      {"1e999", HUGE_VAL},
      {"-1e999", -HUGE_VAL},
      {"1e-999", 0},
  };
  // 1e999 overflows to HUGE_VAL and 1e-999 underflows to 0, rather than failing.
  for (const auto& [text, value] : cases) EXPECT_EQ(ParseDouble(text), value) << text;
  // NaN never equals itself, so it is checked with isnan instead of the table.
  EXPECT_TRUE(std::isnan(ParseDouble("nan")));
}

// "2.9" gives 2 because parsing stops at the dot.
TEST(NumbersParseInt, SaturatesInsteadOfOverflowing) {
  const std::pair<const char*, std::int32_t> cases[] = {
      {"42", 42},
      {" -7x", -7},
      {"x", 0},
      {"+3", 3},
      {"2.9", 2},
      {"99999999999999999999", std::numeric_limits<std::int32_t>::max()},
      {"-99999999999999999999", std::numeric_limits<std::int32_t>::min()},
      {"4294967288", std::numeric_limits<std::int32_t>::max()},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(ParseInt(text), value) << text;
}

TEST(NumbersToFloat, BeyondTheFloatRangeIsInfinite) {
  EXPECT_EQ(ToFloat(1e300), std::numeric_limits<float>::infinity());
  EXPECT_EQ(ToFloat(-1e300), -std::numeric_limits<float>::infinity());
  // Values in range convert exactly; 0.5 is representable in both types.
  EXPECT_EQ(ToFloat(0.5), 0.5f);
}

}  // namespace
}  // namespace pentaro
