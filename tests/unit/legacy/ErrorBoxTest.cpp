/*
 * Checks that ShowLastErrorBox builds its text from the action and errno, passes text and caption
 * to the given callback exactly once, and, when asked, ends the process with errno as the exit
 * code; LastErrorText formats negative and zero codes too.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "legacy/ErrorBox.h"

namespace pentaro {
namespace {

TEST(ShowLastErrorBox, ShowsTheSystemTextOfTheLastError) {
  std::wstring text, caption;
  int shown = 0;
  // The expected text assumes ENOENT is 2 and uses the C library's message for it.
  errno = ENOENT;
  ShowLastErrorBox(L"Open Pentaro.fx", false, [&](const std::wstring& t, const std::wstring& c) {
    text = t;
    caption = c;
    ++shown;
  });
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(text, L"Open Pentaro.fx failed with error 2: No such file or directory");
  EXPECT_EQ(caption, L"Error");
}

TEST(ShowLastErrorBox, NegativeAndUnknownCodesAreStillFormatted) {
  // rfind with position 0 tests only the prefix, because the system text for -3 or 0 is not fixed.
  EXPECT_EQ(LastErrorText(L"x", -3).rfind(L"x failed with error -3: ", 0), 0u);
  EXPECT_EQ(LastErrorText(L"", 0).rfind(L" failed with error 0: ", 0), 0u);
}

TEST(ShowLastErrorBoxDeathTest, EndsTheProcessWithTheErrorCodeWhenAsked) {
  EXPECT_EXIT(
      {
        errno = EACCES;
        ShowLastErrorBox(L"Something", true, {});
      },
      ::testing::ExitedWithCode(EACCES), "");
}

}  // namespace
}  // namespace pentaro
