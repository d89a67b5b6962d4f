/*
 * Draws text through FontWrapper onto the fixture's target and reads the pixels back. Each draw is
 * judged by the box and count of lit pixels that Lit reports, by exact colours or coverage levels,
 * or against the font face's own layout and rasterisation. Other cases bind a full set of pipeline
 * state on the context and check what a draw leaves bound with and without DrawRestoreState.
 * Others count draw calls through the context's draw observer and cached glyphs through the atlas.
 * Cases that compare separate draws clear to black between them, so each read shows only the draw
 * being judged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/text/FontWrapper.h"
#include "platform/text/Latin1.h"
#include "tests/render/text/TextTarget.h"

namespace text {
namespace {

using FontWrapperRender = testing::FontTargetTest;

// A packed colour and the bytes it must produce. Red comes from the lowest byte, then green, then
// blue, so 0xFF40C0FF gives r 255, g 192 and b 64.
struct ColourCase {
  std::uint32_t packed;
  std::uint8_t r, g, b;
};

// Aliased glyphs light exactly the pixels of their rasterised bitmaps, each at
// its place: every corner of every glyph quad is where it belongs.
TEST_F(FontWrapperRender, AliasedGlyphsLightExactlyTheirBitmapPixels) {
  const std::wstring text = L"W&Q";
  // Fractional x and y test rounding. Each glyph's left edge is round(x + placed.x) + bitmap.left,
  // and its top is round(y + baseline) − bitmap.top, the same arithmetic the expected mask uses
  // below.
  const float size = 40.0f, x = 20.3f, y = 10.6f;
  mFont->DrawString(context(), text, size, x, y, 0xFFFFFFFFu, DrawRestoreState | DrawAliased);
  const gpu::Image image = Read();

  std::vector<bool> expected(std::size_t{image.width} * image.height, false);
  // Lays out the same text at the same size with the wrapper's face to get each glyph's pen
  // position; the text must give exactly one placed glyph per character.
  const LaidOutText laidOut = LayOutText(mFont->Face(), size, text, 0);
  ASSERT_EQ(laidOut.glyphs.size(), text.size());
  for (const PlacedGlyph& placed : laidOut.glyphs) {
    GlyphBitmap bitmap;
    ASSERT_TRUE(mFont->Face().Rasterize(placed.glyph, size, true, bitmap));
    const int left = static_cast<int>(std::round(x + placed.x)) + bitmap.left;
    const int top = static_cast<int>(std::round(y + placed.baseline)) - bitmap.top;
    for (unsigned row = 0; row < bitmap.height; ++row)
      for (unsigned column = 0; column < bitmap.width; ++column) {
        // Any non-zero coverage counts as lit, since aliased output is expected to be all on or
        // all off.
        if (bitmap.coverage[std::size_t{row} * bitmap.width + column] == 0) continue;
        const int px = left + static_cast<int>(column), py = top + static_cast<int>(row);
        // An expected pixel outside the image would index past the mask, so the case stops
        // instead.
        ASSERT_TRUE(px >= 0 && py >= 0 && px < static_cast<int>(image.width) && py < static_cast<int>(image.height));
        expected[static_cast<std::size_t>(py) * image.width + static_cast<std::size_t>(px)] = true;
      }
  }
  unsigned wrong = 0, lit = 0;
  for (unsigned py = 0; py < image.height; ++py)
    for (unsigned px = 0; px < image.width; ++px) {
      // A red channel above 127 counts as lit; with white text on black the other channels match.
      const bool on = image.Pixel(px, py)[0] > 127;
      lit += on ? 1 : 0;
      wrong += on != expected[std::size_t{py} * image.width + px] ? 1 : 0;
    }
  // The lit floor keeps a nearly empty draw with a nearly empty expectation from passing with zero
  // wrong pixels.
  EXPECT_GT(lit, 300u);
  EXPECT_EQ(wrong, 0u);
}

TEST_F(FontWrapperRender, StringCoversItsBoxInItsColour) {
  const ColourCase cases[] = {
      {0xFF0000FFu, 255, 0, 0}, {0xFF00FF00u, 0, 255, 0}, {0xFFFF0000u, 0, 0, 255}, {0xFF40C0FFu, 255, 192, 64}};
  // The line metrics bound the bottom. y is the top of the line, so "Hello", which has no
  // descenders, ends by y plus the rounded-up ascent, with one pixel of slack.
  const LineMetrics line = mFont->Face().Metrics(20.0f);
  for (const ColourCase& c : cases) {
    // Clearing for each colour keeps the previous string out of the box.
    ClearBlack();
    mFont->DrawString(context(), L"Hello", 20.0f, 40.0f, 30.0f, c.packed, DrawRestoreState);
    const gpu::Image image = Read();
    const testing::PixelBox lit = Lit(image);
    ASSERT_GT(lit.count, 40u);
    EXPECT_GE(lit.left, 40u);
    EXPECT_LE(lit.left, 44u);
    EXPECT_GE(lit.top, 30u);
    EXPECT_LE(lit.bottom, 30u + static_cast<unsigned>(std::ceil(line.ascent)) + 1);
    EXPECT_LT(lit.right, 40u + 60u);
    // The stems are fully covered: some pixels carry exactly the colour.
    unsigned exact = 0;
    for (unsigned y = lit.top; y < lit.bottom; ++y)
      for (unsigned x = lit.left; x < lit.right; ++x) {
        const std::uint8_t* p = image.Pixel(x, y);
        // A tolerance of 2 per channel allows for rounding on fully covered pixels.
        exact += std::abs(p[0] - c.r) <= 2 && std::abs(p[1] - c.g) <= 2 && std::abs(p[2] - c.b) <= 2;
      }
    EXPECT_GT(exact, 10u) << std::hex << c.packed;
  }
}

TEST_F(FontWrapperRender, AliasedTextHasNoPartialCoverage) {
  // After one draw, counts pixels by their red channel: values strictly between 0 and 255 are
  // partial coverage, and 255 is full.
  const auto levels = [this](unsigned flags) {
    ClearBlack();
    mFont->DrawString(context(), L"Sondeo 42", 12.5f, 10.0f, 10.0f, 0xFFFFFFFFu, flags);
    const gpu::Image image = Read();
    unsigned partial = 0, full = 0;
    for (unsigned y = 0; y < image.height; ++y)
      for (unsigned x = 0; x < image.width; ++x) {
        const std::uint8_t v = image.Pixel(x, y)[0];
        partial += v > 0 && v < 255;
        full += v == 255;
      }
    return std::make_pair(partial, full);
  };
  // Aliased text must be all or nothing, while the smooth draw of the same string must show more
  // than 10 partial pixels.
  const auto [aliasedPartial, aliasedFull] = levels(DrawRestoreState | DrawAliased);
  EXPECT_EQ(aliasedPartial, 0u);
  EXPECT_GT(aliasedFull, 30u);
  const auto [smoothPartial, smoothFull] = levels(DrawRestoreState);
  EXPECT_GT(smoothPartial, 10u);
  EXPECT_GT(smoothFull + smoothPartial, 30u);
}

TEST_F(FontWrapperRender, RestoreFlagLeavesTheBoundStateInPlace) {
  gpu::ShaderSources sources;
  // Every piece of state gets a value that can be told apart from the font's. These are a separate
  // program, a blend using BlendFactor as source, stencil reference 3, a 12-byte stride for three
  // floats, 16-bit indices at offset 2, line lists and an empty slot 0. The buffers hold 36 bytes,
  // three 12-byte vertices, and 12 bytes of indices.
  sources.vertex = "#version 330 core\nin vec3 inPos;\nvoid main() { gl_Position = vec4(inPos, 1.0); }\n";
  sources.fragment = "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";
  sources.inputs = {{"inPos", "POSITION", 0}};
  std::unique_ptr<gpu::ShaderProgram> program;
  ASSERT_TRUE(gpu::Succeeded(GetDevice().CreateShaderProgram(sources, program, nullptr)));
  gpu::BlendDesc blendDesc;
  blendDesc.renderTarget[0].blendEnable = true;
  blendDesc.renderTarget[0].srcBlend = gpu::Blend::BlendFactor;
  std::unique_ptr<gpu::BlendState> blend;
  ASSERT_TRUE(gpu::Succeeded(GetDevice().CreateBlendState(blendDesc, blend)));
  std::unique_ptr<gpu::RasterizerState> rasterizer;
  ASSERT_TRUE(gpu::Succeeded(GetDevice().CreateRasterizerState(gpu::RasterizerDesc{}, rasterizer)));
  std::unique_ptr<gpu::DepthStencilState> depth;
  ASSERT_TRUE(gpu::Succeeded(GetDevice().CreateDepthStencilState(gpu::DepthStencilDesc{}, depth)));
  const gpu::InputElementDesc element{"POSITION", 0, gpu::Format::R32G32B32_Float, 0, 0};
  std::unique_ptr<gpu::InputLayout> layout;
  ASSERT_TRUE(gpu::Succeeded(GetDevice().CreateInputLayout(&element, 1, program->Signature(), layout)));
  std::unique_ptr<gpu::Buffer> buffer;
  ASSERT_TRUE(gpu::Succeeded(GetDevice().CreateBuffer({36, gpu::Usage::Default, gpu::BindVertexBuffer}, nullptr, buffer)));
  std::unique_ptr<gpu::Buffer> indices;
  ASSERT_TRUE(gpu::Succeeded(GetDevice().CreateBuffer({12, gpu::Usage::Default, gpu::BindIndexBuffer}, nullptr, indices)));

  const float factor[4] = {0.25f, 0.5f, 0.75f, 1.0f};
  // Binds the whole set, and is called again before the second draw so that both draws start from
  // the same state.
  const auto bind = [&] {
    context().SetProgram(program.get());
    context().OMSetBlendState(blend.get(), factor, 0x0Fu);
    context().RSSetState(rasterizer.get());
    context().OMSetDepthStencilState(depth.get(), 3);
    context().IASetInputLayout(layout.get());
    context().IASetVertexBuffer(0, buffer.get(), 12, 0);
    context().IASetIndexBuffer(indices.get(), gpu::Format::R16_UInt, 2);
    context().IASetPrimitiveTopology(gpu::Topology::LineList);
    context().SetShaderResource(0, nullptr);
  };
  bind();
  mFont->DrawString(context(), L"Label", 12.5f, 10.0f, 10.0f, 0xFFFFFFFFu, DrawRestoreState);
  // The draw must light some pixels, or the restore checks would also hold for a wrapper that drew
  // nothing.
  EXPECT_GT(Lit(Read()).count, 0u);
  std::array<float, 4> gotFactor{};
  // offset is reused for both the vertex buffer query and the index buffer query.
  unsigned gotMask = 0, stride = 0, offset = 0;
  EXPECT_EQ(context().GetProgram(), program.get());
  EXPECT_EQ(context().OMGetBlendState(&gotFactor, &gotMask), blend.get());
  EXPECT_EQ(gotFactor, (std::array<float, 4>{0.25f, 0.5f, 0.75f, 1.0f}));
  EXPECT_EQ(gotMask, 0x0Fu);
  EXPECT_EQ(context().RSGetState(), rasterizer.get());
  EXPECT_EQ(context().OMGetDepthStencilState(), depth.get());
  EXPECT_EQ(context().OMGetStencilRef(), 3u);
  EXPECT_EQ(context().IAGetInputLayout(), layout.get());
  EXPECT_EQ(context().IAGetVertexBuffer(&stride, &offset), buffer.get());
  EXPECT_EQ(stride, 12u);
  gpu::Format indexFormat = gpu::Format::Unknown;
  EXPECT_EQ(context().IAGetIndexBuffer(&indexFormat, &offset), indices.get());
  EXPECT_EQ(indexFormat, gpu::Format::R16_UInt);
  EXPECT_EQ(offset, 2u);
  EXPECT_EQ(context().IAGetPrimitiveTopology(), gpu::Topology::LineList);
  EXPECT_EQ(context().GetShaderResource(0), nullptr);

  // Without the flag the text's own state stays bound.
  bind();
  mFont->DrawString(context(), L"Label", 12.5f, 10.0f, 10.0f, 0xFFFFFFFFu, 0);
  EXPECT_NE(context().GetProgram(), program.get());
  EXPECT_NE(context().OMGetBlendState(nullptr, nullptr), blend.get());
  EXPECT_NE(context().GetShaderResource(0), nullptr);
  EXPECT_NE(context().IAGetIndexBuffer(nullptr, nullptr), indices.get());
  // Destroying the font unbinds what it left bound.
  mFont.reset();
  // After reset the context reports null for program, index buffer and slot 0, neither the font's
  // objects nor the ones bound earlier.
  EXPECT_EQ(context().GetProgram(), nullptr);
  EXPECT_EQ(context().IAGetIndexBuffer(nullptr, nullptr), nullptr);
  EXPECT_EQ(context().GetShaderResource(0), nullptr);
}

TEST_F(FontWrapperRender, RestoreNeverBringsBackAReplacedAtlas) {
  mFont->DrawString(context(), L"a", 12.5f, 10.0f, 10.0f, 0xFFFFFFFFu, 0);  // leaves its atlas bound
  const gpu::ShaderResourceView* left = context().GetShaderResource(0);
  ASSERT_NE(left, nullptr);
  // A glyph that is not cached yet makes a new atlas texture.
  mFont->DrawString(context(), L"\u0416", 12.5f, 10.0f, 30.0f, 0xFFFFFFFFu, DrawRestoreState);
  // After the new atlas is made, the restore leaves slot 0 empty instead of rebinding the view
  // that was bound before this draw.
  EXPECT_EQ(context().GetShaderResource(0), nullptr);
  mFont->DrawString(context(), L"b", 12.5f, 10.0f, 50.0f, 0xFFFFFFFFu, 0);
  // A later draw without the flag binds the current atlas.
  EXPECT_NE(context().GetShaderResource(0), nullptr);
}

TEST_F(FontWrapperRender, LongNameWrapsInsideItsHundredPixelBox) {
  const auto layouts = mFont->GetLayoutFactory();
  // Asks for family Arial, weight 400 and normal style at 12.5; the layout below is 100 wide and
  // 100 high.
  const auto format = layouts->CreateTextFormat(L"Arial", 400, FontStyle::Normal, 5, 12.5f, L"");
  ASSERT_NE(format, nullptr);
  const auto layout =
      layouts->CreateTextLayout(L"Sondeo de reconocimiento Cerro Rico norte 1234", *format, 100.0f, 100.0f);
  ASSERT_NE(layout, nullptr);
  // The name cannot fit on one 100-pixel line at this size, so it must take three or more lines.
  ASSERT_GE(layout->LineCount(), 3u);
  // Aliased and smooth draws must wrap the same way.
  for (const unsigned flags : {DrawRestoreState | DrawAliased, unsigned{DrawRestoreState}}) {
    ClearBlack();
    mFont->DrawTextLayout(context(), *layout, 20.0f, 10.0f, 0xFF00FFFFu, flags);
    const testing::PixelBox lit = Lit(Read());
    ASSERT_GT(lit.count, 100u);
    EXPECT_GE(lit.left, 20u);
    EXPECT_LE(lit.right, 120u);  // no pixel at x >= 20 + 100
    EXPECT_GE(lit.top, 10u);
    // A bottom beyond 10 plus two line heights shows that the third line was drawn, and the bottom
    // stays inside the 100-pixel height.
    EXPECT_GT(lit.bottom, 10u + 2u * static_cast<unsigned>(format->Face().Metrics(12.5f).lineHeight));
    EXPECT_LE(lit.bottom, 110u);
  }
  // The same text as one string runs past the box.
  ClearBlack();
  // DrawString puts the layout's unwrapped text on one line, which runs past x = 120.
  mFont->DrawString(context(), layout->Text(), 12.5f, 20.0f, 10.0f, 0xFF00FFFFu, DrawRestoreState);
  EXPECT_GT(Lit(Read()).right, 120u);
}

TEST_F(FontWrapperRender, FactoryOfAnotherVersionIsRefused) {
  EXPECT_EQ(FontFactory::Create(0x1100), nullptr);
  EXPECT_NE(FontFactory::Create(0x110F), nullptr);
}

TEST_F(FontWrapperRender, UnknownFamilyFallsBackAndDraws) {
  // A family the system lacks still yields a wrapper whose face reports some family name and
  // draws.
  const auto fallback = mFactory->CreateFontWrapper(GetDevice(), L"No Such Family 7f3a");
  ASSERT_NE(fallback, nullptr);
  EXPECT_FALSE(fallback->Face().FamilyName().empty());
  fallback->DrawString(context(), L"Pit 3", 16.0f, 5.0f, 5.0f, 0xFFFFFFFFu, DrawRestoreState);
  EXPECT_GT(Lit(Read()).count, 20u);
}

TEST_F(FontWrapperRender, Latin1ByteDrawsItsAccentedGlyph) {
  // Draws a plain o, then the single Latin-1 byte 0xF3 widened, at the same place. The accented
  // glyph must cover more pixels with the same bottom, so its base sits where the o does.
  mFont->DrawString(context(), WidenLatin1("o"), 24.0f, 20.0f, 20.0f, 0xFFFFFFFFu, DrawRestoreState);
  const testing::PixelBox plain = Lit(Read());
  ClearBlack();
  mFont->DrawString(context(), WidenLatin1("\xF3"), 24.0f, 20.0f, 20.0f, 0xFFFFFFFFu, DrawRestoreState);
  const testing::PixelBox accented = Lit(Read());
  ASSERT_GT(plain.count, 0u);
  ASSERT_GT(accented.count, plain.count);
  EXPECT_LT(accented.top + 3, plain.top);  // the acute accent stands above the o
  EXPECT_EQ(accented.bottom, plain.bottom);
}

TEST_F(FontWrapperRender, AlignmentFlagsPlaceTheBoxAroundThePoint) {
  const float x = 128.0f, y = 64.0f;
  mFont->DrawString(context(), L"Centre", 16.0f, x, y, 0xFFFFFFFFu, DrawRestoreState | DrawCenter);
  const testing::PixelBox centred = Lit(Read());
  // DrawCenter centres the lit box on x within 2 pixels.
  EXPECT_NEAR((static_cast<float>(centred.left) + static_cast<float>(centred.right)) / 2.0f, x, 2.0f);
  ClearBlack();
  mFont->DrawString(context(), L"Right", 16.0f, x, y, 0xFFFFFFFFu, DrawRestoreState | DrawRight);
  const testing::PixelBox right = Lit(Read());
  // DrawRight ends the text at x. Because right is one past the last lit column, 129 allows a last
  // column at 128, and 124 allows some trailing space in the glyph.
  EXPECT_LE(right.right, 129u);
  EXPECT_GE(right.right, 124u);
  ClearBlack();
  mFont->DrawString(context(), L"Bottom", 16.0f, x, y, 0xFFFFFFFFu, DrawRestoreState | DrawBottom);
  const testing::PixelBox bottom = Lit(Read());
  // DrawBottom places the text above y while its left edge stays at x.
  EXPECT_LE(bottom.bottom, 65u);
  EXPECT_GE(bottom.left, 128u);
  ClearBlack();
  mFont->DrawString(context(), L"Mid", 16.0f, x, y, 0xFFFFFFFFu, DrawRestoreState | DrawVCenter);
  const testing::PixelBox middle = Lit(Read());
  // DrawVCenter makes the text straddle y.
  EXPECT_LT(middle.top, 64u);
  EXPECT_GT(middle.bottom, 62u);
}

TEST_F(FontWrapperRender, ManyLabelsReuseCachedGlyphsOneDrawEach) {
  unsigned draws = 0;
  // The observer counts every draw call on the context; each label must be exactly one draw.
  context().SetDrawObserver([&draws](const gpu::DrawCall&) { ++draws; });
  const auto frame = [this] {
    // Labels overlap, placed at i mod 200 and i mod 100.
    for (int i = 0; i < 500; ++i)
      mFont->DrawString(context(), L"DH-" + std::to_wstring(i), 12.5f, static_cast<float>(i % 200),
                        static_cast<float>(i % 100), 0xFF80FF80u, DrawRestoreState);
  };
  frame();
  EXPECT_EQ(draws, 500u);
  const std::size_t glyphs = mFont->Atlas().GlyphCount();
  EXPECT_GT(glyphs, 0u);
  frame();
  // The second frame uses only characters the first already drew, "DH-" and digits, so the atlas
  // gains no glyph.
  EXPECT_EQ(mFont->Atlas().GlyphCount(), glyphs);
  EXPECT_GT(Lit(Read()).count, 1000u);
  // Removing the observer keeps it from outliving draws, which the lambda captures by reference.
  context().SetDrawObserver(nullptr);
}

TEST_F(FontWrapperRender, NothingDrawnForEmptyTextOrBadSize) {
  // Zero, negative and NaN sizes, empty text and a NaN x must each draw nothing without failing.
  for (const float size : {0.0f, -4.0f, std::nanf("")}) {
    mFont->DrawString(context(), L"abc", size, 10.0f, 10.0f, 0xFFFFFFFFu, DrawRestoreState);
  }
  mFont->DrawString(context(), L"", 12.5f, 10.0f, 10.0f, 0xFFFFFFFFu, DrawRestoreState);
  mFont->DrawString(context(), L"abc", 12.5f, std::nanf(""), 10.0f, 0xFFFFFFFFu, DrawRestoreState);
  EXPECT_EQ(Lit(Read()).count, 0u);
}

TEST_F(FontWrapperRender, HugeSizeDrawsWhatFitsAndLeavesTheCacheWorking) {
  // The 5000-pixel W is far larger than the target, and the 600-pixel i starts 300 pixels above
  // it.
  mFont->DrawString(context(), L"W", 5000.0f, 0.0f, 0.0f, 0xFFFFFFFFu, DrawRestoreState);
  mFont->DrawString(context(), L"i", 600.0f, 0.0f, -300.0f, 0xFFFFFFFFu, DrawRestoreState);
  EXPECT_GT(Lit(Read()).count, 1000u);  // the 600-pixel i
  ClearBlack();
  mFont->DrawString(context(), L"abc", 12.5f, 10.0f, 10.0f, 0xFFFFFFFFu, DrawRestoreState);
  // Normal text after the huge glyphs must still come out small and in place, with its right edge
  // under 40.
  const testing::PixelBox lit = Lit(Read());
  EXPECT_GT(lit.count, 20u);
  EXPECT_LT(lit.right, 40u);
}

TEST_F(FontWrapperRender, LayoutOfAnotherFactoryDrawsItsOwnFace) {
  // Both factories' first faces must not share cached glyphs.
  mFont->DrawString(context(), L"gab", 24.0f, 10.0f, 10.0f, 0xFFFFFFFFu, DrawRestoreState);
  const auto otherFactory = FontFactory::Create();
  ASSERT_NE(otherFactory, nullptr);
  const auto serif = otherFactory->CreateFontWrapper(GetDevice(), L"Times New Roman");
  ASSERT_NE(serif, nullptr);
  const auto format = serif->GetLayoutFactory()->CreateTextFormat(L"Times New Roman", 400, FontStyle::Normal, 5,
                                                                  24.0f, L"");
  ASSERT_NE(format, nullptr);
  const auto layout = serif->GetLayoutFactory()->CreateTextLayout(L"gab", *format, 200.0f, 100.0f);
  ASSERT_NE(layout, nullptr);
  ClearBlack();
  // The serif wrapper drawing its own layout gives the reference image.
  serif->DrawTextLayout(context(), *layout, 10.0f, 10.0f, 0xFFFFFFFFu, DrawRestoreState);
  const gpu::Image own = Read();
  ClearBlack();
  mFont->DrawTextLayout(context(), *layout, 10.0f, 10.0f, 0xFFFFFFFFu, DrawRestoreState);
  const gpu::Image borrowed = Read();
  ASSERT_GT(Lit(own).count, 50u);
  // mFont drawing the serif layout must give identical pixels, so it drew with the layout's face
  // and not its cached glyphs for the same characters.
  EXPECT_EQ(own.rgba, borrowed.rgba);
}

}  // namespace
}  // namespace text
