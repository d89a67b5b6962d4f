/*
 * Checks that MapShaderLog rewrites a shader compiler log into lines of the form "file:line:
 * message". Two driver place formats are covered: "0:L(C):" and "0(L) :". A line that has neither,
 * or has one only inside a word, keeps its whole text behind the fallback line and the effect
 * name. The table test covers the matching rules and line-end handling, and the second test checks
 * that multi-megabyte lines come through whole.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/fx/GlslLog.h"

namespace fx {
namespace {

struct LogCase {
  const char* what;
  std::string log;
  std::string mapped;
};

TEST(MapShaderLog, DriverLinesBecomeSourceLinesAndOthersTheFallback) {
  const LogCase cases[] = {
      {"Mesa", "0:12(5): error: `x' undeclared", "fx.fx:12: error: `x' undeclared\n"},
      {"NVIDIA", "0(34) : error C1008: undefined variable", "fx.fx:34: error C1008: undefined variable\n"},
      {"stage in front", "vertex shader: 0:7(1): error: syntax error", "fx.fx:7: error: syntax error\n"},
      {"blanks after the colon", "0:3(9):    warning: unused", "fx.fx:3: warning: unused\n"},
      {"NVIDIA without blanks", "0(8):error: x", "fx.fx:8: error: x\n"},
      {"the first matching place counts", "0:5(1): see 0:6(2): too", "fx.fx:5: see 0:6(2): too\n"},
      {"a number inside a word is no line", "a0:12(5): error", "fx.fx:40: Effect: a0:12(5): error\n"},
      {"a later number after a blank is", "x1 0:12(5): error", "fx.fx:12: error\n"},
      {"no bracketed column", "0:12: error", "fx.fx:40: Effect: 0:12: error\n"},
      {"empty message", "0:12(5):", "fx.fx:12: \n"},
      {"plain text", "link failed", "fx.fx:40: Effect: link failed\n"},
      {"line ends, blank lines and trailing blanks",
       "0:1(1): a\r\n\n   \n0(2) : b  \r\nrest\n", "fx.fx:1: a\nfx.fx:2: b\nfx.fx:40: Effect: rest\n"},
      {"a carriage return inside a message", "0:4(1): a\rb", "fx.fx:40: Effect: 0:4(1): a\rb\n"},
  };
  for (const LogCase& c : cases) EXPECT_EQ(MapShaderLog(c.log, "fx.fx", 40, "Effect"), c.mapped) << c.what;
}

TEST(MapShaderLog, LongLinesAreMappedWhole) {
  const std::string message(4 << 20, 'm');
  EXPECT_EQ(MapShaderLog("0:9(1): " + message, "fx.fx", 1, "Effect"), "fx.fx:9: " + message + "\n");
  const std::string digits(1 << 20, '7');
  EXPECT_EQ(MapShaderLog(digits, "fx.fx", 1, "Effect"), "fx.fx:1: Effect: " + digits + "\n");
}

}  // namespace
}  // namespace fx
