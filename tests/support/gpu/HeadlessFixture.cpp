#include "tests/support/gpu/HeadlessFixture.h"

#include <cstdlib>
#include <string>

namespace gpu::test {

::testing::AssertionResult PixelNear(const Image& image, unsigned x, unsigned y, const Rgba& expected,
                                     int tolerance) {
  if (x >= image.width || y >= image.height)
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is outside the " << image.width
                                         << " x " << image.height << " image";
  const std::uint8_t* p = image.Pixel(x, y);
  bool near = true;
  for (int c = 0; c < 4; ++c) near = near && std::abs(int{p[c]} - expected[static_cast<std::size_t>(c)]) <= tolerance;
  if (near) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is (" << int{p[0]} << ", " << int{p[1]}
                                       << ", " << int{p[2]} << ", " << int{p[3]} << "), expected (" << expected[0]
                                       << ", " << expected[1] << ", " << expected[2] << ", " << expected[3]
                                       << ") within " << tolerance;
}

HeadlessFixture::HeadlessFixture(unsigned width, unsigned height, HeadlessOptions options)
    : width_(width), height_(height), options_(options) {}

void HeadlessFixture::SetUp() {
  DeviceCreation creation = CreateHeadlessDevice(options_);
  ASSERT_EQ(creation.status, CreateStatus::Created) << creation.detail;
  device_ = std::move(creation.device);

  Texture2DDesc colour;
  colour.width = width_;
  colour.height = height_;
  colour.format = Format::R8G8B8A8_UNorm;
  colour.bindFlags = BindRenderTarget | BindShaderResource;
  ASSERT_EQ(device_->CreateTexture2D(colour, nullptr, colourTexture_), S_Ok);
  ASSERT_EQ(device_->CreateRenderTargetView(colourTexture_.get(), target_), S_Ok);

  Texture2DDesc depth = colour;
  depth.format = Format::D24_UNorm_S8_UInt;
  depth.bindFlags = BindDepthStencil;
  ASSERT_EQ(device_->CreateTexture2D(depth, nullptr, depthTexture_), S_Ok);
  ASSERT_EQ(device_->CreateDepthStencilView(depthTexture_.get(), depth_), S_Ok);

  Context& context = GetContext();
  context.OMSetRenderTargets(target_.get(), depth_.get());
  Viewport viewport;
  viewport.width = static_cast<float>(width_);
  viewport.height = static_cast<float>(height_);
  context.RSSetViewport(viewport);
}

void HeadlessFixture::Clear(const std::array<float, 4>& colour) {
  GetContext().ClearRenderTargetView(target_.get(), colour.data());
  GetContext().ClearDepthStencilView(depth_.get(), ClearDepth | ClearStencil, 1.0f, 0);
}

Image HeadlessFixture::ReadTarget() { return GetContext().ReadPixels(*target_); }

std::unique_ptr<ShaderProgram> HeadlessFixture::MakeProgram(const ShaderSources& sources) {
  std::unique_ptr<ShaderProgram> program;
  std::string errors;
  const HResult hr = device_->CreateShaderProgram(sources, program, &errors);
  EXPECT_EQ(hr, S_Ok) << errors;
  return program;
}

std::unique_ptr<Buffer> HeadlessFixture::MakeBuffer(unsigned bindFlags, const void* data, std::uint64_t bytes) {
  BufferDesc desc;
  desc.byteWidth = bytes;
  desc.usage = Usage::Immutable;
  desc.bindFlags = bindFlags;
  std::unique_ptr<Buffer> buffer;
  EXPECT_EQ(device_->CreateBuffer(desc, data, buffer), S_Ok);
  return buffer;
}

}  // namespace gpu::test
