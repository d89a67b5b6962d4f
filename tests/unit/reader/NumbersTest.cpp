/*
 * Pins down the number readers the record code relies on. ReadDouble and ReadFloat read the
 * longest leading number as strtod does in the C locale, including hex, inf, nan and overflow.
 * ReadInt reads a leading decimal integer and saturates at the int32 limits. DataLine must give
 * the same fields, ints and floats as FieldSplitter followed by the single readers, and
 * ColourFromPacked splits a packed integer into channels. Tests on random text use fixed seeds and
 * compare bit patterns, so that signed zeros and rounding differences show. They stop at the first
 * failure.
 */
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <random>
#include <iterator>
#include <string>

#include "scene/FaceNormal.h"
#include "scene/FieldSplitter.h"
#include "scene/ProjectNumbers.h"
#include "scene/ProjectRecordReading.h"

namespace {

double ClassicStrtod(const std::string& text) {
  // The C locale is created once and kept for the whole run, so the reference never depends on
  // setlocale.
  static const locale_t classic = newlocale(LC_ALL_MASK, "C", locale_t{});
  return strtod_l(text.c_str(), nullptr, classic);
}

// Same value, same sign of zero, NaN for NaN.
void ExpectSameDouble(double actual, double expected, const std::string& text) {
  // NaN alone is unequal to itself. NaN payloads may differ, so only NaN-ness is compared.
  if (expected != expected) {
    EXPECT_NE(actual, actual) << text;
    return;
  }
  // Bit patterns separate 0.0 from -0.0, which == treats as equal.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(actual), std::bit_cast<std::uint64_t>(expected))
      << text << " read " << actual << " expected " << expected;
}

TEST(NumbersReadDouble, LenientPrefixLikeAtof) {
  struct Case {
    const char* text;
    double value;
  };
  // A number stops at the first byte that cannot continue it. Text with no number reads 0, as do
  // --5, a leading quote and 0x with no digits. An exponent with no digits, as in 1e or 1e+,
  // leaves the mantissa alone, and a comma ends the number, so 1,5 reads 1.
  const Case cases[] = {
      {"12abc", 12.0}, {"abc", 0.0},    {"-1", -1.0},   {"+5", 5.0},     {".5", 0.5},
      {"5.", 5.0},     {"1e3", 1000.0}, {"1e", 1.0},    {"1e+", 1.0},    {"-.", 0.0},
      {"", 0.0},       {"--5", 0.0},    {"0x10", 16.0}, {"0x1p3", 8.0},  {"2.5E-1x", 0.25},
      {"\"7\"", 0.0},  {"#TRUE#", 0.0}, {"1,5", 1.0},   {"0x", 0.0},     {"-0x1.8p1", -3.0},
  };
  for (const auto& c : cases) EXPECT_EQ(projectfile::ReadDouble(c.text), c.value) << c.text;
  EXPECT_EQ(projectfile::ReadDouble("inf"), HUGE_VAL);
  EXPECT_EQ(projectfile::ReadDouble("-Infinity"), -HUGE_VAL);
  // Overflow gives HUGE_VAL, as strtod does.
  EXPECT_EQ(projectfile::ReadDouble("1e400"), HUGE_VAL);
  // NaN compares unequal even to itself, so this only checks that nan reads as a NaN.
  EXPECT_NE(projectfile::ReadDouble("nan"), projectfile::ReadDouble("nan"));
}

TEST(NumbersReadDouble, AgreesWithStrtodOnRandomText) {
  std::mt19937 random(12345);
  // Digits appear four times so that most strings hold numbers. The letters of hex, of exponents
  // and of inf, infinity and nan are mixed in.
  const std::string alphabet = "0123456789012345678901234567890123456789..eE+-xXpPaAfFinINty ";
  std::uniform_int_distribution<std::size_t> length(0, 30);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  for (int i = 0; i < 200000; ++i) {
    std::string text(length(random), ' ');
    for (char& c : text) c = alphabet[pick(random)];
    ExpectSameDouble(projectfile::ReadDouble(text), ClassicStrtod(text), text);
    // Stops at the first mismatch rather than report thousands of them.
    if (HasFailure()) return;
  }
}

TEST(NumbersReadDouble, AgreesWithStrtodOnLongAndExtremeDecimals) {
  // These are decimals where correct rounding matters. They include more digits than a double
  // holds, the smallest normal and denormal doubles, underflow to signed zero and the largest
  // double written out. Also here are 2^53 + 1 halfway between two doubles, exponents far past any
  // range, and 400 nines with a half.
  const std::string cases[] = {
      "3.14159265358979323846264338327950288419716939937510",
      "0.000000000000000000000000000000000000000000001",
      "2.2250738585072011e-308",
      "4.9406564584124654e-324",
      "1e-400",
      "-1e-400",
      "179769313486231580793728971405303415079934132710037826936173778980444968292764750946649017977587207096",
      "123456789012345678901234567890e-10",
      "9007199254740993",
      "0.1000000000000000055511151231257827021181583404541015625",
      "1e99999999999999999999",
      "0e99999999999999999999",
      std::string(400, '9').append(".5"),
  };
  for (const auto& text : cases) {
    ExpectSameDouble(projectfile::ReadDouble(text), ClassicStrtod(text), text);
    // ReadFloat must equal the correctly rounded double cast to float. A direct decimal-to-float
    // rounding can differ from that for some inputs.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(projectfile::ReadFloat(text)),
              std::bit_cast<std::uint32_t>(static_cast<float>(ClassicStrtod(text))))
        << text;
  }
}

TEST(NumbersReadDouble, IgnoresTheGlobalLocale) {
  // Under this locale strtod would stop at the '.'. If the locale is not installed, setlocale
  // returns null and only the C locale is tested.
  const char* german = setlocale(LC_NUMERIC, "de_DE.UTF-8");
  EXPECT_EQ(projectfile::ReadDouble("1.5"), 1.5);
  EXPECT_EQ(projectfile::ReadDouble("0x1.8p0"), 1.5);
  // Restores the C numeric locale only if it was changed.
  if (german) setlocale(LC_NUMERIC, "C");
}

TEST(NumbersDataLine, FieldsReadAsReadFloatReadsThem) {
  std::mt19937 random(4321);
  // The NUL is appended on its own because a string literal would end at it.
  const std::string alphabet = std::string("0123456789012345678901234567890123456789,,,,..--+eExXin") + '\0';
  std::uniform_int_distribution<std::size_t> length(0, 60);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  for (int i = 0; i < 100000; ++i) {
    std::string text(length(random), ' ');
    for (char& c : text) c = alphabet[pick(random)];
    FieldSplitter splitter(text);
    splitter.Split(',');
    const projectfile::DataLine line(text);
    // For each of the kFields fields, the text, Int and Float must match the single readers bit
    // for bit, except that any NaN only has to be a NaN.
    for (std::size_t n = 1; n <= projectfile::DataLine::kFields; ++n) {
      ASSERT_EQ(line.Field(n), splitter.Field(n)) << text;
      ASSERT_EQ(line.Int(n), projectfile::ReadInt(splitter.Field(n))) << text << " field " << n;
      const float expected = projectfile::ReadFloat(splitter.Field(n));
      if (expected != expected) {
        EXPECT_NE(line.Float(n), line.Float(n)) << text;
      } else {
        ASSERT_EQ(std::bit_cast<std::uint32_t>(line.Float(n)), std::bit_cast<std::uint32_t>(expected))
            << text << " field " << n;
      }
    }
  }
  // 0.1 must round through double to exactly 0.1f, and -0 must keep its sign. 2^53 + 1 and the
  // long value ending in .5 check rounding through double.
  const projectfile::DataLine exact("0.1,123456789.123456,-0,9007199254740993,1234567890123456789.5,2.5e3");
  EXPECT_EQ(exact.Float(1), 0.1f);
  EXPECT_EQ(exact.Float(2), static_cast<float>(123456789.123456));
  EXPECT_TRUE(std::signbit(exact.Float(3)));
  EXPECT_EQ(exact.Float(4), static_cast<float>(ClassicStrtod("9007199254740993")));
  EXPECT_EQ(exact.Float(5), static_cast<float>(ClassicStrtod("1234567890123456789.5")));
  EXPECT_EQ(exact.Float(6), 2500.0f);
}

TEST(NumbersDataLine, TriangleNormalOfLinesOfEveryLength) {
  // Short lines work the normal out when asked, longer ones where they are
  // split: the same bits either way, missing corners read as 0.
  const char* const fields[] = {"0.5", "2", "-1", "3.25", "0.125", "4", "-2", "6", "1.5", "255", "7"};
  std::string text;
  for (std::size_t count = 0; count <= std::size(fields); ++count) {
    // The text grows by one field per pass, so every length from empty to eleven fields is tried.
    if (count > 0) text += std::string(count > 1 ? "," : "") + fields[count - 1];
    const projectfile::DataLine line(text);
    const math::float3 expected = FaceNormal(line.StoredPoint(1), line.StoredPoint(4), line.StoredPoint(7));
    const math::float3 normal = line.TriangleNormal();
    // memcmp compares bits, so NaNs and signed zeros must match as well.
    EXPECT_EQ(std::memcmp(&normal, &expected, sizeof normal), 0) << text;
    // From four fields on no two corners coincide: a unit normal.
    if (count >= 4) {
      EXPECT_NEAR(math::Dot(normal, normal), 1.0f, 1e-6f) << text;
    }
  }
}

TEST(NumbersReadInt, LenientPrefixLikeAtoiWithSaturation) {
  struct Case {
    const char* text;
    std::int32_t value;
  };
  // Unlike atoi, a value beyond int32 clamps to INT_MAX or INT_MIN. Hex is not read, so 0x10 stops
  // at the x and reads 0. A leading tab is skipped, but a leading quote gives 0.
  const Case cases[] = {
      {"12abc", 12},           {"abc", 0},
      {"-1", -1},              {"+7", 7},
      {"1.9", 1},              {"", 0},
      {"-", 0},                {"0x10", 0},
      {"16777215", 16777215},  {"2147483647", INT_MAX},
      {"2147483648", INT_MAX}, {"99999999999999999999", INT_MAX},
      {"-2147483648", INT_MIN}, {"-99999999999999999999", INT_MIN},
      {"\t5", 5},              {"\"5\"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(projectfile::ReadInt(c.text), c.value) << c.text;
}

TEST(NumbersColourFromPacked, ChannelsOfThePackedInteger) {
  using math::float4;
  // The lowest byte is the first channel: 255 gives x, 65280 gives y and 0xFF0000 gives z. Alpha
  // is 1 in each case.
  EXPECT_EQ(projectfile::ColourFromPacked(255), (float4{1, 0, 0, 1}));
  EXPECT_EQ(projectfile::ColourFromPacked(65280), (float4{0, 1, 0, 1}));
  EXPECT_EQ(projectfile::ColourFromPacked(0xFF0000), (float4{0, 0, 1, 1}));
  EXPECT_EQ(projectfile::ColourFromPacked(0), (float4{0, 0, 0, 1}));
  // Bytes 0x20, 0x40 and 0x80 give 32, 64 and 128 over 255 for x, y and z.
  const float4 mixed = projectfile::ColourFromPacked(0x804020);
  EXPECT_FLOAT_EQ(mixed.x, 32.0f / 255.0f);
  EXPECT_FLOAT_EQ(mixed.y, 64.0f / 255.0f);
  EXPECT_FLOAT_EQ(mixed.z, 128.0f / 255.0f);
  // Negative: quotients truncated toward zero, then their low bytes.
  EXPECT_EQ(projectfile::ColourFromPacked(-1), (float4{1, 0, 0, 1}));
  const float4 negative = projectfile::ColourFromPacked(-65536 - 256);  // quotients -257 and -1
  EXPECT_EQ(negative.x, 0.0f);
  // -257 & 0xFF is 255, so this channel is full, like z, whose quotient -1 also has low byte 255.
  EXPECT_EQ(negative.y, static_cast<float>(-257 & 0xFF) / 255.0f);
  EXPECT_EQ(negative.z, 1.0f);
}

}  // namespace
