/*
 * Records Direct3D-style pipeline bindings and turns them into OpenGL state lazily, at draw time.
 * The setters only store bindings and set one of four dirty flags: framebuffer, pipeline, vertex
 * input or shader resources. PrepareDraw first drops bindings whose objects were destroyed, then
 * binds the vertex array and program and runs each Apply step whose flag is set. Clears and
 * ReadPixels work through two scratch framebuffers unless the cleared view is the one already
 * bound. An optional observer receives every Draw and DrawIndexed call with the bound state,
 * whether or not anything was drawn.
 */
#include "platform/gpu/Context.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gpu/Device.h"
#include "platform/gpu/GlFormats.h"

namespace gpu {
namespace {

// This is the width of the mEnabledAttributes mask that ApplyVertexInput walks to turn off
// attributes no longer used.
constexpr unsigned kMaxAttributes = 16;

void SetEnabled(GLenum capability, bool enabled) {
  if (enabled)
    glEnable(capability);
  else
    glDisable(capability);
}

// Rounds to the nearest integer, with halves going away from zero: 2.5 becomes 3.
GLint Round(float value) { return static_cast<GLint>(std::lround(value)); }

// The combined point is emptied first, so nothing from an earlier view stays attached. D24S8 views
// then go to the combined point and all other formats to depth alone.
void AttachDepth(GLenum target, const DepthStencilView* depth) {
  gl::Attach(target, GL_DEPTH_STENCIL_ATTACHMENT, 0, true);
  if (depth == nullptr) return;
  const GLenum point =
      depth->DepthFormat() == Format::D24_UNorm_S8_UInt ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
  gl::Attach(target, point, depth->DepthName(), depth->IsRenderbuffer());
}

void AttachColor(GLenum target, const RenderTargetView* color) {
  gl::Attach(target, GL_COLOR_ATTACHMENT0, color != nullptr ? color->ColorName() : 0,
             color != nullptr && color->IsRenderbuffer());
}

// Forgets every destroyed one of the bindings; true when any was.
template <class... Bindings>
bool ForgetAnyDestroyed(Bindings&... bindings) {
  bool any = false;
  ((any = bindings.ForgetIfDestroyed() || any), ...);
  return any;
}

}  // namespace

// The vertex array is bound at once, and PrepareDraw binds it again before each draw.
Context::Context(Device& device) : mDevice(device) {
  glGenVertexArrays(1, &mVertexArray);
  glBindVertexArray(mVertexArray);
  glGenFramebuffers(1, &mFramebuffer);
  // The first scratch framebuffer serves clears of unbound views and reads; the second receives
  // the multisample resolve in ReadPixels.
  glGenFramebuffers(2, mScratchFramebuffers);
  // Points and lines are one pixel, as in Direct3D.
  glDisable(GL_PROGRAM_POINT_SIZE);
  glPointSize(1.0f);
  glLineWidth(1.0f);
}

Context::~Context() {
  glBindVertexArray(0);
  glDeleteVertexArrays(1, &mVertexArray);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &mFramebuffer);
  glDeleteFramebuffers(2, mScratchFramebuffers);
  if (mResolveRenderbuffer != 0) glDeleteRenderbuffers(1, &mResolveRenderbuffer);
  glUseProgram(0);
}

void Context::IASetInputLayout(const InputLayout* layout) {
  mInputLayout = layout;
  mVertexInputDirty = true;
}

void Context::IASetVertexBuffer(unsigned slot, const Buffer* buffer, unsigned stride, unsigned offset) {
  if (slot != 0) return;  // one input slot
  mVertexBuffer = buffer;
  mVertexStride = stride;
  mVertexOffset = offset;
  mVertexInputDirty = true;
}

void Context::IASetIndexBuffer(const Buffer* buffer, Format format, unsigned offset) {
  mIndexBuffer = buffer;
  mIndexFormat = format;
  mIndexOffset = offset;
  mVertexInputDirty = true;
}

void Context::IASetPrimitiveTopology(Topology topology) { mTopology = topology; }

void Context::RSSetState(const RasterizerState* state) {
  mRasterizer = state;
  mPipelineDirty = true;
}

void Context::RSSetViewport(const Viewport& viewport) {
  mViewport = viewport;
  mPipelineDirty = true;
}

void Context::RSSetScissorRect(const Rect& rect) {
  mScissor = rect;
  mPipelineDirty = true;
}

void Context::OMSetBlendState(const BlendState* state, const float* blendFactor, unsigned sampleMask) {
  mBlend = state;
  if (blendFactor != nullptr)
    std::copy(blendFactor, blendFactor + 4, mBlendFactor.begin());
  else
    mBlendFactor = {1, 1, 1, 1};
  mSampleMask = sampleMask;
  mPipelineDirty = true;
}

void Context::OMSetDepthStencilState(const DepthStencilState* state, unsigned stencilRef) {
  mDepthStencil = state;
  mStencilRef = stencilRef;
  mPipelineDirty = true;
}

void Context::OMSetRenderTargets(const RenderTargetView* target, const DepthStencilView* depth) {
  mRenderTarget = target;
  mDepthView = depth;
  InvalidateFramebuffer();
}

const BlendState* Context::OMGetBlendState(std::array<float, 4>* factor, unsigned* sampleMask) const {
  if (factor != nullptr) *factor = mBlendFactor;
  if (sampleMask != nullptr) *sampleMask = mSampleMask;
  return mBlend.get();
}

// The color target sets the size; without one the depth view does, and with neither the result is
// 0.
unsigned Context::TargetWidth() const {
  if (const RenderTargetView* target = mRenderTarget.get()) return target->Width();
  const DepthStencilView* depth = mDepthView.get();
  return depth != nullptr ? depth->Width() : 0;
}

unsigned Context::TargetHeight() const {
  if (const RenderTargetView* target = mRenderTarget.get()) return target->Height();
  const DepthStencilView* depth = mDepthView.get();
  return depth != nullptr ? depth->Height() : 0;
}

// True when the rectangle covers 0,0 to the target size. For example, left -5, top 0, right 1024
// and bottom 768 hold a 1024x768 target.
bool Context::ScissorHoldsTarget() const {
  return mScissor.left <= 0 && mScissor.top <= 0 && mScissor.right >= static_cast<long>(TargetWidth()) &&
         mScissor.bottom >= static_cast<long>(TargetHeight());
}

unsigned Context::TargetSamples() const {
  if (const RenderTargetView* target = mRenderTarget.get()) return target->Samples();
  const DepthStencilView* depth = mDepthView.get();
  // Without any target one sample is assumed, so the sample mask stays off.
  return depth != nullptr ? depth->Samples() : 1;
}

// Returns true only when every non-null view passed is the one currently bound. It then binds the
// context's own framebuffer for drawing, updating its attachments first if they are dirty.
// Destroyed bindings are dropped first so that a stale pointer cannot match.
bool Context::BindDrawFramebufferHolding(const RenderTargetView* target, const DepthStencilView* depth) {
  ForgetDestroyedBindings();
  if ((target != nullptr && target != mRenderTarget.get()) || (depth != nullptr && depth != mDepthView.get()))
    return false;
  if (mFramebufferDirty)
    ApplyFramebuffer();
  else
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, mFramebuffer);
  mPipelineDirty = true;  // the scissor and the write masks come back at the next draw
  return true;
}

void Context::ClearRenderTargetView(const RenderTargetView* target, const float color[4]) {
  if (target == nullptr || color == nullptr) return;
  // The bound target is cleared where it is drawn: the driver sees no change of target.
  const bool bound = BindDrawFramebufferHolding(target, nullptr);
  if (!bound) {
    // An unbound target is cleared through the first scratch framebuffer, leaving the bound
    // attachments as they are.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, mScratchFramebuffers[0]);
    AttachColor(GL_DRAW_FRAMEBUFFER, target);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
  }
  // GL clears obey the scissor test and the write masks, so both are opened for the clear.
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearBufferfv(GL_COLOR, 0, color);
  if (bound) return;
  AttachColor(GL_DRAW_FRAMEBUFFER, nullptr);
  // The scratch framebuffer is now the draw binding instead of mFramebuffer, so the framebuffer
  // state is invalidated.
  InvalidateFramebuffer();
}

void Context::ClearDepthStencilView(const DepthStencilView* depth, unsigned clearFlags, float depthValue,
                                    std::uint8_t stencil) {
  if (depth == nullptr) return;
  const bool hasStencil = depth->DepthFormat() == Format::D24_UNorm_S8_UInt;
  const bool clearDepth = (clearFlags & ClearDepth) != 0;
  // Stencil is cleared only for D24S8, the one format with a stencil part. A request that leaves
  // nothing to clear returns before any binding is touched.
  const bool clearStencil = (clearFlags & ClearStencil) != 0 && hasStencil;
  if (!clearDepth && !clearStencil) return;
  const bool bound = BindDrawFramebufferHolding(nullptr, depth);
  if (!bound) {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, mScratchFramebuffers[0]);
    AttachDepth(GL_DRAW_FRAMEBUFFER, depth);
    glDrawBuffer(GL_NONE);
  }
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glStencilMask(0xff);
  const GLint stencilValue = stencil;
  // glClearBufferfi clears depth and stencil together; the other two calls clear one of them.
  if (clearDepth && clearStencil)
    glClearBufferfi(GL_DEPTH_STENCIL, 0, depthValue, stencilValue);
  else if (clearDepth)
    glClearBufferfv(GL_DEPTH, 0, &depthValue);
  else
    glClearBufferiv(GL_STENCIL, 0, &stencilValue);
  if (bound) return;
  AttachDepth(GL_DRAW_FRAMEBUFFER, nullptr);
  InvalidateFramebuffer();
}

void Context::ApplyFramebuffer() {
  glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
  AttachColor(GL_FRAMEBUFFER, mRenderTarget.get());
  AttachDepth(GL_FRAMEBUFFER, mDepthView.get());
  // Without a color view no draw buffer is selected, which gives depth-only rendering.
  glDrawBuffer(mRenderTarget.get() != nullptr ? GL_COLOR_ATTACHMENT0 : GL_NONE);
  mFramebufferDirty = false;
}

void Context::ApplyPipelineState() {
  const RasterizerState* rasterizer = mRasterizer.get();
  // A null state is drawn with a default-constructed description; blend and depth-stencil below
  // are handled the same way.
  const RasterizerDesc raster = rasterizer != nullptr ? rasterizer->Desc() : RasterizerDesc{};
  glPolygonMode(GL_FRONT_AND_BACK, raster.fillMode == FillMode::Wireframe ? GL_LINE : GL_FILL);
  SetEnabled(GL_CULL_FACE, raster.cullMode != CullMode::None);
  glCullFace(raster.cullMode == CullMode::Front ? GL_FRONT : GL_BACK);
  // No flip between our targets and the screen: GL's window winding is the on-screen winding.
  glFrontFace(raster.frontCounterClockwise ? GL_CCW : GL_CW);
  const bool offset = raster.depthBias != 0 || raster.slopeScaledDepthBias != 0.0f;
  SetEnabled(GL_POLYGON_OFFSET_FILL, offset);
  SetEnabled(GL_POLYGON_OFFSET_LINE, offset);
  SetEnabled(GL_POLYGON_OFFSET_POINT, offset);
  // The slope scale becomes GL's factor and the integer bias its units.
  if (offset) glPolygonOffset(raster.slopeScaledDepthBias, static_cast<float>(raster.depthBias));
  // Depth clipping is switched off by turning depth clamping on.
  SetEnabled(GL_DEPTH_CLAMP, !raster.depthClipEnable);

  // Rectangles are top-left based; GL counts rows from the bottom of the target.
  const GLint targetHeight = static_cast<GLint>(TargetHeight());
  const GLint top = Round(mViewport.topLeftY), height = Round(mViewport.height);
  // For a target 600 rows high, topLeftY 100 and height 200, the bottom edge lies at 600 - 300 =
  // 300 rows from the bottom. Negative sizes are clamped to 0.
  glViewport(Round(mViewport.topLeftX), targetHeight - (top + height), std::max(0, Round(mViewport.width)),
             std::max(0, height));
  glDepthRange(mViewport.minDepth, mViewport.maxDepth);
  // A rectangle that holds the whole target cuts nothing: the test is left off.
  const bool scissor = raster.scissorEnable && !ScissorHoldsTarget();
  SetEnabled(GL_SCISSOR_TEST, scissor);
  if (scissor) {
    const auto width = static_cast<GLint>(std::max(0L, mScissor.right - mScissor.left));
    const auto rows = static_cast<GLint>(std::max(0L, mScissor.bottom - mScissor.top));
    // GL's scissor origin is the rectangle's bottom edge, so bottom 500 on a 600-row target gives
    // y = 100.
    glScissor(static_cast<GLint>(mScissor.left), targetHeight - static_cast<GLint>(mScissor.bottom), width, rows);
  }

  const BlendState* blendState = mBlend.get();
  const BlendDesc blend = blendState != nullptr ? blendState->Desc() : BlendDesc{};
  // Only the first render target's settings are used, matching the single color attachment.
  const RenderTargetBlendDesc& target = blend.renderTarget[0];
  SetEnabled(GL_SAMPLE_ALPHA_TO_COVERAGE, blend.alphaToCoverageEnable);
  SetEnabled(GL_BLEND, target.blendEnable);
  if (target.blendEnable) {
    glBlendFuncSeparate(gl::BlendFactorOf(target.srcBlend), gl::BlendFactorOf(target.destBlend),
                        gl::BlendFactorOf(target.srcBlendAlpha), gl::BlendFactorOf(target.destBlendAlpha));
    glBlendEquationSeparate(gl::BlendEquationOf(target.blendOp), gl::BlendEquationOf(target.blendOpAlpha));
    // The blend constant is uploaded only while blending is on; OMSetBlendState marks the pipeline
    // dirty, so a change of factor is picked up.
    glBlendColor(mBlendFactor[0], mBlendFactor[1], mBlendFactor[2], mBlendFactor[3]);
  }
  const std::uint8_t mask = target.renderTargetWriteMask;
  glColorMask((mask & ColorWriteRed) != 0, (mask & ColorWriteGreen) != 0, (mask & ColorWriteBlue) != 0,
              (mask & ColorWriteAlpha) != 0);
  const bool multisampled = TargetSamples() > 1;
  SetEnabled(GL_SAMPLE_MASK, multisampled);
  // The sample mask only matters with more than one sample, so it is set only for multisampled
  // targets.
  if (multisampled) glSampleMaski(0, mSampleMask);

  const DepthStencilState* depthState = mDepthStencil.get();
  const DepthStencilDesc depth = depthState != nullptr ? depthState->Desc() : DepthStencilDesc{};
  SetEnabled(GL_DEPTH_TEST, depth.depthEnable);
  glDepthFunc(gl::ComparisonOf(depth.depthFunc));
  glDepthMask(depth.depthWriteMask == DepthWriteMask::All ? GL_TRUE : GL_FALSE);
  // The descriptions carry no stencil operations: the test would keep every value.
  glDisable(GL_STENCIL_TEST);
  mPipelineDirty = false;
}

void Context::ApplyVertexInput() {
  const Buffer* indices = mIndexBuffer.get();
  // The element buffer binding belongs to the bound vertex array, so this step relies on
  // PrepareDraw having bound mVertexArray first.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices != nullptr ? indices->GlName() : 0);
  unsigned used = 0;
  const InputLayout* layout = mInputLayout.get();
  const Buffer* vertices = mVertexBuffer.get();
  if (layout != nullptr && vertices != nullptr) {
    // Each attribute pointer keeps the array buffer bound when it is set, so that buffer can be
    // unbound after the loop.
    glBindBuffer(GL_ARRAY_BUFFER, vertices->GlName());
    const auto stride = static_cast<GLsizei>(mVertexStride);
    for (const InputLayout::Attribute& attribute : layout->Attributes()) {
      const gl::VertexFormat format = gl::VertexFormatOf(attribute.format);
      // The pointer is a byte offset into the vertex buffer: the attribute's offset plus the slot
      // offset.
      const void* pointer =
          reinterpret_cast<const void*>(static_cast<std::uintptr_t>(attribute.offset) + mVertexOffset);
      if (format.integer)
        glVertexAttribIPointer(attribute.location, format.components, format.type, stride, pointer);
      else
        glVertexAttribPointer(attribute.location, format.components, format.type,
                              format.normalized ? GL_TRUE : GL_FALSE, stride, pointer);
      glEnableVertexAttribArray(attribute.location);
      used |= 1u << attribute.location;
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
  }
  // Only attributes enabled by the previous call and unused now are disabled. With locations 0, 1
  // and 2 before and 0 and 1 now, only 2 is turned off.
  for (unsigned location = 0; location < kMaxAttributes; ++location) {
    const unsigned bit = 1u << location;
    if ((mEnabledAttributes & bit) != 0 && (used & bit) == 0) glDisableVertexAttribArray(location);
  }
  mEnabledAttributes = used;
  mVertexInputDirty = false;
}

void Context::ApplyShaderResources() {
  // Every unit is rebound, empty ones to texture 0, and the last unit is left active.
  for (unsigned unit = 0; unit < MaxShaderResources; ++unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    const ShaderResourceView* view = mShaderResources[unit].get();
    glBindTexture(GL_TEXTURE_2D, view != nullptr ? view->Texture().GlName() : 0);
  }
  mShaderResourcesDirty = false;
}

void Context::ForgetDestroyedBindings() {
  // Each group marks only its own Apply step. The program has no dirty flag, because PrepareDraw
  // binds it every time.
  if (ForgetAnyDestroyed(mRenderTarget, mDepthView)) mFramebufferDirty = true;
  if (ForgetAnyDestroyed(mRasterizer, mBlend, mDepthStencil)) mPipelineDirty = true;
  if (ForgetAnyDestroyed(mInputLayout, mVertexBuffer, mIndexBuffer)) mVertexInputDirty = true;
  for (Binding<ShaderResourceView>& view : mShaderResources)
    if (view.ForgetIfDestroyed()) mShaderResourcesDirty = true;
  mProgram.ForgetIfDestroyed();
}

bool Context::PrepareDraw(bool indexed, unsigned* mode) {
  *mode = gl::PrimitiveOf(mTopology);
  ForgetDestroyedBindings();
  const ShaderProgram* program = mProgram.get();
  if (mTopology == Topology::Undefined || program == nullptr) return false;
  // A layout with inputs but no buffer to read them from draws nothing, as does a missing index buffer.
  const InputLayout* layout = mInputLayout.get();
  if (layout != nullptr && !layout->Attributes().empty() && mVertexBuffer.get() == nullptr) return false;
  if (indexed && (mIndexBuffer.get() == nullptr || gl::IndexSizeOf(mIndexFormat) == 0)) return false;
  // The Apply steps come after these binds, because ApplyVertexInput writes into the bound vertex
  // array.
  glBindVertexArray(mVertexArray);
  glUseProgram(program->GlName());
  if (mFramebufferDirty) ApplyFramebuffer();
  if (mPipelineDirty) ApplyPipelineState();
  if (mVertexInputDirty) ApplyVertexInput();
  if (mShaderResourcesDirty) ApplyShaderResources();
  const RasterizerState* rasterizer = mRasterizer.get();
  const RasterizerDesc& raster = rasterizer != nullptr ? rasterizer->Desc() : RasterizerDesc{};
  const bool lines = mTopology == Topology::LineList || mTopology == Topology::LineStrip;
  // As in Direct3D 11: the multisample switch and line antialiasing only change how lines are drawn.
  SetEnabled(GL_MULTISAMPLE, !lines || raster.multisampleEnable);
  SetEnabled(GL_LINE_SMOOTH, lines && raster.antialiasedLineEnable && !raster.multisampleEnable);
  return true;
}

DrawCall Context::BoundState() const {
  DrawCall call{};
  call.topology = mTopology;
  call.inputLayout = mInputLayout.get();
  call.vertexBuffer = mVertexBuffer.get();
  call.vertexStride = mVertexStride;
  call.vertexOffset = mVertexOffset;
  call.rasterizerState = mRasterizer.get();
  call.blendState = mBlend.get();
  call.blendFactor = mBlendFactor;
  call.sampleMask = mSampleMask;
  call.depthStencilState = mDepthStencil.get();
  call.program = mProgram.get();
  for (unsigned unit = 0; unit < MaxShaderResources; ++unit) call.shaderResources[unit] = mShaderResources[unit].get();
  return call;
}

void Context::Draw(unsigned vertexCount, unsigned startVertex) {
  unsigned mode = 0;
  // The observer sees the call even when nothing was drawn, for example with a zero count or no
  // program.
  if (vertexCount > 0 && PrepareDraw(false, &mode))
    glDrawArrays(mode, static_cast<GLint>(startVertex), static_cast<GLsizei>(vertexCount));
  if (mObserver) {
    DrawCall call = BoundState();
    call.indexed = false;
    call.count = vertexCount;
    call.start = startVertex;
    mObserver(call);
  }
}

void Context::DrawIndexed(unsigned indexCount, unsigned startIndex, int baseVertex) {
  unsigned mode = 0;
  const std::uint64_t indexSize = gl::IndexSizeOf(mIndexFormat);
  // Indices past the end of the buffer draw nothing.
  const std::uint64_t end = mIndexOffset + (std::uint64_t{startIndex} + indexCount) * indexSize;
  const Buffer* indices = mIndexBuffer.get();
  const bool inside = indices != nullptr && end <= indices->Desc().byteWidth;
  if (indexCount > 0 && inside && PrepareDraw(true, &mode)) {
    // The start is passed as a byte offset into the bound element buffer.
    const std::uintptr_t offset = mIndexOffset + std::uintptr_t{startIndex} * indexSize;
    glDrawElementsBaseVertex(mode, static_cast<GLsizei>(indexCount), gl::IndexTypeOf(mIndexFormat),
                             reinterpret_cast<const void*>(offset), baseVertex);
  }
  if (mObserver) {
    DrawCall call = BoundState();
    call.indexed = true;
    call.count = indexCount;
    call.start = startIndex;
    call.baseVertex = baseVertex;
    call.indexBuffer = indices;
    call.indexFormat = mIndexFormat;
    call.indexOffset = mIndexOffset;
    mObserver(call);
  }
}

// Every binding returns to its default and every dirty flag is set, so the next draw reapplies all
// state. The program and uniform-buffer bindings are released in GL at once.
void Context::ClearState() {
  mInputLayout = {};
  mVertexBuffer = {};
  mVertexStride = mVertexOffset = 0;
  mIndexBuffer = {};
  mIndexFormat = Format::R32_UInt;
  mIndexOffset = 0;
  mTopology = Topology::Undefined;
  mRasterizer = {};
  mViewport = {};
  mScissor = {};
  mBlend = {};
  mBlendFactor = {1, 1, 1, 1};
  mSampleMask = 0xffffffffu;
  mDepthStencil = {};
  mStencilRef = 0;
  mRenderTarget = {};
  mDepthView = {};
  SetProgram(nullptr);
  mShaderResources = {};
  for (unsigned binding = 0; binding < MaxConstantBuffers; ++binding) glBindBufferBase(GL_UNIFORM_BUFFER, binding, 0);
  mVertexInputDirty = mPipelineDirty = mFramebufferDirty = mShaderResourcesDirty = true;
}

void Context::Flush() { glFlush(); }

void Context::SetProgram(const ShaderProgram* program) {
  mProgram = program;
  glUseProgram(program != nullptr ? program->GlName() : 0);
}

void Context::SetUniform(int location, UniformType type, int count, const void* data) {
  if (mProgram.get() == nullptr || location < 0 || count <= 0 || data == nullptr) return;
  const auto* floats = static_cast<const GLfloat*>(data);
  const auto* ints = static_cast<const GLint*>(data);
  switch (type) {
    case UniformType::Float: glUniform1fv(location, count, floats); break;
    case UniformType::Float2: glUniform2fv(location, count, floats); break;
    case UniformType::Float3: glUniform3fv(location, count, floats); break;
    case UniformType::Float4: glUniform4fv(location, count, floats); break;
    case UniformType::Int:
    case UniformType::Bool:
    case UniformType::Sampler2D: glUniform1iv(location, count, ints); break;
    // Row-vector matrices go up untransposed; the shaders multiply M * v.
    case UniformType::Float4x4: glUniformMatrix4fv(location, count, GL_FALSE, floats); break;
    case UniformType::Other: break;
  }
}

void Context::SetConstantBuffer(unsigned binding, const Buffer* buffer) {
  if (binding >= MaxConstantBuffers) return;
  glBindBufferBase(GL_UNIFORM_BUFFER, binding, buffer != nullptr ? buffer->GlName() : 0);
}

void Context::UpdateSubresource(const Buffer* buffer, const void* data, std::uint64_t size) {
  // Immutable buffers are never rewritten. At most byteWidth bytes are copied from the start, and
  // any extra data is ignored.
  if (buffer == nullptr || data == nullptr || buffer->Desc().usage == Usage::Immutable) return;
  const std::uint64_t bytes = std::min(size, buffer->Desc().byteWidth);
  glBindBuffer(GL_COPY_WRITE_BUFFER, buffer->GlName());
  glBufferSubData(GL_COPY_WRITE_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
  glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
}

void Context::WriteDiscard(const Buffer* buffer, const void* data, std::uint64_t size) {
  if (buffer == nullptr || data == nullptr || buffer->Desc().usage != Usage::Dynamic) return;
  const std::uint64_t bytes = std::min(size, buffer->Desc().byteWidth);
  glBindBuffer(GL_COPY_WRITE_BUFFER, buffer->GlName());
  // New storage for the buffer: the old one stays with the draws that read it.
  glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(buffer->Desc().byteWidth), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_COPY_WRITE_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
  glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
}

void Context::SetShaderResource(unsigned unit, const ShaderResourceView* view) {
  if (unit >= MaxShaderResources) return;
  mShaderResources[unit] = view;
  mShaderResourcesDirty = true;
}

// Returns the whole view as RGBA bytes, 4 per pixel, with the top row first.
Image Context::ReadPixels(const RenderTargetView& target) {
  Image image;
  image.width = target.Width();
  image.height = target.Height();
  image.rgba.resize(std::size_t{image.width} * image.height * 4);
  const auto width = static_cast<GLint>(image.width), height = static_cast<GLint>(image.height);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, mScratchFramebuffers[0]);
  AttachColor(GL_READ_FRAMEBUFFER, &target);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  // A multisampled view is first resolved by a blit into a renderbuffer, which is kept and reused
  // while the size stays the same.
  if (target.Samples() > 1) {
    if (mResolveRenderbuffer == 0 || mResolveWidth != image.width || mResolveHeight != image.height) {
      if (mResolveRenderbuffer == 0) glGenRenderbuffers(1, &mResolveRenderbuffer);
      glBindRenderbuffer(GL_RENDERBUFFER, mResolveRenderbuffer);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
      glBindRenderbuffer(GL_RENDERBUFFER, 0);
      mResolveWidth = image.width;
      mResolveHeight = image.height;
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, mScratchFramebuffers[1]);
    gl::Attach(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, mResolveRenderbuffer, true);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    // The blit obeys the scissor test, so the test is turned off.
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    AttachColor(GL_READ_FRAMEBUFFER, nullptr);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, mScratchFramebuffers[1]);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
  }
  // With 4 bytes per pixel each row is a multiple of 4, so the alignment adds no padding and rows
  // are tightly packed.
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
  AttachColor(GL_READ_FRAMEBUFFER, nullptr);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // GL rows come bottom first.
  const std::size_t rowBytes = std::size_t{image.width} * 4;
  std::vector<std::uint8_t> row(rowBytes);
  // Swaps each upper row with its mirror. For a height of 3, rows 0 and 2 swap and row 1 stays.
  for (unsigned y = 0; y < image.height / 2; ++y) {
    std::uint8_t* upper = &image.rgba[y * rowBytes];
    std::uint8_t* lower = &image.rgba[(image.height - 1 - y) * rowBytes];
    std::memcpy(row.data(), upper, rowBytes);
    std::memcpy(upper, lower, rowBytes);
    std::memcpy(lower, row.data(), rowBytes);
  }
  // The read and draw framebuffer bindings were changed, so the context's own framebuffer is
  // invalidated.
  InvalidateFramebuffer();
  return image;
}

}  // namespace gpu
