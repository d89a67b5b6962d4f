/*
 * Turns laid-out text into GPU draws. Each glyph is rasterised once into a CPU atlas, and each
 * queued run appends four pixel-space corners per visible glyph to mVertices. Flush then uploads
 * the atlas texture, the vertex buffer and a shared quad index buffer, and issues one indexed
 * draw. Queue and Flush share the atlas, the warmed set, the queued options and the viewport size.
 * A full atlas flushes the queue, clears the atlas, and builds the run again.
 */
#include "platform/text/GlyphRenderer.h"

#include <algorithm>
#include <cmath>

namespace text {
namespace {

constexpr unsigned AtlasWidth = 1024;
constexpr unsigned AtlasInitialHeight = 256;
constexpr unsigned AtlasMaxHeight = 4096;

// Positions arrive in pixels with y pointing down, and clip space has y pointing up: on an
// 800-pixel-wide target, x = 0, 400 and 800 map to -1, 0 and 1, and y = 0 maps to the top edge at
// 1.
constexpr const char* VertexShader = R"(#version 330 core
in vec2 inPosition;
in vec2 inTexel;
in vec4 inColour;
uniform vec2 uTargetSize;
out vec2 vTexel;
flat out vec4 vColour;
void main() {
  vTexel = inTexel;
  vColour = inColour;
  gl_Position = vec4(inPosition.x / uTargetSize.x * 2.0 - 1.0, 1.0 - inPosition.y / uTargetSize.y * 2.0, 0.0, 1.0);
}
)";

// Texels are fetched by integer index, so no filtering blends neighbours. The red channel is the
// coverage: a texel with zero coverage discards the pixel, and otherwise coverage scales the run's
// alpha.
constexpr const char* FragmentShader = R"(#version 330 core
uniform sampler2D uAtlas;
in vec2 vTexel;
flat in vec4 vColour;
out vec4 outColour;
void main() {
  float coverage = texelFetch(uAtlas, ivec2(vTexel), 0).r;
  if (coverage <= 0.0) discard;
  outColour = vec4(vColour.rgb, vColour.a * coverage);
}
)";

// The bound state a run changes, for RunOptions::restoreState.
struct SavedState {
  // The out-parameter members are declared first, so they are initialised before the getters in
  // this list write into them.
  explicit SavedState(const gpu::Context& context)
      : program(context.GetProgram()),
        layout(context.IAGetInputLayout()),
        vertexBuffer(context.IAGetVertexBuffer(&stride, &offset)),
        indexBuffer(context.IAGetIndexBuffer(&indexFormat, &indexOffset)),
        topology(context.IAGetPrimitiveTopology()),
        rasterizer(context.RSGetState()),
        blend(context.OMGetBlendState(&blendFactor, &sampleMask)),
        depth(context.OMGetDepthStencilState()),
        stencilRef(context.OMGetStencilRef()),
        resource(context.GetShaderResource(0)) {}

  void Restore(gpu::Context& context) const {
    context.SetProgram(program);
    context.IASetInputLayout(layout);
    context.IASetVertexBuffer(0, vertexBuffer, stride, offset);
    context.IASetIndexBuffer(indexBuffer, indexFormat, indexOffset);
    context.IASetPrimitiveTopology(topology);
    context.RSSetState(rasterizer);
    context.OMSetBlendState(blend, blendFactor.data(), sampleMask);
    context.OMSetDepthStencilState(depth, stencilRef);
    context.SetShaderResource(0, resource);
  }

  unsigned stride = 0, offset = 0;
  gpu::Format indexFormat = gpu::Format::R32_UInt;
  unsigned indexOffset = 0;
  std::array<float, 4> blendFactor{1, 1, 1, 1};
  unsigned sampleMask = 0xffffffffu;
  const gpu::ShaderProgram* program;
  const gpu::InputLayout* layout;
  const gpu::Buffer* vertexBuffer;
  const gpu::Buffer* indexBuffer;
  gpu::Topology topology;
  const gpu::RasterizerState* rasterizer;
  const gpu::BlendState* blend;
  const gpu::DepthStencilState* depth;
  unsigned stencilRef;
  const gpu::ShaderResourceView* resource;
};

// The two triangles of a quad from its four corners (top left, top right,
// bottom left, bottom right): top left, top right, bottom left, then top
// right, bottom right, bottom left.
constexpr std::array<std::uint32_t, 6> QuadCorners = {0, 1, 2, 1, 3, 2};
constexpr std::size_t CornersPerQuad = 4;

// Runs merge into one draw only when this holds. Clips compare by value, and two unclipped runs
// always match.
bool SameOptions(const RunOptions& a, const RunOptions& b) {
  if (a.aliased != b.aliased || a.restoreState != b.restoreState || a.clip.has_value() != b.clip.has_value())
    return false;
  if (!a.clip) return true;
  return a.clip->left == b.clip->left && a.clip->top == b.clip->top && a.clip->right == b.clip->right &&
         a.clip->bottom == b.clip->bottom;
}

// Characters every label font is likely to need, rasterised together on first use.
bool IsCommon(char32_t c) { return (c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF); }

}  // namespace

// Each byte is scaled to 0..1: 0x80FF0000 gives red 0, green 0, blue 1 and alpha 128/255.
std::array<float, 4> UnpackColour(std::uint32_t abgr) {
  const auto channel = [abgr](unsigned shift) { return static_cast<float>((abgr >> shift) & 0xFFu) / 255.0f; };
  return {channel(0), channel(8), channel(16), channel(24)};
}

GlyphRenderer::GlyphRenderer(gpu::Device& device)
    : mDevice(device), mAtlas(AtlasWidth, AtlasInitialHeight, AtlasMaxHeight) {}

// An object is unbound only while the context still holds this renderer's own one; others'
// bindings stay.
GlyphRenderer::~GlyphRenderer() {
  // Left bound by a run without restore: the context must not keep pointers to what goes now.
  gpu::Context& context = mDevice.ImmediateContext();
  if (mProgram != nullptr && context.GetProgram() == mProgram.get()) context.SetProgram(nullptr);
  if (mLayout != nullptr && context.IAGetInputLayout() == mLayout.get()) context.IASetInputLayout(nullptr);
  if (mVertexBuffer != nullptr && context.IAGetVertexBuffer(nullptr, nullptr) == mVertexBuffer.get())
    context.IASetVertexBuffer(0, nullptr, 0, 0);
  if (mIndexBuffer != nullptr && context.IAGetIndexBuffer(nullptr, nullptr) == mIndexBuffer.get())
    context.IASetIndexBuffer(nullptr, gpu::Format::R32_UInt, 0);
  if (mRasterizer != nullptr && context.RSGetState() == mRasterizer.get()) context.RSSetState(nullptr);
  if (mBlend != nullptr && context.OMGetBlendState(nullptr, nullptr) == mBlend.get())
    context.OMSetBlendState(nullptr, nullptr, 0xffffffffu);
  if (mDepth != nullptr && context.OMGetDepthStencilState() == mDepth.get())
    context.OMSetDepthStencilState(nullptr, 0);
  if (mAtlasView != nullptr && context.GetShaderResource(0) == mAtlasView.get()) context.SetShaderResource(0, nullptr);
}

// The constructor only makes the atlas, so a renderer is returned only when Init made every GPU
// object.
std::unique_ptr<GlyphRenderer> GlyphRenderer::Create(gpu::Device& device) {
  std::unique_ptr<GlyphRenderer> renderer(new GlyphRenderer(device));
  if (!renderer->Init()) return nullptr;
  return renderer;
}

bool GlyphRenderer::Init() {
  gpu::ShaderSources sources;
  sources.vertex = VertexShader;
  sources.fragment = FragmentShader;
  sources.inputs = {{"inPosition", "POSITION", 0}, {"inTexel", "TEXCOORD", 0}, {"inColour", "COLOR", 0}};
  std::string errors;
  if (gpu::Failed(mDevice.CreateShaderProgram(sources, mProgram, &errors))) return false;
  // Offsets follow Vertex: two floats of position, two of texel, four of colour, so each vertex is
  // 32 bytes, the stride Flush binds.
  const gpu::InputElementDesc elements[] = {
      {"POSITION", 0, gpu::Format::R32G32_Float, 0, 0},
      {"TEXCOORD", 0, gpu::Format::R32G32_Float, 0, 8},
      {"COLOR", 0, gpu::Format::R32G32B32A32_Float, 0, 16},
  };
  if (gpu::Failed(mDevice.CreateInputLayout(elements, 3, mProgram->Signature(), mLayout))) return false;

  // Culling is off, so winding does not matter. Colour blends by source alpha, and depth is
  // neither tested nor written, so text lands over whatever is drawn.
  gpu::RasterizerDesc rasterizer;
  rasterizer.cullMode = gpu::CullMode::None;
  gpu::BlendDesc blend;
  gpu::RenderTargetBlendDesc& target = blend.renderTarget[0];
  target.blendEnable = true;
  target.srcBlend = gpu::Blend::SrcAlpha;
  target.destBlend = gpu::Blend::InvSrcAlpha;
  target.srcBlendAlpha = gpu::Blend::One;
  target.destBlendAlpha = gpu::Blend::InvSrcAlpha;
  gpu::DepthStencilDesc depth;
  depth.depthEnable = false;
  depth.depthWriteMask = gpu::DepthWriteMask::Zero;
  depth.depthFunc = gpu::ComparisonFunc::Always;
  if (gpu::Failed(mDevice.CreateRasterizerState(rasterizer, mRasterizer)) ||
      gpu::Failed(mDevice.CreateBlendState(blend, mBlend)) ||
      gpu::Failed(mDevice.CreateDepthStencilState(depth, mDepth)))
    return false;

  // A uniform the program lacks gives -1. Only uTargetSize is required; without uAtlas, Flush
  // skips setting the sampler unit.
  const auto location = [this](const char* name) {
    const gpu::UniformInfo* uniform = mProgram->FindUniform(name);
    return uniform == nullptr ? -1 : uniform->location;
  };
  mTargetSizeLocation = location("uTargetSize");
  mAtlasLocation = location("uAtlas");
  return mTargetSizeLocation >= 0;
}

// Rasterises on a cache miss. A failed or oversized bitmap becomes an empty entry that BuildQuads
// skips. A null from Add means no room now; this sets full but never clears it.
const AtlasGlyph* GlyphRenderer::Cached(FontFace& face, unsigned glyph, long sizeKey, float size, bool aliased,
                                        bool& full) {
  const GlyphKey key{face.Id(), glyph, sizeKey, aliased};
  if (const AtlasGlyph* found = mAtlas.Find(key)) return found;
  GlyphBitmap bitmap;
  // A glyph too large for any atlas is kept as an empty one: drawn as nothing, not rasterised again.
  if (!face.Rasterize(glyph, size, aliased, bitmap) || !mAtlas.CanHold(bitmap.width, bitmap.height)) bitmap = {};
  const AtlasGlyph* added = mAtlas.Add(key, bitmap);
  if (added == nullptr) full = true;
  return added;
}

// Runs once per face, size and mode; glyph 0 in the key only marks the set entry. It stops at the
// first full atlas, leaving the rest to be rasterised on demand.
void GlyphRenderer::Warm(FontFace& face, long sizeKey, float size, bool aliased) {
  const GlyphKey key{face.Id(), 0, sizeKey, aliased};
  if (!mWarmed.insert(key).second) return;
  bool full = false;
  for (char32_t c = 0x20; c <= 0xFF && !full; ++c)
    if (IsCommon(c)) Cached(face, face.GlyphIndex(c), sizeKey, size, aliased, full);
}

// The pen position and baseline are rounded before the bitmap's bearings are added. u and v are
// texel indices, not 0..1.
bool GlyphRenderer::BuildQuads(const LaidOutText& text, float x, float y, const std::array<float, 4>& colour,
                               const RunOptions& options) {
  const std::size_t before = mVertices.size();
  FontFace& face = *text.face;
  const long sizeKey = FontFace::SizeKey(text.size);
  const bool clipped = options.clip.has_value();
  const gpu::Rect clip = options.clip.value_or(gpu::Rect{});
  for (const PlacedGlyph& placed : text.glyphs) {
    bool full = false;
    const AtlasGlyph* glyph = Cached(face, placed.glyph, sizeKey, text.size, options.aliased, full);
    if (full) {
      mVertices.resize(before);
      return false;
    }
    // Empty glyphs take no quad, but positions come from the layout, so later glyphs stay in
    // place.
    if (glyph == nullptr || glyph->width == 0) continue;
    // Whole pixels, so each texel lands on one pixel.
    float x0 = std::round(x + placed.x) + static_cast<float>(glyph->left);
    float y0 = std::round(y + placed.baseline) - static_cast<float>(glyph->top);
    float x1 = x0 + static_cast<float>(glyph->width), y1 = y0 + static_cast<float>(glyph->height);
    float u0 = static_cast<float>(glyph->x), v0 = static_cast<float>(glyph->y);
    // Trims the quad and shifts its texel origin by the same amount: a glyph 8 wide at x0 = 10
    // with clip.left = 14 becomes x 14..18 with u0 plus 4. A glyph fully outside the clip is
    // dropped.
    if (clipped) {
      const float cx0 = std::max(x0, static_cast<float>(clip.left)), cy0 = std::max(y0, static_cast<float>(clip.top));
      const float cx1 = std::min(x1, static_cast<float>(clip.right)), cy1 = std::min(y1, static_cast<float>(clip.bottom));
      if (cx0 >= cx1 || cy0 >= cy1) continue;
      u0 += cx0 - x0;
      v0 += cy0 - y0;
      x0 = cx0, y0 = cy0, x1 = cx1, y1 = cy1;
    }
    const float u1 = u0 + (x1 - x0), v1 = v0 + (y1 - y0);
    // Corners of the quad; QuadCorners makes its two triangles of them.
    mVertices.insert(mVertices.end(), {{x0, y0, u0, v0, colour}, {x1, y0, u1, v0, colour}, {x0, y1, u0, v1, colour},
                                       {x1, y1, u1, v1, colour}});
  }
  return true;
}

bool GlyphRenderer::Upload(gpu::Context& context) {
  // Any change uploads the whole atlas into a new texture. The first Flush makes the texture too,
  // since there is no view yet.
  if (mAtlas.Dirty() || mAtlasView == nullptr) {
    gpu::Texture2DDesc desc;
    desc.width = mAtlas.Width();
    desc.height = mAtlas.Height();
    desc.mipLevels = 1;
    desc.format = gpu::Format::R8G8B8A8_UNorm;
    desc.bindFlags = gpu::BindShaderResource;
    std::unique_ptr<gpu::Texture2D> texture;
    std::unique_ptr<gpu::ShaderResourceView> view;
    if (gpu::Failed(mDevice.CreateTexture2D(desc, mAtlas.Pixels().data(), texture)) ||
        gpu::Failed(mDevice.CreateShaderResourceView(std::move(texture), view)))
      return false;
    // The old view may still be bound; unbind it before it goes.
    if (mAtlasView != nullptr && context.GetShaderResource(0) == mAtlasView.get()) context.SetShaderResource(0, nullptr);
    mAtlasView = std::move(view);
    mAtlas.MarkUploaded();
  }
  const std::uint64_t bytes = mVertices.size() * sizeof(Vertex);
  // Grows to the larger of the need and double the current size. The first buffer is 4096 bytes,
  // which holds 32 glyphs; 33 glyphs need 4224 bytes and get 8192.
  if (mVertexBuffer == nullptr || mVertexBuffer->Desc().byteWidth < bytes) {
    gpu::BufferDesc desc;
    desc.byteWidth = std::max<std::uint64_t>(bytes, mVertexBuffer == nullptr ? 4096 : mVertexBuffer->Desc().byteWidth * 2);
    desc.usage = gpu::Usage::Dynamic;
    desc.bindFlags = gpu::BindVertexBuffer;
    std::unique_ptr<gpu::Buffer> buffer;
    if (gpu::Failed(mDevice.CreateBuffer(desc, nullptr, buffer))) return false;
    unsigned stride = 0, offset = 0;
    if (mVertexBuffer != nullptr && context.IAGetVertexBuffer(&stride, &offset) == mVertexBuffer.get())
      context.IASetVertexBuffer(0, nullptr, 0, 0);
    mVertexBuffer = std::move(buffer);
  }
  context.WriteDiscard(mVertexBuffer.get(), mVertices.data(), bytes);
  return UploadQuadIndices(context, mVertices.size() / CornersPerQuad);
}

// The buffer is immutable, so growth rebuilds it whole with at least 1024 quads or double the
// previous count: 1500 after 1024 gives 2048. Quad q uses indices 4q..4q+3.
bool GlyphRenderer::UploadQuadIndices(gpu::Context& context, std::size_t quads) {
  if (quads <= mIndexedQuads && mIndexBuffer != nullptr) return true;
  const std::size_t room = std::max<std::size_t>(quads, std::max<std::size_t>(mIndexedQuads * 2, 1024));
  std::vector<std::uint32_t> indices;
  indices.reserve(room * QuadCorners.size());
  for (std::size_t q = 0; q < room; ++q)
    for (const std::uint32_t corner : QuadCorners) indices.push_back(static_cast<std::uint32_t>(q * CornersPerQuad) + corner);
  gpu::BufferDesc desc;
  desc.byteWidth = indices.size() * sizeof(std::uint32_t);
  desc.usage = gpu::Usage::Immutable;
  desc.bindFlags = gpu::BindIndexBuffer;
  std::unique_ptr<gpu::Buffer> buffer;
  if (gpu::Failed(mDevice.CreateBuffer(desc, indices.data(), buffer))) return false;
  if (mIndexBuffer != nullptr && context.IAGetIndexBuffer(nullptr, nullptr) == mIndexBuffer.get())
    context.IASetIndexBuffer(nullptr, gpu::Format::R32_UInt, 0);
  mIndexBuffer = std::move(buffer);
  mIndexedQuads = room;
  return true;
}

void GlyphRenderer::Draw(gpu::Context& context, const LaidOutText& text, float x, float y,
                         const std::array<float, 4>& colour, const RunOptions& options) {
  Queue(context, text, x, y, colour, options);
  Flush(context);
}

void GlyphRenderer::Queue(gpu::Context& context, const LaidOutText& text, float x, float y,
                          const std::array<float, 4>& colour, const RunOptions& options) {
  // The negated tests also reject a NaN viewport size.
  const gpu::Viewport& viewport = context.RSGetViewport();
  if (text.face == nullptr || text.glyphs.empty() || !(viewport.width > 0.0f) || !(viewport.height > 0.0f)) return;
  const long sizeKey = FontFace::SizeKey(text.size);
  if (sizeKey == 0 || !std::isfinite(x) || !std::isfinite(y)) return;
  const std::array<float, 2> target{viewport.width, viewport.height};
  // Each queued vertex keeps the target size and restore choice it was queued with, because a run
  // that differs first draws the queue.
  if (!mVertices.empty() && (!SameOptions(options, mQueuedOptions) || target != mQueuedTarget)) Flush(context);
  mQueuedOptions = options;
  mQueuedTarget = target;

  Warm(*text.face, sizeKey, text.size, options.aliased);
  if (!BuildQuads(text, x, y, colour, options)) {
    // The atlas is full: the runs before are drawn from it as it is, then it
    // starts over with this run's glyphs.
    Flush(context);
    mAtlas.Clear();
    mWarmed.clear();
    BuildQuads(text, x, y, colour, options);
  }
}

// When Upload fails, the queued runs are dropped rather than kept for a later Flush.
void GlyphRenderer::Flush(gpu::Context& context) {
  if (mVertices.empty()) return;
  // Upload may replace our own objects the context still holds from a run without restore, so the
  // state is saved after it.
  if (!Upload(context)) {
    mVertices.clear();
    return;
  }
  // The state is saved only for runs that asked for it.
  const std::optional<SavedState> saved =
      mQueuedOptions.restoreState ? std::optional<SavedState>(std::in_place, context) : std::nullopt;
  context.SetProgram(mProgram.get());
  context.SetUniform(mTargetSizeLocation, gpu::UniformType::Float2, 1, mQueuedTarget.data());
  if (mAtlasLocation >= 0) {
    const int unit = 0;
    context.SetUniform(mAtlasLocation, gpu::UniformType::Sampler2D, 1, &unit);
  }
  context.IASetInputLayout(mLayout.get());
  context.IASetVertexBuffer(0, mVertexBuffer.get(), sizeof(Vertex), 0);
  context.IASetIndexBuffer(mIndexBuffer.get(), gpu::Format::R32_UInt, 0);
  context.IASetPrimitiveTopology(gpu::Topology::TriangleList);
  context.RSSetState(mRasterizer.get());
  context.OMSetBlendState(mBlend.get(), nullptr, 0xffffffffu);
  context.OMSetDepthStencilState(mDepth.get(), 0);
  context.SetShaderResource(0, mAtlasView.get());
  // Each quad takes six indices, so 10 glyphs give 40 vertices and 60 indices.
  context.DrawIndexed(static_cast<unsigned>(mVertices.size() / CornersPerQuad * QuadCorners.size()), 0, 0);
  mVertices.clear();
  if (saved) saved->Restore(context);
}

}  // namespace text
