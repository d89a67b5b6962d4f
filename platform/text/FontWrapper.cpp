/*
 * Turns DrawFlag bits into a horizontal alignment, a box top and renderer options, and passes the
 * laid-out glyphs to the GlyphRenderer. The Draw calls lay out and draw at once. The Queue calls
 * reuse text shaped in ShapedTextCache and leave the drawing to FlushQueued. FontFactory creates
 * the FontLibrary, and every wrapper shares it with a LayoutFactory built on the same fonts, so
 * those faces stay alive as long as any wrapper does.
 */
#include "platform/text/FontWrapper.h"

namespace text {
namespace {

RunOptions OptionsOf(unsigned flags) {
  RunOptions options;
  // The two options are read independently of the alignment bits.
  options.aliased = (flags & DrawAliased) != 0;
  options.restoreState = (flags & DrawRestoreState) != 0;
  return options;
}

HorizontalAlignment AlignmentOf(unsigned flags) {
  // Right is tested first, so a flag with both bits set aligns right; DrawLeft is 0 and is simply
  // the remaining case.
  return (flags & DrawRight) != 0    ? HorizontalAlignment::Right
         : (flags & DrawCenter) != 0 ? HorizontalAlignment::Center
                                     : HorizontalAlignment::Left;
}

// Top of a string's box whose vertical reference (top, middle or bottom) is y.
float StringTop(const LaidOutText& laidOut, float y, unsigned flags) {
  // Bottom wins over VCenter. For a box 30 high at y = 100, bottom gives a top of 70 and vertical
  // centre gives 85; DrawTop is 0, so y itself is the top.
  if ((flags & DrawBottom) != 0) return y - laidOut.height;
  if ((flags & DrawVCenter) != 0) return y - laidOut.height * 0.5f;
  return y;
}

}  // namespace

FontWrapper::FontWrapper(std::shared_ptr<FontLibrary> library, FontFace* face, std::wstring family,
                         std::unique_ptr<GlyphRenderer> renderer)
    : mLibrary(std::move(library)), mLayoutFactory(std::make_shared<LayoutFactory>(mLibrary)), mFace(face),
      mFamily(std::move(family)), mRenderer(std::move(renderer)) {}

FontWrapper::~FontWrapper() = default;

void FontWrapper::DrawString(gpu::Context& context, std::wstring_view text, float size, float x, float y,
                             std::uint32_t colour, unsigned flags) {
  // Laid out anew on every call; nothing is kept.
  const LaidOutText laidOut = LayOutText(*mFace, size, text, 0.0f, AlignmentOf(flags), 0.0f);
  mRenderer->Draw(context, laidOut, x, StringTop(laidOut, y, flags), UnpackColour(colour), OptionsOf(flags));
}

void FontWrapper::QueueString(gpu::Context& context, std::wstring_view text, float size, float x, float y,
                              std::uint32_t colour, unsigned flags) {
  // The reference is into the cache, which keeps it until an EndFrame in which the text was not
  // used.
  const LaidOutText& laidOut = mShapes.String(*mFace, size, text, AlignmentOf(flags));
  mRenderer->Queue(context, laidOut, x, StringTop(laidOut, y, flags), UnpackColour(colour), OptionsOf(flags));
}

const TextLayout* FontWrapper::CachedTextLayout(const TextFormat& format, std::wstring_view text, float maxWidth,
                                                float maxHeight) {
  return mShapes.Layout(*mLayoutFactory, format, text, maxWidth, maxHeight);
}

void FontWrapper::QueueTextLayout(gpu::Context& context, const TextLayout& layout, float x, float y,
                                  std::uint32_t colour, unsigned flags) {
  // Layouts are placed at (x, y) as they are; only the aliased and restore bits of flags have any
  // effect.
  mRenderer->Queue(context, layout.Glyphs(), x, y, UnpackColour(colour), OptionsOf(flags));
}

void FontWrapper::FlushQueued(gpu::Context& context) { mRenderer->Flush(context); }

void FontWrapper::DrawTextLayout(gpu::Context& context, const TextLayout& layout, float x, float y,
                                 std::uint32_t colour, unsigned flags) {
  mRenderer->Draw(context, layout.Glyphs(), x, y, UnpackColour(colour), OptionsOf(flags));
}

std::unique_ptr<FontFactory> FontFactory::Create(unsigned version) {
  // Only the exact version is accepted.
  if (version != FontWrapperVersion) return nullptr;
  std::shared_ptr<FontLibrary> library = FontLibrary::Create();
  if (library == nullptr) return nullptr;
  return std::unique_ptr<FontFactory>(new FontFactory(std::move(library)));
}

std::unique_ptr<FontWrapper> FontFactory::CreateFontWrapper(gpu::Device& device, std::wstring_view family) const {
  // Only the family is given, so the query uses weight 400, a normal style and stretch 5.
  FontFace* face = mLibrary->Find(FontQuery{std::wstring(family)});
  if (face == nullptr) return nullptr;
  std::unique_ptr<GlyphRenderer> renderer = GlyphRenderer::Create(device);
  if (renderer == nullptr) return nullptr;
  // The wrapper gets its own reference to the library, so its face outlives the factory.
  return std::unique_ptr<FontWrapper>(new FontWrapper(mLibrary, face, std::wstring(family), std::move(renderer)));
}

}  // namespace text
