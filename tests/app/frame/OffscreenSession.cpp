// The window session of the in-process tests, on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "Others/RasterizerState.h"
#include "platform/win/Application.h"
#include "platform/win/MessageLoop.h"

namespace {

class UiEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static char name[] = "frame_app_tests";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<win::Application>(1, argv);
  }
  void TearDown() override {
    SceneRasterizerState.reset();
    win::ProcessPendingEvents();
    app_.reset();
  }

 private:
  std::unique_ptr<win::Application> app_;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new UiEnvironment);

}  // namespace
