#pragma once
// The window session of in-process tests, on Qt's offscreen platform. Register
// one per test program: ::testing::AddGlobalTestEnvironment(new OffscreenSession(...)).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/win/Application.h"
#include "platform/win/MessageLoop.h"
#include "tests/support/win/OffscreenScreen.h"

namespace win::test {

class OffscreenSession final : public ::testing::Environment {
 public:
  static constexpr int kScreenWidth = 3840;
  static constexpr int kScreenHeight = 2160;

  // beforeEnd runs before the session goes, for globals that hold GL or Qt objects.
  explicit OffscreenSession(std::string programName, std::function<void()> beforeEnd = {})
      : mProgramName(std::move(programName)), mBeforeEnd(std::move(beforeEnd)) {}

  void SetUp() override {
    // A screen larger than any window the tests open: windows are kept within the screen.
    mScreen = std::make_unique<OffscreenScreen>(mProgramName, kScreenWidth, kScreenHeight);
    mArgv[0] = mProgramName.data();
    mSession = std::make_unique<Application>(1, mArgv);
  }
  void TearDown() override {
    if (mBeforeEnd) mBeforeEnd();
    ProcessPendingEvents();
    mSession.reset();
    mScreen.reset();
  }

 private:
  std::string mProgramName;
  std::function<void()> mBeforeEnd;
  char* mArgv[2] = {nullptr, nullptr};
  std::unique_ptr<OffscreenScreen> mScreen;
  std::unique_ptr<Application> mSession;
};

}  // namespace win::test
