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
      : programName_(std::move(programName)), beforeEnd_(std::move(beforeEnd)) {}

  void SetUp() override {
    // A screen larger than any window the tests open: windows are kept within the screen.
    screen_ = std::make_unique<OffscreenScreen>(programName_, kScreenWidth, kScreenHeight);
    argv_[0] = programName_.data();
    session_ = std::make_unique<Application>(1, argv_);
  }
  void TearDown() override {
    if (beforeEnd_) beforeEnd_();
    ProcessPendingEvents();
    session_.reset();
    screen_.reset();
  }

 private:
  std::string programName_;
  std::function<void()> beforeEnd_;
  char* argv_[2] = {nullptr, nullptr};
  std::unique_ptr<OffscreenScreen> screen_;
  std::unique_ptr<Application> session_;
};

}  // namespace win::test
