// UTF-8 widened for message boxes: well-formed sequences by code point, every
// other byte as Latin-1.
#include <gtest/gtest.h>

#include "platform/text/Utf8.h"

namespace text {
namespace {

// Well-formed sequences of two, three and four bytes become one wide character each, and every
// byte of an ill-formed one widens by itself. For example, "\xE2\x82z" gives three characters,
// because the lead byte E2 needs two continuation bytes and meets 'z' after the first.
TEST(WidenUtf8, DecodesSequencesAndTakesStrayBytesAsLatin1) {
  struct Case {
    const char* what;
    const char* bytes;
    std::wstring wide;
  };
  const Case cases[] = {
      {"ASCII", "/tmp/pit 1.kvx", L"/tmp/pit 1.kvx"},
      {"two bytes", "A\xC3\xB1o", L"A\u00F1o"},
      {"three bytes", "\xE2\x82\xAC 5", L"\u20AC 5"},
      {"four bytes", "\xF0\x9F\x98\x80", std::wstring(1, static_cast<wchar_t>(0x1F600))},
      {"a Latin-1 name", "A\xF1o", L"A\u00F1o"},
      {"a sequence cut short at the end", "x\xC3", L"x\u00C3"},
      {"a lead byte before ASCII", "\xE2\x82z", L"\u00E2\u0082z"},
      {"an overlong slash", "\xC0\xAF", L"\u00C0\u00AF"},
      {"an overlong three-byte form", "\xE0\x80\xAF", L"\u00E0\u0080\u00AF"},
      {"a surrogate", "\xED\xA0\x80", L"\u00ED\u00A0\u0080"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", L"\u00F4\u0090\u0080\u0080"},
      {"the largest code point", "\xF4\x8F\xBF\xBF", std::wstring(1, static_cast<wchar_t>(0x10FFFF))},
      {"empty", "", L""},
  };
  // SCOPED_TRACE labels any failure with the case name, and the loop checks every case rather than
  // stopping at the first failure.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WidenUtf8(c.bytes), c.wide);
  }
}

}  // namespace
}  // namespace text
