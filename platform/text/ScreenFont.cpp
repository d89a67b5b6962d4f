/*
 * Builds a font by finding a face in a new font library and making a renderer. Text is drawn by
 * mapping the format flags onto LayOutText and GlyphRenderer::Draw. mLibrary is held alongside the
 * face pointer that Find returned.
 */
#include "platform/text/ScreenFont.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace text {
namespace {

constexpr float DefaultCellHeight = 16.0f;

}  // namespace

ScreenFont::ScreenFont(std::shared_ptr<FontLibrary> library, FontFace* face, const ScreenFontDesc& desc,
                       float emSize, std::unique_ptr<GlyphRenderer> renderer)
    : mLibrary(std::move(library)), mFace(face), mDesc(desc), mEmSize(emSize), mRenderer(std::move(renderer)) {}

ScreenFont::~ScreenFont() = default;

gpu::HResult CreateScreenFont(gpu::Device& device, const ScreenFontDesc& desc, std::unique_ptr<ScreenFont>& out) {
  out.reset();
  std::shared_ptr<FontLibrary> library = FontLibrary::Create();
  if (library == nullptr) return gpu::E_Fail;
  FontQuery query{desc.faceName, desc.weight, desc.italic ? FontStyle::Italic : FontStyle::Normal, 5};
  FontFace* face = library->Find(query);
  if (face == nullptr) return gpu::E_Fail;
  // A positive height is a cell height converted by the face. A negative one is the em size
  // itself, so -12 gives 12. Zero means a 16-pixel cell.
  const float emSize = desc.height > 0   ? face->EmSizeForCellHeight(static_cast<float>(desc.height))
                       : desc.height < 0 ? static_cast<float>(-static_cast<long>(desc.height))
                                         : face->EmSizeForCellHeight(DefaultCellHeight);
  std::unique_ptr<GlyphRenderer> renderer = GlyphRenderer::Create(device);
  if (renderer == nullptr) return gpu::E_Fail;
  out.reset(new ScreenFont(std::move(library), face, desc, emSize, std::move(renderer)));
  return gpu::S_Ok;
}

int ScreenFont::DrawText(gpu::Context& context, std::wstring_view text, gpu::Rect& rect, unsigned format,
                         const std::array<float, 4>& colour) {
  std::wstring line(text);
  // Turns every CR and LF into a space, so the layout sees a single line.
  if ((format & TextSingleLine) != 0) std::replace_if(line.begin(), line.end(), [](wchar_t c) { return c == L'\n' || c == L'\r'; }, L' ');
  const float boxWidth = static_cast<float>(std::max(0L, rect.right - rect.left));
  const float boxHeight = static_cast<float>(std::max(0L, rect.bottom - rect.top));
  const bool wrap = (format & TextWordBreak) != 0 && (format & TextSingleLine) == 0;
  const HorizontalAlignment alignment = (format & TextRight) != 0    ? HorizontalAlignment::Right
                                        : (format & TextCenter) != 0 ? HorizontalAlignment::Center
                                                                     : HorizontalAlignment::Left;
  // The wrap width is kept at least 1, because 0 would switch wrapping off for an empty box.
  const LaidOutText laidOut = LayOutText(*mFace, mEmSize, line, wrap ? std::max(boxWidth, 1.0f) : 0.0f, alignment,
                                         boxWidth);
  const int height = static_cast<int>(std::ceil(laidOut.height));
  if ((format & TextCalcRect) != 0) {
    // Measuring sets the bottom, and also the right edge when not wrapping.
    if (!wrap) rect.right = rect.left + static_cast<long>(std::ceil(laidOut.width));
    rect.bottom = rect.top + height;
    return height;
  }
  float y = static_cast<float>(rect.top);
  // A box of 40 with text of 16 and VCenter gives y = top + 12. Text taller than the box gives a
  // negative offset.
  if ((format & TextBottom) != 0)
    y += boxHeight - laidOut.height;
  else if ((format & TextVCenter) != 0)
    y += (boxHeight - laidOut.height) * 0.5f;
  RunOptions options;
  options.aliased = mDesc.quality == NonAntialiasedQuality;
  options.restoreState = true;
  // The clip is the rectangle as passed; restoreState keeps the caller's bindings.
  if ((format & TextNoClip) == 0) options.clip = rect;
  mRenderer->Draw(context, laidOut, static_cast<float>(rect.left), y, colour, options);
  return height;
}

}  // namespace text
