// The window session of the in-process tests, on Qt's offscreen platform.
#include <gtest/gtest.h>

#include "Others/RasterizerState.h"
#include "tests/support/win/OffscreenSession.h"
#include "platform/win/MessageLoop.h"

namespace {

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new win::test::OffscreenSession("frame_app_tests", [] {
      SceneRasterizerState.reset();
    }));

}  // namespace
