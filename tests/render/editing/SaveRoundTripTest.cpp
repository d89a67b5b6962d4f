// Drawn elements saved with the writer and read back with the project-file reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "EditingRenderFixture.h"
#include "scene/ProjectFileWriter.h"

namespace editing_test {
namespace {

namespace fs = std::filesystem;

// A save host with no interface: its progress window ignores positions and each message is kept,
// so a test can require that a save raised none.
class SilentHost : public SaveHost {
 public:
  class Window : public ProgressWindow {
   public:
    void SetPosition(int /*position*/) override {}
  };
  std::unique_ptr<ProgressWindow> CreateProgressWindow(const std::wstring& /*caption*/) override {
    return std::make_unique<Window>();
  }
  void ShowMessage(const std::wstring& text) override { messages.push_back(text); }
  std::vector<std::wstring> messages;
};

class SaveRoundTripTest : public EditingRenderFixture {
 protected:
  // Each test writes into its own temporary folder, named by a random number, and TearDown removes
  // it before the base fixture tears down.
  void SetUp() override {
    EditingRenderFixture::SetUp();
    std::random_device seed;
    mFolder = fs::temp_directory_path() / ("round-trip-" + std::to_string(seed()));
    fs::create_directories(mFolder);
  }
  void TearDown() override {
    fs::remove_all(mFolder);
    EditingRenderFixture::TearDown();
  }
  fs::path mFolder;
};

// Lists positions in vertex order so that whole arrays compare at once.
template <class Vertex>
std::vector<math::float3> Positions(const std::vector<Vertex>& vertices) {
  std::vector<math::float3> positions;
  for (const Vertex& v : vertices) positions.push_back(v.position);
  return positions;
}

template <class Vertex>
std::vector<math::float4> Colours(const std::vector<Vertex>& vertices) {
  std::vector<math::float4> colours;
  for (const Vertex& v : vertices) colours.push_back(v.colour);
  return colours;
}

// Five drawn elements make three objects: two lines in one item (four vertices), one surface
// segment (two) and two triangles in one item (six). Coordinates such as 1000.125 and -2.25 are
// exact in float, so positions can be compared with equality after the trip.
TEST_F(SaveRoundTripTest, DrawnElementsComeBackWithTheirNamesColoursAndPositions) {
  ASSERT_FALSE(HasFatalFailure());
  model0.AddDrawnLine({1.5f, -2.25f, 1000.125f}, {0, 0, 0}, sceneMax, sceneMin, GetDevice(), namedItemCount);
  model0.AddDrawnLine({-7, 8, -9}, {0.5f, 0.25f, -0.125f}, sceneMax, sceneMin, GetDevice(), namedItemCount);
  model0.AddDrawnSurfaceSegment({3, 2, 1}, {-3, -2, -1}, sceneMax, sceneMin, GetDevice(), namedItemCount);
  model0.AddDrawnTriangle({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, sceneMax, sceneMin, GetDevice(), namedItemCount);
  model0.AddDrawnTriangle({5, 5, 5}, {6, 5, 5}, {5, 6, 5.75f}, sceneMax, sceneMin, GetDevice(), namedItemCount);
  // Recoloured elements: the segment returns in its item's colour, the triangle
  // in its colour quantised to bytes.
  PickRecord segment{0, 0, 0, 2, KindLines, PickSegment};
  model0.objects[0]->SetElementColour(segment, {0, 0, 1, 1});
  // Element 3 of the triangles object is the second triangle's first vertex.
  PickRecord triangle{0, 2, 0, 3, KindTriangles, PickTriangle};
  model0.objects[2]->SetElementColour(triangle, {0.5f, 0.25f, 1, 1});

  SilentHost host;
  const fs::path path = mFolder / "drawn.LIN";
  // The save must succeed without raising any message.
  ASSERT_TRUE(projectfile::SaveModel(model0, path.string(), host));
  EXPECT_TRUE(host.messages.empty());

  Model loaded;
  // The loaded model gets its own empty scene box, apart from the fixture's.
  math::float3 loadedMax{-FLT_MAX, -FLT_MAX, -FLT_MAX}, loadedMin{FLT_MAX, FLT_MAX, FLT_MAX};
  loaded.LoadProjectFile(path.string(), loadedMax, loadedMin, GetDevice(), nullptr);
  ASSERT_EQ(loaded.objectCount, 3u);
  for (std::size_t o = 0; o < 3; ++o) {
    const ZuGeometryObject& drawn = *model0.objects[o];
    const ZuGeometryObject& read = *loaded.objects[o];
    SCOPED_TRACE(drawn.mKind);
    ASSERT_EQ(read.mKind, drawn.mKind);
    ASSERT_EQ(read.mItemCount, 1u);
    EXPECT_EQ(read.mItems[0]->name, drawn.mItems[0]->name);
    EXPECT_EQ(read.mItems[0]->colour1, drawn.mItems[0]->colour1);
    EXPECT_EQ(read.mItems[0]->colour2, drawn.mItems[0]->colour2);
    EXPECT_EQ(read.mItems[0]->colourMode, drawn.mItems[0]->colourMode);
    EXPECT_EQ(read.mItems[0]->elementStarts, drawn.mItems[0]->elementStarts);
    EXPECT_EQ(read.mIndices, drawn.mIndices);
    EXPECT_NE(FirstChunkBytes(read), 0u) << "the reader built the buffers";
  }
  EXPECT_EQ(Positions(loaded.objects[0]->VerticesPC()), Positions(model0.objects[0]->VerticesPC()));
  EXPECT_EQ(Positions(loaded.objects[1]->VerticesPC()), Positions(model0.objects[1]->VerticesPC()));
  EXPECT_EQ(Positions(loaded.objects[2]->VerticesPNCT()), Positions(model0.objects[2]->VerticesPNCT()));

  const math::float4 yellow{1, 1, 0, 1}, green{0, 1, 0, 1}, red{1, 0, 0, 1};
  // All four line vertices come back yellow, the recoloured second segment's too.
  EXPECT_EQ(Colours(loaded.objects[0]->VerticesPC()), std::vector<math::float4>(4, yellow));
  EXPECT_EQ(Colours(loaded.objects[1]->VerticesPC()), std::vector<math::float4>(2, green));
  // For the second triangle, 0.5 × 255 = 127.5 comes back as 127 and 0.25 × 255 = 63.75 as 63, so
  // the fractions are dropped; the first triangle stays red.
  const math::float4 quantised{127.0f / 255.0f, 63.0f / 255.0f, 1, 1};
  EXPECT_EQ(Colours(loaded.objects[2]->VerticesPNCT()),
            (std::vector<math::float4>{red, red, red, quantised, quantised, quantised}));
  // The model box built by the reader equals the drawn model's.
  EXPECT_EQ(loaded.boundsMax, model0.boundsMax);
  EXPECT_EQ(loaded.boundsMin, model0.boundsMin);
}

}  // namespace
}  // namespace editing_test
