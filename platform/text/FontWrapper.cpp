#include "platform/text/FontWrapper.h"

namespace text {
namespace {

RunOptions OptionsOf(unsigned flags) {
  RunOptions options;
  options.aliased = (flags & DrawAliased) != 0;
  options.restoreState = (flags & DrawRestoreState) != 0;
  return options;
}

HorizontalAlignment AlignmentOf(unsigned flags) {
  return (flags & DrawRight) != 0    ? HorizontalAlignment::Right
         : (flags & DrawCenter) != 0 ? HorizontalAlignment::Center
                                     : HorizontalAlignment::Left;
}

// Top of a string's box whose vertical reference (top, middle or bottom) is y.
float StringTop(const LaidOutText& laidOut, float y, unsigned flags) {
  if ((flags & DrawBottom) != 0) return y - laidOut.height;
  if ((flags & DrawVCenter) != 0) return y - laidOut.height * 0.5f;
  return y;
}

}  // namespace

FontWrapper::FontWrapper(std::shared_ptr<FontLibrary> library, FontFace* face, std::wstring family,
                         std::unique_ptr<GlyphRenderer> renderer)
    : library_(std::move(library)), layoutFactory_(std::make_shared<LayoutFactory>(library_)), face_(face),
      family_(std::move(family)), renderer_(std::move(renderer)) {}

FontWrapper::~FontWrapper() = default;

void FontWrapper::DrawString(gpu::Context& context, std::wstring_view text, float size, float x, float y,
                             std::uint32_t colour, unsigned flags) {
  const LaidOutText laidOut = LayOutText(*face_, size, text, 0.0f, AlignmentOf(flags), 0.0f);
  renderer_->Draw(context, laidOut, x, StringTop(laidOut, y, flags), UnpackColour(colour), OptionsOf(flags));
}

void FontWrapper::QueueString(gpu::Context& context, std::wstring_view text, float size, float x, float y,
                              std::uint32_t colour, unsigned flags) {
  const LaidOutText& laidOut = shapes_.String(*face_, size, text, AlignmentOf(flags));
  renderer_->Queue(context, laidOut, x, StringTop(laidOut, y, flags), UnpackColour(colour), OptionsOf(flags));
}

const TextLayout* FontWrapper::CachedTextLayout(const TextFormat& format, std::wstring_view text, float maxWidth,
                                                float maxHeight) {
  return shapes_.Layout(*layoutFactory_, format, text, maxWidth, maxHeight);
}

void FontWrapper::QueueTextLayout(gpu::Context& context, const TextLayout& layout, float x, float y,
                                  std::uint32_t colour, unsigned flags) {
  renderer_->Queue(context, layout.Glyphs(), x, y, UnpackColour(colour), OptionsOf(flags));
}

void FontWrapper::FlushQueued(gpu::Context& context) { renderer_->Flush(context); }

void FontWrapper::DrawTextLayout(gpu::Context& context, const TextLayout& layout, float x, float y,
                                 std::uint32_t colour, unsigned flags) {
  renderer_->Draw(context, layout.Glyphs(), x, y, UnpackColour(colour), OptionsOf(flags));
}

std::unique_ptr<FontFactory> FontFactory::Create(unsigned version) {
  if (version != FontWrapperVersion) return nullptr;
  std::shared_ptr<FontLibrary> library = FontLibrary::Create();
  if (library == nullptr) return nullptr;
  return std::unique_ptr<FontFactory>(new FontFactory(std::move(library)));
}

std::unique_ptr<FontWrapper> FontFactory::CreateFontWrapper(gpu::Device& device, std::wstring_view family) const {
  FontFace* face = library_->Find(FontQuery{std::wstring(family)});
  if (face == nullptr) return nullptr;
  std::unique_ptr<GlyphRenderer> renderer = GlyphRenderer::Create(device);
  if (renderer == nullptr) return nullptr;
  return std::unique_ptr<FontWrapper>(new FontWrapper(library_, face, std::wstring(family), std::move(renderer)));
}

}  // namespace text
