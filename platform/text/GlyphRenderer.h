#pragma once
// Draws laid-out glyphs with the GPU layer: glyphs are rasterised once into an
// atlas texture and every run becomes one draw of textured quads.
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

  const GlyphAtlas& Atlas() const { return atlas_; }

 private:
  struct Vertex {
    float x, y, u, v;
  };
  explicit GlyphRenderer(gpu::Device& device);
  bool Init();
  const AtlasGlyph* Cached(FontFace& face, unsigned glyph, long sizeKey, float size, bool aliased, bool& full);
  void Warm(FontFace& face, long sizeKey, float size, bool aliased);
  bool BuildQuads(const LaidOutText& text, float x, float y, const RunOptions& options);
  bool Upload(gpu::Context& context);

  gpu::Device& device_;
  GlyphAtlas atlas_;
  std::unordered_set<GlyphKey, GlyphKeyHash> warmed_;  // face, size and mode with the common characters in
  std::vector<Vertex> vertices_;
  std::unique_ptr<gpu::ShaderProgram> program_;
  std::unique_ptr<gpu::InputLayout> layout_;
  std::unique_ptr<gpu::RasterizerState> rasterizer_;
  std::unique_ptr<gpu::BlendState> blend_;
  std::unique_ptr<gpu::DepthStencilState> depth_;
  std::unique_ptr<gpu::ShaderResourceView> atlasView_;
  std::unique_ptr<gpu::Buffer> vertexBuffer_;
  int targetSizeLocation_ = -1;
  int colourLocation_ = -1;
  int atlasLocation_ = -1;
};

}  // namespace text
