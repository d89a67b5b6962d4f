#pragma once
// The immediate context: pipeline state as Direct3D 11 sets it, applied to GL
// lazily at each draw. D3D conventions (top-left origin of viewports and
// scissors, clip depth 0..1, on-screen winding) are kept in here.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/gpu/Resources.h"
#include "platform/gpu/Types.h"

namespace gpu {

class Device;

inline constexpr unsigned MaxShaderResources = 8;
inline constexpr unsigned MaxConstantBuffers = 8;

// What one draw call saw; given to the draw observer when one is set.
struct DrawCall {
  bool indexed = false;
  Topology topology = Topology::Undefined;
  unsigned count = 0;
  unsigned start = 0;  // start vertex, or start index location
  int baseVertex = 0;
  const InputLayout* inputLayout = nullptr;
  const Buffer* vertexBuffer = nullptr;
  unsigned vertexStride = 0;
  unsigned vertexOffset = 0;
  const Buffer* indexBuffer = nullptr;
  Format indexFormat = Format::Unknown;
  unsigned indexOffset = 0;
  const RasterizerState* rasterizerState = nullptr;
  const BlendState* blendState = nullptr;
  std::array<float, 4> blendFactor{1, 1, 1, 1};
  unsigned sampleMask = 0xffffffffu;
  const DepthStencilState* depthStencilState = nullptr;
  const ShaderProgram* program = nullptr;
  std::array<const ShaderResourceView*, MaxShaderResources> shaderResources{};
};
using DrawObserver = std::function<void(const DrawCall&)>;

// Pixels of a render target, top row first, 4 bytes (R, G, B, A) a pixel.
struct Image {
  unsigned width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
  const std::uint8_t* Pixel(unsigned x, unsigned y) const { return &rgba[(std::size_t{y} * width + x) * 4]; }
};

class Context {
 public:
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
  ~Context();

  void IASetInputLayout(const InputLayout* layout);
  void IASetVertexBuffer(unsigned slot, const Buffer* buffer, unsigned stride, unsigned offset);
  void IASetIndexBuffer(const Buffer* buffer, Format format, unsigned offset);
  void IASetPrimitiveTopology(Topology topology);
  // None: the default state (solid, cull back, clockwise front, depth clip on).
  void RSSetState(const RasterizerState* state);
  void RSSetViewport(const Viewport& viewport);
  void RSSetScissorRect(const Rect& rect);
  // None: blending off; a null factor is (1, 1, 1, 1).
  void OMSetBlendState(const BlendState* state, const float* blendFactor, unsigned sampleMask);
  // None: depth on, write all, LESS.
  void OMSetDepthStencilState(const DepthStencilState* state, unsigned stencilRef);
  void OMSetRenderTargets(const RenderTargetView* target, const DepthStencilView* depth);
  // Clears ignore viewport, scissor and write masks, as in Direct3D.
  void ClearRenderTargetView(const RenderTargetView* target, const float color[4]);
  void ClearDepthStencilView(const DepthStencilView* depth, unsigned clearFlags, float depthValue,
                             std::uint8_t stencil);
  void Draw(unsigned vertexCount, unsigned startVertex);
  void DrawIndexed(unsigned indexCount, unsigned startIndex, int baseVertex);
  void ClearState();
  void Flush();

  // Getters of the bound state (tests and the text layer's restore).
  const BlendState* OMGetBlendState(std::array<float, 4>* factor, unsigned* sampleMask) const;
  const RasterizerState* RSGetState() const { return mRasterizer.get(); }
  const DepthStencilState* OMGetDepthStencilState() const { return mDepthStencil.get(); }
  Topology IAGetPrimitiveTopology() const { return mTopology; }
  const InputLayout* IAGetInputLayout() const { return mInputLayout.get(); }
  const Buffer* IAGetVertexBuffer(unsigned* stride, unsigned* offset) const {
    if (stride != nullptr) *stride = mVertexStride;
    if (offset != nullptr) *offset = mVertexOffset;
    return mVertexBuffer.get();
  }
  const Buffer* IAGetIndexBuffer(Format* format, unsigned* offset) const {
    if (format != nullptr) *format = mIndexFormat;
    if (offset != nullptr) *offset = mIndexOffset;
    return mIndexBuffer.get();
  }
  const Viewport& RSGetViewport() const { return mViewport; }
  unsigned OMGetStencilRef() const { return mStencilRef; }
  const ShaderResourceView* GetShaderResource(unsigned unit) const {
    return unit < MaxShaderResources ? mShaderResources[unit].get() : nullptr;
  }

  // Shader side, for the effect layer. Uniform values go to the program set last.
  void SetProgram(const ShaderProgram* program);
  const ShaderProgram* GetProgram() const { return mProgram.get(); }
  // Int, Bool and Sampler2D values are 32-bit ints (a Bool as the D3D BOOL); matrices 16 floats each.
  void SetUniform(int location, UniformType type, int count, const void* data);
  void SetConstantBuffer(unsigned binding, const Buffer* buffer);
  // Whole-buffer update of a default-usage buffer.
  void UpdateSubresource(const Buffer* buffer, const void* data, std::uint64_t size);
  // Whole-buffer write of a dynamic buffer, as a write-discard map: draws issued
  // before keep the old contents and the write does not wait for them.
  void WriteDiscard(const Buffer* buffer, const void* data, std::uint64_t size);
  void SetShaderResource(unsigned unit, const ShaderResourceView* view);

  // Resolves a multisampled target first.
  Image ReadPixels(const RenderTargetView& target);

  // Off by default; costs one test per draw when off.
  void SetDrawObserver(DrawObserver observer) { mObserver = std::move(observer); }

 private:
  friend class Device;
  friend class SwapChain;
  explicit Context(Device& device);
  void ApplyFramebuffer();
  // Binds the drawing framebuffer for a clear when it holds the given views; false when it does not.
  bool BindDrawFramebufferHolding(const RenderTargetView* target, const DepthStencilView* depth);
  void ApplyPipelineState();
  void ApplyVertexInput();
  void ApplyShaderResources();
  bool PrepareDraw(bool indexed, unsigned* mode);
  // Drops the bindings of destroyed objects and marks their state for applying again.
  void ForgetDestroyedBindings();
  DrawCall BoundState() const;
  unsigned TargetWidth() const;
  unsigned TargetHeight() const;
  unsigned TargetSamples() const;
  bool ScissorHoldsTarget() const;
  // GL state that this context does not track was changed (clears, presents, uploads).
  void InvalidateFramebuffer() {
    mFramebufferDirty = true;
    mPipelineDirty = true;
  }

  Device& mDevice;
  unsigned mVertexArray = 0;
  unsigned mFramebuffer = 0;
  unsigned mScratchFramebuffers[2] = {0, 0};  // clears and read-backs
  unsigned mResolveRenderbuffer = 0;
  unsigned mResolveWidth = 0, mResolveHeight = 0;
  unsigned mEnabledAttributes = 0;  // bit per attribute location

  // Bindings read as none once their object is destroyed.
  Binding<InputLayout> mInputLayout;
  Binding<Buffer> mVertexBuffer;
  unsigned mVertexStride = 0, mVertexOffset = 0;
  Binding<Buffer> mIndexBuffer;
  Format mIndexFormat = Format::R32_UInt;
  unsigned mIndexOffset = 0;
  Topology mTopology = Topology::Undefined;
  Binding<RasterizerState> mRasterizer;
  Viewport mViewport{};
  Rect mScissor{};
  Binding<BlendState> mBlend;
  std::array<float, 4> mBlendFactor{1, 1, 1, 1};
  unsigned mSampleMask = 0xffffffffu;
  Binding<DepthStencilState> mDepthStencil;
  unsigned mStencilRef = 0;
  Binding<RenderTargetView> mRenderTarget;
  Binding<DepthStencilView> mDepthView;
  Binding<ShaderProgram> mProgram;
  std::array<Binding<ShaderResourceView>, MaxShaderResources> mShaderResources{};
  bool mVertexInputDirty = true;
  bool mPipelineDirty = true;
  bool mFramebufferDirty = true;
  bool mShaderResourcesDirty = true;
  DrawObserver mObserver;
};

}  // namespace gpu
