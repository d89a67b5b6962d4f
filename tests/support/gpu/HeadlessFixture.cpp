/*
 * Gives render tests a device with bound colour and depth targets, plus helpers that check pixels.
 * SetUp makes the device from the options, then a colour texture with its render target view and a
 * depth-stencil texture of the same size with its view. It binds both on the immediate context and
 * sets a viewport over them. Clear, ReadTarget, MakeProgram and MakeBuffer all act through that
 * device and context, so they rely on SetUp having finished. Each ASSERT_EQ in SetUp returns from
 * it at the first failure, leaving the members after it null.
 */
#include "tests/support/gpu/HeadlessFixture.h"

#include <cstdlib>
#include <string>

namespace gpu::test {

::testing::AssertionResult PixelNear(const Image& image, unsigned x, unsigned y, const Rgba& expected,
                                     int tolerance) {
  // Bounds are checked before Pixel is called, so an out-of-range coordinate gives a failure
  // message rather than a read outside the image.
  if (x >= image.width || y >= image.height)
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is outside the " << image.width
                                         << " x " << image.height << " image";
  const std::uint8_t* p = image.Pixel(x, y);
  bool near = true;
  // int{p[c]} widens the byte so the difference can go negative before abs. With tolerance 1, a
  // read of 128 against an expected 127 passes, and 129 against 127 fails.
  for (int c = 0; c < 4; ++c) near = near && std::abs(int{p[c]} - expected[static_cast<std::size_t>(c)]) <= tolerance;
  if (near) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is (" << int{p[0]} << ", " << int{p[1]}
                                       << ", " << int{p[2]} << ", " << int{p[3]} << "), expected (" << expected[0]
                                       << ", " << expected[1] << ", " << expected[2] << ", " << expected[3]
                                       << ") within " << tolerance;
}

HeadlessFixture::HeadlessFixture(unsigned width, unsigned height, HeadlessOptions options)
    : mWidth(width), mHeight(height), mOptions(options) {}

void HeadlessFixture::SetUp() {
  DeviceCreation creation = CreateHeadlessDevice(mOptions);
  // creation.detail carries the reason the device could not be made.
  ASSERT_EQ(creation.status, CreateStatus::Created) << creation.detail;
  mDevice = std::move(creation.device);

  Texture2DDesc colour;
  colour.width = mWidth;
  colour.height = mHeight;
  colour.format = Format::R8G8B8A8_UNorm;
  colour.bindFlags = BindRenderTarget | BindShaderResource;
  ASSERT_EQ(mDevice->CreateTexture2D(colour, nullptr, mColourTexture), S_Ok);
  ASSERT_EQ(mDevice->CreateRenderTargetView(mColourTexture.get(), mTarget), S_Ok);

  // Copying the colour description gives the depth texture the same width and height, so both
  // targets cover the same pixels; only the format and bind flags change.
  Texture2DDesc depth = colour;
  depth.format = Format::D24_UNorm_S8_UInt;
  depth.bindFlags = BindDepthStencil;
  ASSERT_EQ(mDevice->CreateTexture2D(depth, nullptr, mDepthTexture), S_Ok);
  ASSERT_EQ(mDevice->CreateDepthStencilView(mDepthTexture.get(), mDepth), S_Ok);

  Context& context = GetContext();
  // Binding here lets every test draw into these targets without binding them itself.
  context.OMSetRenderTargets(mTarget.get(), mDepth.get());
  Viewport viewport;
  viewport.width = static_cast<float>(mWidth);
  viewport.height = static_cast<float>(mHeight);
  context.RSSetViewport(viewport);
}

void HeadlessFixture::Clear(const std::array<float, 4>& colour) {
  GetContext().ClearRenderTargetView(mTarget.get(), colour.data());
  // Depth is reset to 1 and stencil to 0 together with the colour, so each Clear starts from the
  // same state.
  GetContext().ClearDepthStencilView(mDepth.get(), ClearDepth | ClearStencil, 1.0f, 0);
}

Image HeadlessFixture::ReadTarget() { return GetContext().ReadPixels(*mTarget); }

std::unique_ptr<ShaderProgram> HeadlessFixture::MakeProgram(const ShaderSources& sources) {
  std::unique_ptr<ShaderProgram> program;
  std::string errors;
  const HResult hr = mDevice->CreateShaderProgram(sources, program, &errors);
  // EXPECT rather than ASSERT lets the function still return, giving null on failure, with the
  // build messages in errors.
  EXPECT_EQ(hr, S_Ok) << errors;
  return program;
}

std::unique_ptr<Buffer> HeadlessFixture::MakeBuffer(unsigned bindFlags, const void* data, std::uint64_t bytes) {
  BufferDesc desc;
  desc.byteWidth = bytes;
  // An immutable buffer takes its contents from data at creation.
  desc.usage = Usage::Immutable;
  desc.bindFlags = bindFlags;
  std::unique_ptr<Buffer> buffer;
  EXPECT_EQ(mDevice->CreateBuffer(desc, data, buffer), S_Ok);
  return buffer;
}

}  // namespace gpu::test
