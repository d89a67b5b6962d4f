// Labels queued with their shaped text kept across frames draw exactly the
// pixels of drawing each label on its own, shaping it anew.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/FontWrapper.h"
#include "tests/render/text/TextTarget.h"

namespace text {
namespace {

// One label as both drawing paths take it; the same values feed the direct and the queued draw, so
// the two frames can be compared byte for byte.
struct Label {
  std::wstring text;
  float x, y;
  std::uint32_t colour;
};

// Overlapping names in several colours, one half-transparent, so that the
// order of drawing shows in the blended pixels.
std::vector<Label> OverlappingLabels() {
  // 24 short labels plus one long name, 25 in all, each with a different text.
  std::vector<Label> labels;
  const std::uint32_t colours[] = {0xFFFFFFFFu, 0xFF0000FFu, 0x8000FF00u, 0xFFFF8000u};
  for (int i = 0; i < 24; ++i) {
    // Label i = 5, for example, reads "DH-135" at x = 185 % 220 + 0.4 = 185.4 and y = 115 % 110 +
    // 0.6 = 5.6, in colours[1]; the .4 and .6 keep every label off whole pixels.
    labels.push_back({L"DH-" + std::to_wstring(100 + i * 7), static_cast<float>((i * 37) % 220) + 0.4f,
                      static_cast<float>((i * 23) % 110) + 0.6f, colours[i % 4]});
  }
  // Wider than the 100-wide layout box, so the layout cases wrap this name over several lines.
  labels.push_back({L"Sondeo de reconocimiento Cerro Rico norte", 5.0f, 60.0f, 0xFFFFFF00u});
  return labels;
}

class LabelQueueRender : public testing::FontTargetTest {
 protected:
  void SetUp() override {
    FontTargetTest::SetUp();
    // A fatal failure in the base set-up leaves mFont unset, so nothing here may run.
    if (HasFatalFailure()) return;
    // The one format of every layout case; its 12.5 matches the default size of the string cases.
    mFormat = mFont->GetLayoutFactory()->CreateTextFormat(L"Arial", 400, FontStyle::Normal, 5, 12.5f, L"");
    ASSERT_NE(mFormat, nullptr);
    // Counts every draw call the context issues; each test sets mDraws to zero before the frame it
    // measures.
    context().SetDrawObserver([this](const gpu::DrawCall&) { ++mDraws; });
  }
  void TearDown() override {
    // The observer captures this, so it is removed before the fixture goes away.
    context().SetDrawObserver(nullptr);
    FontTargetTest::TearDown();
  }

  // Each label drawn on its own, shaped anew, as strings or as 100 x 100 layouts.
  gpu::Image Uncached(const std::vector<Label>& labels, bool layouts, unsigned flags, float size = 12.5f) {
    // Every image starts from the same black target, so only the drawing differs.
    ClearBlack();
    for (const Label& label : labels) {
      if (layouts) {
        // A new layout per label, destroyed after its draw, so nothing shaped is reused.
        const auto layout = mFont->GetLayoutFactory()->CreateTextLayout(label.text, *mFormat, 100.0f, 100.0f);
        mFont->DrawTextLayout(context(), *layout, label.x, label.y, label.colour, flags);
      } else {
        mFont->DrawString(context(), label.text, size, label.x, label.y, label.colour, flags);
      }
    }
    return Read();
  }

  // One frame of queued labels, flushed once, then the frame's end.
  gpu::Image Queued(const std::vector<Label>& labels, bool layouts, unsigned flags, float size = 12.5f) {
    ClearBlack();
    for (const Label& label : labels) {
      if (layouts) {
        // The pointer belongs to the font's cache; the same format, text and box give back the
        // kept layout in later frames.
        const TextLayout* layout = mFont->CachedTextLayout(*mFormat, label.text, 100.0f, 100.0f);
        mFont->QueueTextLayout(context(), *layout, label.x, label.y, label.colour, flags);
      } else {
        mFont->QueueString(context(), label.text, size, label.x, label.y, label.colour, flags);
      }
    }
    // Nothing queued is drawn before FlushQueued; EndFrame then drops the shaped texts this frame
    // did not use, as AFrameKeepsOnlyTheTextsItDrew checks.
    mFont->FlushQueued(context());
    mFont->EndFrame();
    return Read();
  }

  // An ASSERT here returns only from this helper, and the calling test goes on.
  static void ExpectSamePixels(const gpu::Image& expected, const gpu::Image& actual) {
    ASSERT_EQ(expected.width, actual.width);
    ASSERT_EQ(expected.height, actual.height);
    EXPECT_TRUE(expected.rgba == actual.rgba) << "the frames differ";
    // More than 500 lit pixels, so two frames cannot agree only by both being black.
    EXPECT_GT(Lit(actual).count, 500u);
  }

  std::unique_ptr<TextFormat> mFormat;
  unsigned mDraws = 0;
};

TEST_F(LabelQueueRender, QueuedFramesMatchLabelsDrawnOneByOne) {
  struct Case {
    const char* what;
    bool layouts;
    unsigned flags;
  };
  const Case cases[] = {
      {"strings", false, DrawRestoreState},
      {"aligned strings", false, DrawRestoreState | DrawCenter | DrawBottom},
      {"strings without restore", false, 0},
      {"aliased layouts", true, DrawRestoreState | DrawAliased},
      {"layouts", true, DrawRestoreState},
  };
  const std::vector<Label> labels = OverlappingLabels();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The reference image, drawn label by label with nothing cached.
    const gpu::Image expected = Uncached(labels, c.layouts, c.flags);
    mDraws = 0;
    const gpu::Image first = Queued(labels, c.layouts, c.flags);
    // All 25 labels share flags and fit the atlas, so the flush is a single draw.
    EXPECT_EQ(mDraws, 1u) << "one draw for all labels of a flush";
    // The second frame repeats every label, so the count of shapings must stay where the first
    // frame left it.
    const std::uint64_t shaped = mFont->Shapes().ShapedCount();
    const gpu::Image second = Queued(labels, c.layouts, c.flags);
    EXPECT_EQ(mFont->Shapes().ShapedCount(), shaped) << "the second frame shapes nothing";
    ExpectSamePixels(expected, first);
    ExpectSamePixels(expected, second);
  }
}

TEST_F(LabelQueueRender, ChangedTextColourOrSizeIsDrawnAsChanged) {
  for (const bool layouts : {false, true}) {
    SCOPED_TRACE(layouts ? "layouts" : "strings");
    std::vector<Label> labels = OverlappingLabels();
    // This frame fills the cache with the unchanged labels.
    Queued(labels, layouts, DrawRestoreState);
    // Text, colour and position each change on one label; drawing any of them from the old cache
    // entry would change the pixels.
    labels[0].text = L"Renamed 9";
    labels[1].colour = 0xFF00FFFFu;
    labels[2].x += 3.0f;
    ExpectSamePixels(Uncached(labels, layouts, DrawRestoreState), Queued(labels, layouts, DrawRestoreState));
  }
  const std::vector<Label> labels = OverlappingLabels();
  // The same texts are cached at 12.5 and then drawn at 16, so the size has to be part of what is
  // cached.
  Queued(labels, false, DrawRestoreState, 12.5f);
  ExpectSamePixels(Uncached(labels, false, DrawRestoreState, 16.0f), Queued(labels, false, DrawRestoreState, 16.0f));
}

TEST_F(LabelQueueRender, LayoutBoxChangeIsShapedAgain) {
  const std::wstring name = L"Sondeo de reconocimiento Cerro Rico norte";
  // Same format and text, only the box width differs: the 250 box holds the name on one line,
  // while the 100 box breaks it into at least three.
  const TextLayout* wide = mFont->CachedTextLayout(*mFormat, name, 250.0f, 100.0f);
  const TextLayout* narrow = mFont->CachedTextLayout(*mFormat, name, 100.0f, 100.0f);
  ASSERT_NE(wide, nullptr);
  ASSERT_NE(narrow, nullptr);
  EXPECT_EQ(wide->LineCount(), 1u);
  EXPECT_GE(narrow->LineCount(), 3u);
  EXPECT_EQ(mFont->CachedTextLayout(*mFormat, name, -1.0f, 100.0f), nullptr);  // as the factory makes none
}

TEST_F(LabelQueueRender, FullAtlasSplitsTheQueueAndKeepsThePixels) {
  // Letters this large overflow the atlas within one frame.
  std::vector<Label> labels;
  // labels.size() is read before each push, so 'A' sits at x = -60, 'g' at -20 and so on up to 'R'
  // at 140, all at y = -60, partly off the target; the colours alternate by index.
  for (const wchar_t c : std::wstring(L"AgWQmR")) {
    labels.push_back({std::wstring(1, c), static_cast<float>(labels.size() * 40) - 60.0f, -60.0f,
                      labels.size() % 2 ? 0xFFFFFFFFu : 0x80FF8040u});
  }
  const float size = 400.0f;
  const gpu::Image expected = Uncached(labels, false, DrawRestoreState, size);
  mDraws = 0;
  const gpu::Image queued = Queued(labels, false, DrawRestoreState, size);
  // More than one draw means the queue was flushed part way, when the atlas filled.
  EXPECT_GT(mDraws, 1u) << "the atlas cannot hold all glyphs at once";
  ExpectSamePixels(expected, queued);
}

TEST_F(LabelQueueRender, AFrameKeepsOnlyTheTextsItDrew) {
  std::vector<Label> labels = OverlappingLabels();
  Queued(labels, false, DrawRestoreState);
  // One shape for each of the 25 distinct texts.
  EXPECT_EQ(mFont->Shapes().Size(), labels.size());
  labels.resize(3);
  // Only the three texts drawn in this frame are kept.
  Queued(labels, false, DrawRestoreState);
  EXPECT_EQ(mFont->Shapes().Size(), 3u);
  // An empty frame leaves the cache empty.
  Queued({}, false, DrawRestoreState);
  EXPECT_EQ(mFont->Shapes().Size(), 0u);
}

TEST_F(LabelQueueRender, RunsWithOtherFlagsAreDrawnInTheirTurn) {
  // Alternating aliased and smooth names: each change of flags is a draw of its own, in order.
  const std::vector<Label> labels = OverlappingLabels();
  ClearBlack();
  // The reference: each label drawn at once, aliased at even indices and smooth at odd ones.
  for (std::size_t i = 0; i < labels.size(); ++i)
    mFont->DrawString(context(), labels[i].text, 12.5f, labels[i].x, labels[i].y, labels[i].colour,
                      DrawRestoreState | (i % 2 == 0 ? DrawAliased : 0u));
  const gpu::Image expected = Read();
  ClearBlack();
  mDraws = 0;
  for (std::size_t i = 0; i < labels.size(); ++i)
    mFont->QueueString(context(), labels[i].text, 12.5f, labels[i].x, labels[i].y, labels[i].colour,
                       DrawRestoreState | (i % 2 == 0 ? DrawAliased : 0u));
  mFont->FlushQueued(context());
  // The flags change between every two neighbours, so each of the 25 labels is a draw of its own.
  EXPECT_EQ(mDraws, labels.size());
  ExpectSamePixels(expected, Read());
}

}  // namespace
}  // namespace text
