/*
 * Checks that, on the offscreen platform, the device for a window is created and its surface
 * reports no display and refuses fullscreen.
 */
#include <gtest/gtest.h>

#include "UiTestEnvironment.h"
#include "platform/gpu/Surface.h"
#include "platform/win/WindowDevice.h"

namespace {

TEST(WindowDevice, IsTheHeadlessDeviceOnTheOffscreenPlatform) {
  win::test::RecordingWindow w;
  gpu::DeviceCreation creation = win::CreateWindowDevice(*w.window);
  ASSERT_EQ(creation.status, gpu::CreateStatus::Created) << creation.detail;
  ASSERT_NE(creation.device, nullptr);
  EXPECT_FALSE(creation.device->GetSurface().HasDisplay());
  EXPECT_FALSE(creation.device->GetSurface().SetFullscreen(true));
}

}  // namespace
