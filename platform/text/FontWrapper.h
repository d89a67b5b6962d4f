#pragma once
// The font factory and font wrapper of the editor and viewer: strings and text
// layouts drawn on a device's context at pixel positions in packed colours.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/text/DrawFlags.h"
#include "platform/text/GlyphRenderer.h"
#include "platform/text/ShapedTextCache.h"
#include "platform/text/TextLayout.h"

namespace text {

// The interface version a factory is asked for; any other version gets no factory.
inline constexpr unsigned FontWrapperVersion = 0x110F;

// Holds GPU objects of its device: release it before the device.
class FontWrapper {
 public:
  FontWrapper(const FontWrapper&) = delete;
  FontWrapper& operator=(const FontWrapper&) = delete;
  ~FontWrapper();

  // One line per line feed, no wrapping. (x, y) is the top left of the text box in pixels of the bound
  // viewport; DrawCenter / DrawRight put the box's centre / right edge there, DrawVCenter / DrawBottom
  // its middle / bottom. colour is 0xAABBGGRR.
  void DrawString(gpu::Context& context, std::wstring_view text, float size, float x, float y, std::uint32_t colour,
                  unsigned flags);
  // The layout's box has its top left at (x, y); alignment flags do not apply to layouts.
  void DrawTextLayout(gpu::Context& context, const TextLayout& layout, float x, float y, std::uint32_t colour,
                      unsigned flags);

  // Labels: drawn as DrawString / DrawTextLayout draw them, but each text is
  // shaped once and kept across frames, and labels queued one after another are
  // drawn together by FlushQueued (as few draws as the glyph atlas allows).
  // Nothing else may draw between the queueing and the flush.
  void QueueString(gpu::Context& context, std::wstring_view text, float size, float x, float y, std::uint32_t colour,
                   unsigned flags);
  // The layout GetLayoutFactory()->CreateTextLayout makes, kept across frames; null when it makes none.
  const TextLayout* CachedTextLayout(const TextFormat& format, std::wstring_view text, float maxWidth,
                                     float maxHeight);
  void QueueTextLayout(gpu::Context& context, const TextLayout& layout, float x, float y, std::uint32_t colour,
                       unsigned flags);
  void FlushQueued(gpu::Context& context);
  // Once a frame, after its labels: forgets the shaped texts the frame did not use.
  void EndFrame() { mShapes.EndFrame(); }
  const ShapedTextCache& Shapes() const { return mShapes; }

  // Formats and layouts on the same fonts.
  std::shared_ptr<LayoutFactory> GetLayoutFactory() const { return mLayoutFactory; }
  const std::wstring& FamilyName() const { return mFamily; }
  // The face the family resolved to.
  FontFace& Face() const { return *mFace; }
  const GlyphAtlas& Atlas() const { return mRenderer->Atlas(); }

 private:
  friend class FontFactory;
  FontWrapper(std::shared_ptr<FontLibrary> library, FontFace* face, std::wstring family,
              std::unique_ptr<GlyphRenderer> renderer);
  std::shared_ptr<FontLibrary> mLibrary;
  std::shared_ptr<LayoutFactory> mLayoutFactory;
  FontFace* mFace;
  std::wstring mFamily;
  std::unique_ptr<GlyphRenderer> mRenderer;
  ShapedTextCache mShapes;
};

class FontFactory {
 public:
  // Null for another version or when FreeType cannot start.
  static std::unique_ptr<FontFactory> Create(unsigned version = FontWrapperVersion);

  // Null when no font can be opened at all or the device cannot make the text program.
  // An unknown family gets the default face.
  std::unique_ptr<FontWrapper> CreateFontWrapper(gpu::Device& device, std::wstring_view family) const;

 private:
  explicit FontFactory(std::shared_ptr<FontLibrary> library) : mLibrary(std::move(library)) {}
  std::shared_ptr<FontLibrary> mLibrary;
};

}  // namespace text
