#pragma once
// A font of one face and height that draws text into pixel rectangles (the
// legacy viewer's font): made from a description, text drawn with format flags.
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/text/GlyphRenderer.h"

namespace text {

struct ScreenFontDesc {
  int height = 0;      // > 0: cell height (ascent + descent) in pixels; < 0: em height; 0: a 16-pixel cell
  unsigned width = 0;  // 0: the face's own proportions (no other width is drawn differently)
  unsigned weight = 0;  // 0: normal; else 100..900
  unsigned mipLevels = 1;
  bool italic = false;
  unsigned charSet = 1;  // the default character set
  unsigned outputPrecision = 0;
  unsigned quality = 0;  // NonAntialiasedQuality draws aliased
  unsigned pitchAndFamily = 0;
  std::wstring faceName;
};

inline constexpr unsigned NonAntialiasedQuality = 3;

enum ScreenTextFlag : unsigned {
  TextLeft = 0x0,
  TextCenter = 0x1,
  TextRight = 0x2,
  TextTop = 0x0,
  TextVCenter = 0x4,
  TextBottom = 0x8,
  TextWordBreak = 0x10,   // wrap at word boundaries within the rectangle's width
  TextSingleLine = 0x20,  // line feeds do not break
  TextNoClip = 0x100,     // else nothing is drawn outside the rectangle
  TextCalcRect = 0x400,   // only measure: the rectangle is fitted to the text, nothing is drawn
};

// Holds GPU objects of its device: release it before the device.
class ScreenFont {
 public:
  ScreenFont(const ScreenFont&) = delete;
  ScreenFont& operator=(const ScreenFont&) = delete;
  ~ScreenFont();

  const ScreenFontDesc& Desc() const { return mDesc; }
  FontFace& Face() const { return *mFace; }
  float EmSize() const { return mEmSize; }

  // Returns the height of the text in pixels. The context's bound state is kept.
  int DrawText(gpu::Context& context, std::wstring_view text, gpu::Rect& rect, unsigned format,
               const std::array<float, 4>& colour);

 private:
  friend gpu::HResult CreateScreenFont(gpu::Device& device, const ScreenFontDesc& desc,
                                       std::unique_ptr<ScreenFont>& out);
  ScreenFont(std::shared_ptr<FontLibrary> library, FontFace* face, const ScreenFontDesc& desc, float emSize,
             std::unique_ptr<GlyphRenderer> renderer);
  std::shared_ptr<FontLibrary> mLibrary;
  FontFace* mFace;
  ScreenFontDesc mDesc;
  float mEmSize;
  std::unique_ptr<GlyphRenderer> mRenderer;
};

// E_Fail when no font can be opened or the device cannot make the text program.
gpu::HResult CreateScreenFont(gpu::Device& device, const ScreenFontDesc& desc, std::unique_ptr<ScreenFont>& out);

}  // namespace text
