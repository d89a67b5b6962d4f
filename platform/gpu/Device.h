#pragma once
// The device: makes buffers, layouts, states, textures, views, programs and the
// swap chain on one GL 3.3 core context. Made by CreateHeadlessDevice or by the
// window layer through CreateDeviceOnSurface.
#include <memory>
#include <string>

#include "platform/gpu/Resources.h"
#include "platform/gpu/SwapChain.h"
#include "platform/gpu/Types.h"

namespace gpu {

class Context;
class Surface;

enum class CreateStatus { Created, Failed, TooOld };

struct DeviceCreation {
  CreateStatus status = CreateStatus::Failed;
  std::unique_ptr<Device> device;
  std::string detail;  // why it failed, for logs and tests
};

struct HeadlessOptions {
  bool softwareRenderer = false;  // Mesa's software rasterizer even when hardware exists
  // Remap clip depth in the vertex shaders even when glClipControl exists (to test that path).
  bool emulateClipControl = false;
};

// A headless EGL (surfaceless Mesa) device.
DeviceCreation CreateHeadlessDevice(const HeadlessOptions& options = {});
// A device on a context made elsewhere; the surface's context must be OpenGL 3.3 core.
DeviceCreation CreateDeviceOnSurface(std::unique_ptr<Surface> surface);

class Device {
 public:
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;
  ~Device();

  Context& ImmediateContext() { return *mContext; }
  Surface& GetSurface() { return *mSurface; }
  // True when depth is clipped to 0..1 by the GL itself (glClipControl).
  bool NativeZeroToOneDepth() const { return mZeroToOneDepth; }
  std::string RendererName() const;
  // The widest and tallest render target (and so swap chain) the device can make.
  unsigned MaxRenderTargetSize() const { return static_cast<unsigned>(mMaxRenderTargetSize); }

  // Zero byte width and an immutable buffer without data fail with E_InvalidArg.
  HResult CreateBuffer(const BufferDesc& desc, const void* initialData, std::unique_ptr<Buffer>& out);
  // Every input of the signature must have an element of the same semantic and index.
  HResult CreateInputLayout(const InputElementDesc* elements, unsigned count, const InputSignature& signature,
                            std::unique_ptr<InputLayout>& out);
  HResult CreateRasterizerState(const RasterizerDesc& desc, std::unique_ptr<RasterizerState>& out);
  HResult CreateBlendState(const BlendDesc& desc, std::unique_ptr<BlendState>& out);
  HResult CreateDepthStencilState(const DepthStencilDesc& desc, std::unique_ptr<DepthStencilState>& out);
  // initialData: tightly packed rows, top row first (R8G8B8A8_UNorm); may be null.
  HResult CreateTexture2D(const Texture2DDesc& desc, const void* initialData, std::unique_ptr<Texture2D>& out);
  // The view takes the texture over.
  HResult CreateShaderResourceView(std::unique_ptr<Texture2D> texture, std::unique_ptr<ShaderResourceView>& out);
  // BMP, JPEG, PNG, TGA, GIF and the other formats stb_image reads; full mip chain.
  HResult CreateShaderResourceViewFromFile(const std::string& path, std::unique_ptr<ShaderResourceView>& out);
  // The view refers to the texture without owning it (a swap chain's back buffer, say).
  HResult CreateRenderTargetView(Texture2D* texture, std::unique_ptr<RenderTargetView>& out);
  HResult CreateDepthStencilView(Texture2D* texture, std::unique_ptr<DepthStencilView>& out);
  // Compile and link; on failure errors receives the stage and the GL log.
  HResult CreateShaderProgram(const ShaderSources& sources, std::unique_ptr<ShaderProgram>& out,
                              std::string* errors);
  HResult CreateSwapChain(const SwapChainDesc& desc, std::unique_ptr<SwapChain>& out);
  // Quality levels for a sample count: 0 when the count is not supported.
  HResult CheckMultisampleQualityLevels(Format format, unsigned sampleCount, unsigned* qualityLevels) const;

 private:
  friend DeviceCreation CreateDeviceOnSurface(std::unique_ptr<Surface> surface);
  friend DeviceCreation CreateHeadlessDevice(const HeadlessOptions& options);
  static DeviceCreation Create(std::unique_ptr<Surface> surface, bool allowClipControl);
  explicit Device(std::unique_ptr<Surface> surface);
  HResult CreateRenderbuffer(const Texture2DDesc& desc, std::unique_ptr<Texture2D>& out);
  std::unique_ptr<Surface> mSurface;
  std::unique_ptr<Context> mContext;
  bool mZeroToOneDepth = false;
  int mMaxSamples = 1;
  int mMaxTextureSize = 0;
  int mMaxRenderTargetSize = 1;
};

}  // namespace gpu
