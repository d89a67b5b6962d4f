/*
 * Builds an OpenGL-backed device on a surface and creates its state objects and swap chains.
 * Device::Create makes the surface current, rejects GL below 3.3, decides whether clip depth runs
 * 0..1 through glClipControl, records size limits and only then builds the one immediate Context.
 * The Create methods that validate input reset the out pointer first, so on failure it is left
 * empty.
 */
#include "platform/gpu/Device.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cctype>

#include "platform/gpu/Context.h"
#include "platform/gpu/GlFormats.h"
#include "platform/gpu/HeadlessSurface.h"
#include "platform/gpu/ScratchMemory.h"
#include "platform/gpu/Surface.h"

namespace gpu {

// Asking for emulated clip control passes false, so glClipControl is never called and
// mZeroToOneDepth stays false.
DeviceCreation CreateHeadlessDevice(const HeadlessOptions& options) {
  std::string error;
  std::unique_ptr<HeadlessSurface> surface = HeadlessSurface::Create(options.softwareRenderer, error);
  if (!surface) {
    DeviceCreation failed;
    failed.detail = error;
    return failed;
  }
  return Device::Create(std::move(surface), !options.emulateClipControl);
}

// A caller's surface always allows clip control when GL supports it.
DeviceCreation CreateDeviceOnSurface(std::unique_ptr<Surface> surface) {
  return Device::Create(std::move(surface), true);
}

DeviceCreation Device::Create(std::unique_ptr<Surface> surface, bool allowClipControl) {
  DeviceCreation result;
  if (!surface) {
    result.detail = "no surface";
    return result;
  }
  KeepScratchMemory();
  surface->MakeCurrent();
  // A null version string means MakeCurrent left no context current, so no other GL query is made.
  if (glGetString(GL_VERSION) == nullptr) {
    result.detail = "no current GL context";
    return result;
  }
  GLint major = 0, minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  // Versions are compared as one number: 3.2 gives 32 and fails, 4.1 gives 41 and passes.
  if (major * 10 + minor < 33) {
    result.status = CreateStatus::TooOld;
    result.detail = "OpenGL " + std::to_string(major) + "." + std::to_string(minor) + " is below 3.3";
    return result;
  }
  std::unique_ptr<Device> device(new Device(std::move(surface)));
  // GL 4.5 has clip control in core, older versions need the extension; with it, depth clips to
  // 0..1 as in Direct3D.
  device->mZeroToOneDepth =
      allowClipControl && (major * 10 + minor >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control"));
  if (device->mZeroToOneDepth) glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
  glGetIntegerv(GL_MAX_SAMPLES, &device->mMaxSamples);
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &device->mMaxTextureSize);
  GLint renderbufferSize = 0;
  GLint viewportSize[2] = {0, 0};
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbufferSize);
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewportSize);
  // The smallest of the texture, renderbuffer and viewport limits, at least 1: limits of 16384,
  // 16384 and 32768 give 16384.
  device->mMaxRenderTargetSize =
      std::max(1, std::min({device->mMaxTextureSize, renderbufferSize, viewportSize[0], viewportSize[1]}));
  // The context is built after the limits are stored; its constructor is private and Device is its
  // friend.
  device->mContext.reset(new Context(*device));
  // Takes any GL error left by the queries above so a later check does not report it.
  gl::TakeError();
  result.status = CreateStatus::Created;
  result.device = std::move(device);
  return result;
}

Device::Device(std::unique_ptr<Surface> surface) : mSurface(std::move(surface)) {}

Device::~Device() {
  // The surface is made current first so the context's GL objects are deleted in their own GL
  // context.
  mSurface->MakeCurrent();
  mContext.reset();
}

std::string Device::RendererName() const {
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return name != nullptr ? name : "";
}

HResult Device::CreateInputLayout(const InputElementDesc* elements, unsigned count,
                                  const InputSignature& signature, std::unique_ptr<InputLayout>& out) {
  out.reset();
  // A null element array is accepted only when count is zero.
  if (elements == nullptr && count > 0) return E_InvalidArg;
  std::vector<InputLayout::Attribute> attributes;
  unsigned usedLocations = 0;
  for (unsigned i = 0; i < count; ++i) {
    const InputElementDesc& element = elements[i];
    if (element.semanticName == nullptr || element.inputSlot != 0 || !gl::VertexFormatOf(element.format).valid)
      return E_InvalidArg;
    std::string semantic = element.semanticName;
    // Semantic names are matched case-insensitively by upper-casing them.
    std::transform(semantic.begin(), semantic.end(), semantic.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const int location = SemanticLocation(semantic, element.semanticIndex);
    // Two elements mapping to one location, such as two TEXCOORD0, are rejected.
    if (location < 0 || (usedLocations & (1u << location)) != 0) return E_InvalidArg;
    usedLocations |= 1u << location;
    attributes.push_back({static_cast<unsigned>(location), element.format, element.alignedByteOffset});
  }
  for (const SignatureElement& input : signature) {
    // Every location the shader signature reads must be fed by an element; locations of 32 and
    // above fall outside the 32-bit mask.
    if (input.location >= 32 || (usedLocations & (1u << input.location)) == 0) return E_InvalidArg;
  }
  out.reset(new InputLayout(std::move(attributes)));
  return S_Ok;
}

HResult Device::CreateRasterizerState(const RasterizerDesc& desc, std::unique_ptr<RasterizerState>& out) {
  out.reset(new RasterizerState(desc));
  return S_Ok;
}

HResult Device::CreateBlendState(const BlendDesc& desc, std::unique_ptr<BlendState>& out) {
  out.reset(new BlendState(desc));
  return S_Ok;
}

HResult Device::CreateDepthStencilState(const DepthStencilDesc& desc, std::unique_ptr<DepthStencilState>& out) {
  out.reset(new DepthStencilState(desc));
  return S_Ok;
}

HResult Device::CreateSwapChain(const SwapChainDesc& desc, std::unique_ptr<SwapChain>& out) {
  out.reset();
  SwapChainDesc chainDesc = desc;
  // Zero sizes and a zero sample count become 1.
  chainDesc.width = std::max(1u, desc.width);
  chainDesc.height = std::max(1u, desc.height);
  chainDesc.sampleDesc.count = std::max(1u, desc.sampleDesc.count);
  if (chainDesc.format != Format::R8G8B8A8_UNorm) return E_InvalidArg;
  std::unique_ptr<SwapChain> chain(new SwapChain(*this, chainDesc));
  // Buffers are made by ResizeBuffers; if it fails its result is returned and out stays empty.
  if (const HResult hr = chain->ResizeBuffers(chainDesc.width, chainDesc.height); Failed(hr)) return hr;
  out = std::move(chain);
  return S_Ok;
}

HResult Device::CheckMultisampleQualityLevels(Format format, unsigned sampleCount, unsigned* qualityLevels) const {
  if (qualityLevels == nullptr) return E_InvalidArg;
  *qualityLevels = 0;
  // An unknown format or a zero count reports 0 levels but still returns S_Ok.
  if (gl::InternalFormatOf(format) == 0 || sampleCount == 0) return S_Ok;
  // GL has no quality levels: one for every supported count.
  if (sampleCount == 1 || sampleCount <= static_cast<unsigned>(mMaxSamples)) *qualityLevels = 1;
  return S_Ok;
}

}  // namespace gpu
