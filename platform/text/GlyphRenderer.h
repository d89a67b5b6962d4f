#pragma once
// Draws laid-out glyphs with the GPU layer: glyphs are rasterised once into an
// atlas texture and runs become draws of textured quads. Runs queued one after
// another share one draw as long as their options and the atlas allow.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/text/GlyphAtlas.h"
#include "platform/text/TextLayout.h"

namespace text {

// Packed 0xAABBGGRR to red, green, blue, alpha in 0..1.
std::array<float, 4> UnpackColour(std::uint32_t abgr);

struct RunOptions {
  bool aliased = false;       // coverage is all or nothing
  bool restoreState = false;  // the context's bound state is put back afterwards
  std::optional<gpu::Rect> clip;  // pixels outside are not drawn
};

class GlyphRenderer {
 public:
  // Null when the shader program or a state cannot be made.
  static std::unique_ptr<GlyphRenderer> Create(gpu::Device& device);
  GlyphRenderer(const GlyphRenderer&) = delete;
  GlyphRenderer& operator=(const GlyphRenderer&) = delete;
  ~GlyphRenderer();

  // Draws the glyphs with the box's top left at (x, y) in pixels of the bound viewport.
  void Draw(gpu::Context& context, const LaidOutText& text, float x, float y, const std::array<float, 4>& colour,
            const RunOptions& options);
  // As Draw, but the run is drawn by the next Flush, together with the runs queued
  // before it: the same pixels and end state as drawing each run in its turn, as
  // long as nothing else draws or changes the viewport before Flush. A run with
  // other options flushes the queue first, and so does a full atlas.
  void Queue(gpu::Context& context, const LaidOutText& text, float x, float y, const std::array<float, 4>& colour,
             const RunOptions& options);
  void Flush(gpu::Context& context);

  const GlyphAtlas& Atlas() const { return mAtlas; }

 private:
  struct Vertex {
    float x, y, u, v;
    std::array<float, 4> colour;
  };
  explicit GlyphRenderer(gpu::Device& device);
  [[nodiscard]] bool Init();
  const AtlasGlyph* Cached(FontFace& face, unsigned glyph, long sizeKey, float size, bool aliased, bool& full);
  void Warm(FontFace& face, long sizeKey, float size, bool aliased);
  // Appends the run's quads; false, with nothing appended, when the atlas is full.
  bool BuildQuads(const LaidOutText& text, float x, float y, const std::array<float, 4>& colour,
                  const RunOptions& options);
  bool Upload(gpu::Context& context);
  // The index buffer holds the corners of at least quads quads.
  bool UploadQuadIndices(gpu::Context& context, std::size_t quads);

  gpu::Device& mDevice;
  GlyphAtlas mAtlas;
  std::unordered_set<GlyphKey, GlyphKeyHash> mWarmed;  // face, size and mode with the common characters in
  std::vector<Vertex> mVertices;  // queued since the last Flush, four corners per glyph
  RunOptions mQueuedOptions;
  std::array<float, 2> mQueuedTarget{};  // the viewport size the queued runs were placed in
  std::unique_ptr<gpu::ShaderProgram> mProgram;
  std::unique_ptr<gpu::InputLayout> mLayout;
  std::unique_ptr<gpu::RasterizerState> mRasterizer;
  std::unique_ptr<gpu::BlendState> mBlend;
  std::unique_ptr<gpu::DepthStencilState> mDepth;
  std::unique_ptr<gpu::ShaderResourceView> mAtlasView;
  std::unique_ptr<gpu::Buffer> mVertexBuffer;
  std::unique_ptr<gpu::Buffer> mIndexBuffer;  // QuadCorners of mIndexedQuads quads, never changed
  std::size_t mIndexedQuads = 0;
  int mTargetSizeLocation = -1;
  int mAtlasLocation = -1;
};

}  // namespace text
