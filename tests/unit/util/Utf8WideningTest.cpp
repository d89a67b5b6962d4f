// UTF-8 widened with either rule for stray bytes: well-formed sequences by code
// point, every other byte as Latin-1 or as U+FFFD.
#include <gtest/gtest.h>

#include "platform/util/Utf8Widening.h"

namespace util {
namespace {

// Both rules decode well-formed input alike and differ only on stray bytes. Latin-1 keeps each
// stray byte's value as a character, and ReplacementCharacter puts U+FFFD in its place. For
// example, "\xE2\x82z" gives U+00E2 U+0082 z under one rule and U+FFFD U+FFFD z under the other,
// with one character per stray byte under both.
TEST(Utf8Widening, DecodesSequencesAndWidensStrayBytesByTheRule) {
  const std::wstring smiley(1, static_cast<wchar_t>(0x1F600));
  const std::wstring largest(1, static_cast<wchar_t>(0x10FFFF));
  struct Case {
    const char* what;
    // A std::string, so that bytes after an embedded NUL still count. The NUL case is built with
    // an explicit length of 3, since a plain literal would stop at '\0'.
    std::string bytes;
    std::wstring latin1;
    std::wstring replaced;
  };
  const Case cases[] = {
      {"ASCII", "/tmp/pit 1.kvx", L"/tmp/pit 1.kvx", L"/tmp/pit 1.kvx"},
      {"two bytes", "A\xC3\xB1o", L"A\u00F1o", L"A\u00F1o"},
      {"three bytes", "\xE2\x82\xAC 5", L"\u20AC 5", L"\u20AC 5"},
      {"four bytes", "\xF0\x9F\x98\x80", smiley, smiley},
      {"a Latin-1 name", "A\xF1o", L"A\u00F1o", L"A\uFFFDo"},
      {"a sequence cut short at the end", "x\xC3", L"x\u00C3", L"x\uFFFD"},
      {"a lead byte before ASCII", "\xE2\x82z", L"\u00E2\u0082z", L"\uFFFD\uFFFDz"},
      {"an overlong slash", "\xC0\xAF", L"\u00C0\u00AF", L"\uFFFD\uFFFD"},
      {"an overlong three-byte form", "\xE0\x80\xAF", L"\u00E0\u0080\u00AF", L"\uFFFD\uFFFD\uFFFD"},
      {"a surrogate", "\xED\xA0\x80", L"\u00ED\u00A0\u0080", L"\uFFFD\uFFFD\uFFFD"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", L"\u00F4\u0090\u0080\u0080", L"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"the largest code point", "\xF4\x8F\xBF\xBF", largest, largest},
      {"a NUL and a stray byte after it", std::string("a\0\xFF", 3), std::wstring(L"a\0\u00FF", 3),
       std::wstring(L"a\0\uFFFD", 3)},
      {"empty", "", L"", L""},
  };
  // Each case is widened under both rules, and any failure is labelled with the case name.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WidenUtf8(c.bytes, StrayByte::Latin1), c.latin1);
    EXPECT_EQ(WidenUtf8(c.bytes, StrayByte::ReplacementCharacter), c.replaced);
  }
}

}  // namespace
}  // namespace util
