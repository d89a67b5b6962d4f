#pragma once
// The window session of in-process tests, on Qt's offscreen platform. Register
// one per test program: ::testing::AddGlobalTestEnvironment(new OffscreenSession(...)).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "platform/win/Application.h"
#include "platform/win/MessageLoop.h"

namespace win::test {

class OffscreenSession final : public ::testing::Environment {
 public:
  // beforeEnd runs before the session goes, for globals that hold GL or Qt objects.
  explicit OffscreenSession(std::string programName, std::function<void()> beforeEnd = {})
      : programName_(std::move(programName)), beforeEnd_(std::move(beforeEnd)) {}

  void SetUp() override {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    argv_[0] = programName_.data();
    session_ = std::make_unique<Application>(1, argv_);
  }
  void TearDown() override {
    if (beforeEnd_) beforeEnd_();
    ProcessPendingEvents();
    session_.reset();
  }

 private:
  std::string programName_;
  std::function<void()> beforeEnd_;
  char* argv_[2] = {nullptr, nullptr};
  std::unique_ptr<Application> session_;
};

}  // namespace win::test
