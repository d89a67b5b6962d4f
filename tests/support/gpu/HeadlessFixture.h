#pragma once
// GoogleTest fixture for render tests: a headless device with a colour target
// (R8G8B8A8) and a depth target (D24S8) of a given size bound, and a viewport
// over them. A device that cannot be made fails the test.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>

#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"

namespace gpu::test {

using Rgba = std::array<int, 4>;  // 0..255 a channel

// Every channel of the pixel at (x, y), counted from the top left, within tolerance of expected.
::testing::AssertionResult PixelNear(const Image& image, unsigned x, unsigned y, const Rgba& expected,
                                     int tolerance = 1);

class HeadlessFixture : public ::testing::Test {
 protected:
  explicit HeadlessFixture(unsigned width = 64, unsigned height = 64, HeadlessOptions options = {});
  void SetUp() override;

  Device& GetDevice() { return *mDevice; }
  Context& GetContext() { return mDevice->ImmediateContext(); }
  const RenderTargetView& Target() const { return *mTarget; }
  const DepthStencilView& Depth() const { return *mDepth; }
  unsigned Width() const { return mWidth; }
  unsigned Height() const { return mHeight; }

  // Clears the colour target to colour and the depth to 1.
  void Clear(const std::array<float, 4>& colour);
  Image ReadTarget();
  // Compiles and links; a failure fails the test with the errors and gives null.
  std::unique_ptr<ShaderProgram> MakeProgram(const ShaderSources& sources);
  // An immutable buffer of the given bind flags; a failure fails the test.
  std::unique_ptr<Buffer> MakeBuffer(unsigned bindFlags, const void* data, std::uint64_t bytes);

 private:
  unsigned mWidth, mHeight;
  HeadlessOptions mOptions;
  std::unique_ptr<Device> mDevice;
  std::unique_ptr<Texture2D> mColourTexture, mDepthTexture;
  std::unique_ptr<RenderTargetView> mTarget;
  std::unique_ptr<DepthStencilView> mDepth;
};

}  // namespace gpu::test
