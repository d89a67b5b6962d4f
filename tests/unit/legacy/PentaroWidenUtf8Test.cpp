// Pentaro's widening of UTF-8 texts (paths, system messages) takes a byte that
// starts no well-formed sequence as U+FFFD, where the editor takes it as Latin-1.
#include <gtest/gtest.h>

#include "legacy/Widen.h"

namespace pentaro {
namespace {

TEST(PentaroWidenUtf8, StrayBytesBecomeTheReplacementCharacter) {
  EXPECT_EQ(WidenUtf8("a\xC3\xB1o \xE2\x82\xAC"), L"a\u00F1o \u20AC");
  EXPECT_EQ(WidenUtf8("A\xF1o"), L"A\uFFFDo");
  EXPECT_EQ(WidenUtf8("\xC0\xAF/x\xC3"), L"\uFFFD\uFFFD/x\uFFFD");
}

}  // namespace
}  // namespace pentaro
