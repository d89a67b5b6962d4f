// The legacy renderer on a headless device: a project file read, drawn and read back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <utility>
#include <vector>

#include "legacy/DeviceObjects.h"
#include "legacy/ProjectReader.h"
#include "legacy/Renderer.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"

namespace pentaro {
namespace {

constexpr unsigned Size = 64;

class RenderFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gpu::DeviceCreation created = gpu::CreateHeadlessDevice();
    ASSERT_EQ(created.status, gpu::CreateStatus::Created) << created.detail;
    state.windowWidth = Size;
    state.windowHeight = Size;
    ASSERT_EQ(InitRenderer(state, std::move(created.device), {}), 0);
    state.backgroundColour = {0.0f, 0.0f, 0.5f};
  }
  void TearDown() override {
    CleanupDevice(state);
    std::filesystem::remove(mFile);
  }

  // A large triangle in the horizontal plane of the file, seen from above.
  void OpenTriangle() {
    std::ofstream(mFile, std::ios::binary) << "\"Torvek\",\"T3\",2,4,1,12\r\n0,0,0\r\n\"tri\"\r\n"
                                              "-10,-10,0,10,-10,0,0,10,0,0,255,\"D1\"\r\n";
    state.commandLine = mFile.wstring();
    ASSERT_EQ(OpenProjectFile(state, &CreateSceneVertexBuffer), 0);
  }

  gpu::Image Frame() {
    RenderFrame(state);
    return state.deviceObjects->device->ImmediateContext().ReadPixels(*state.deviceObjects->renderTargetView);
  }

  ViewerState state;
  std::filesystem::path mFile =
      std::filesystem::temp_directory_path() / ("pentaro-render-" + std::to_string(::getpid()) + ".kvx");
};

TEST_F(RenderFrameTest, EmptySceneClearsToTheBackground) {
  const gpu::Image image = Frame();
  ASSERT_EQ(image.width, Size);
  const std::uint8_t* p = image.Pixel(5, 5);
  EXPECT_EQ(p[0], 0);
  EXPECT_NEAR(p[2], 128, 1);
}

TEST_F(RenderFrameTest, VisibleObjectIsDrawnHiddenIsNotAndTransparentBlends) {
  OpenTriangle();
  const gpu::Image opaque = Frame();
  const std::uint8_t* centre = opaque.Pixel(Size / 2, Size / 2);
  EXPECT_GT(centre[0], 60);
  EXPECT_EQ(centre[2], 0);
  EXPECT_NEAR(opaque.Pixel(0, 0)[2], 128, 1);  // a corner keeps the background
  const int red = centre[0];

  state.objectVisible[0] = false;
  EXPECT_NEAR(Frame().Pixel(Size / 2, Size / 2)[2], 128, 1);

  state.objectVisible[0] = true;
  state.objectTransparent[0] = true;
  const gpu::Image blended = Frame();
  EXPECT_TRUE(state.transparencyUsed);
  // 0.6 x its own colour + 0.4 x the background below it.
  EXPECT_NEAR(blended.Pixel(Size / 2, Size / 2)[0], 0.6 * red, 2);
  EXPECT_NEAR(blended.Pixel(Size / 2, Size / 2)[2], 0.4 * 128, 2);
}

// Back faces culled: the first transparent drawing puts down the triangles that
// wind one way on the screen, the second those that wind the other way.
TEST_F(RenderFrameTest, TransparentTrianglesOfBothWindingsAreBlendedOnce) {
  std::ofstream(mFile, std::ios::binary) << "\"Torvek\",\"T3\",2,4,2,12\r\n0,0,0\r\n\"two\"\r\n"
                                            "-10,-10,0,-1,-10,0,-5,10,0,0,255,\"D1\"\r\n"
                                            "1,-10,0,5,10,0,10,-10,0,0,255,\"D1\"\r\n";
  state.commandLine = mFile.wstring();
  ASSERT_EQ(OpenProjectFile(state, &CreateSceneVertexBuffer), 0);
  // Red of each half's drawn pixels: the left triangle lies left, the right one right.
  const auto halves = [&](const gpu::Image& image) {
    std::array<int, 2> drawn{};
    std::array<int, 2> red{};
    for (unsigned y = 0; y < Size; ++y) {
      for (unsigned x = 0; x < Size; ++x) {
        const std::uint8_t* p = image.Pixel(x, y);
        if (p[0] == 0) continue;
        const int half = x < Size / 2 ? 0 : 1;
        ++drawn[half];
        red[half] = std::max<int>(red[half], p[0]);
      }
    }
    return std::pair{drawn, red};
  };
  const auto [opaqueDrawn, opaqueRed] = halves(Frame());
  ASSERT_GT(opaqueDrawn[0], 20);
  ASSERT_GT(opaqueDrawn[1], 20);

  state.objectTransparent[0] = true;
  const auto [drawn, red] = halves(Frame());
  for (int half = 0; half < 2; ++half) {
    EXPECT_EQ(drawn[half], opaqueDrawn[half]) << "half " << half;
    EXPECT_NEAR(red[half], 0.6 * opaqueRed[half], 2) << "half " << half;
  }
}

// What one draw of a frame used, as the draw observer sees it.
struct DrawRecord {
  unsigned start, count;
  gpu::Topology topology;
  bool blended;
  std::array<float, 4> blendFactor;
  unsigned sampleMask;
  bool frontCounterClockwise;
  gpu::CullMode cull;

  bool operator==(const DrawRecord&) const = default;
};

std::ostream& operator<<(std::ostream& out, const DrawRecord& d) {
  return out << "{start " << d.start << ", count " << d.count << ", topology " << static_cast<int>(d.topology)
             << (d.blended ? ", blended " : ", opaque ") << d.blendFactor[0] << ", mask " << d.sampleMask
             << (d.frontCounterClockwise ? ", ccw" : ", cw") << ", cull " << static_cast<int>(d.cull) << "}";
}

// One object of every kind; each pass of "Render" draws the opaque ones once and
// the transparent ones twice, counter-clockwise fronts first; hidden ones not at all.
TEST_F(RenderFrameTest, EachFrameDrawsTheObjectsInOrderWithTheirPassStates) {
  std::ofstream(mFile, std::ios::binary)
      << "\"Torvek\",\"T3\",2,4,1,12\r\n0,0,0\r\n\"tri\"\r\n-10,-10,0,10,-10,0,0,10,0,0,255,\"D1\"\r\n"
         "\"Torvek\",\"LIN\",3,4,1,6\r\n255,\r\n\"lin\",\r\ns\r\n0,0,0,1,1,1\r\n"
         "\"Torvek\",\"BLKKVX\",3,4,1,4\r\n1,1,1,\r\n\"b\"\r\ns\r\n0,0,0,255,\r\n"
         "\"Torvek\",\"PTS\",3,4,3,3\r\n255,\r\n\"p\",\r\ns\r\n1,1,1\r\n2,2,2\r\n3,3,3\r\n"
         "\"Torvek\",\"SONKVX\",2,4,1,7\r\n\"dh\",\r\ns\r\n0,0,0,0,0,-5,255\r\n";
  state.commandLine = mFile.wstring();
  ASSERT_EQ(OpenProjectFile(state, &CreateSceneVertexBuffer), 0);
  ASSERT_EQ(state.objectFirstVertex, (std::vector<std::int32_t>{0, 3, 5, 41, 44}));

  DeviceObjects& d = *state.deviceObjects;
  std::vector<DrawRecord> draws;
  d.device->ImmediateContext().SetDrawObserver([&](const gpu::DrawCall& call) {
    ASSERT_NE(call.rasterizerState, nullptr);
    const gpu::RasterizerDesc& raster = call.rasterizerState->Desc();
    EXPECT_EQ(call.vertexBuffer, d.vertexBuffer.get());
    EXPECT_TRUE(call.blendState == nullptr || call.blendState == d.blendState.get());
    draws.push_back({call.start, call.count, call.topology, call.blendState != nullptr, call.blendFactor,
                     call.sampleMask, raster.frontCounterClockwise, raster.cullMode});
  });
  const auto frame = [&] {
    draws.clear();
    RenderFrame(state);
    return draws;
  };
  const std::array<float, 4> none{1, 1, 1, 1}, factor{0.4f, 0.4f, 0.4f, 0.4f};
  const auto opaque = [&](unsigned start, unsigned count, gpu::Topology topology) {
    return DrawRecord{start, count, topology, false, none, 0x1, true, gpu::CullMode::None};
  };
  const auto transparent = [&](unsigned start, unsigned count, bool ccw) {
    return DrawRecord{start, count, gpu::Topology::TriangleList, true, factor, 0x1, ccw, gpu::CullMode::Back};
  };
  using gpu::Topology;

  EXPECT_EQ(frame(), (std::vector<DrawRecord>{opaque(0, 3, Topology::TriangleList), opaque(3, 2, Topology::LineList),
                                              opaque(5, 36, Topology::TriangleList),
                                              opaque(41, 3, Topology::PointList), opaque(44, 2, Topology::LineList)}));

  // Triangles and block transparent, lines hidden, the drill hole hidden and transparent.
  state.objectTransparent[0] = state.objectTransparent[2] = state.objectTransparent[4] = true;
  state.objectVisible[1] = state.objectVisible[4] = false;
  EXPECT_EQ(frame(), (std::vector<DrawRecord>{opaque(41, 3, Topology::PointList), transparent(0, 3, true),
                                              transparent(5, 36, true), transparent(0, 3, false),
                                              transparent(5, 36, false)}));

  // Opaque again: the transparent pass still runs and draws nothing.
  state.objectTransparent = std::vector<bool>(5, false);
  state.objectVisible = std::vector<bool>(5, true);
  state.objectVisible[3] = false;
  EXPECT_EQ(frame(), (std::vector<DrawRecord>{opaque(0, 3, Topology::TriangleList), opaque(3, 2, Topology::LineList),
                                              opaque(5, 36, Topology::TriangleList),
                                              opaque(44, 2, Topology::LineList)}));
  EXPECT_TRUE(state.transparencyUsed);
  d.device->ImmediateContext().SetDrawObserver({});
}

// When the vertex buffer of an open cannot be made (for another reason than
// memory, which undoes the open), the objects read stay with the previous buffer
// bound. Their draws reach only as far as that buffer: beyond its end a GL draw
// would read outside the buffer, where Direct3D reads zeros.
TEST_F(RenderFrameTest, ObjectsBeyondTheBoundVertexBufferDrawOnlyWhatItHolds) {
  OpenTriangle();
  const std::uint64_t bufferVertices = state.deviceObjects->vertexBuffer->Desc().byteWidth / sizeof(VertexPNC);
  ASSERT_EQ(bufferVertices, 3u);
  std::ofstream(mFile, std::ios::binary) << "\"Torvek\",\"T3\",2,4,2,12\r\n0,0,0\r\n\"more\"\r\n"
                                            "-9,-9,0,9,-9,0,0,9,0,0,255,\"D1\"\r\n"
                                            "-8,-8,0,8,-8,0,0,8,0,0,255,\"D1\"\r\n";
  state.commandLine = mFile.wstring();
  const VertexBufferMaker failing = [](ViewerState&) { return gpu::E_Fail; };
  ASSERT_EQ(OpenProjectFile(state, failing), gpu::E_Fail);
  ASSERT_EQ(state.objectCount, 2);
  ASSERT_EQ(state.vertexCount, 9);

  std::vector<std::pair<unsigned, unsigned>> draws;
  gpu::Context& context = state.deviceObjects->device->ImmediateContext();
  context.SetDrawObserver([&](const gpu::DrawCall& call) { draws.emplace_back(call.start, call.count); });
  const auto red = Frame().Pixel(Size / 2, Size / 2)[0];
  EXPECT_EQ(draws, (std::vector<std::pair<unsigned, unsigned>>{{0, 3}}));
  EXPECT_GT(red, 60);  // the first triangle as before

  // After New the objects start again at vertex 0: the first three vertices of the
  // new object are drawn from the old buffer, the rest not at all.
  ClearSceneState(state);
  state.commandLine = mFile.wstring();
  ASSERT_EQ(OpenProjectFile(state, failing), gpu::E_Fail);
  draws.clear();
  Frame();
  EXPECT_EQ(draws, (std::vector<std::pair<unsigned, unsigned>>{{0, 3}}));
  context.SetDrawObserver({});
}

TEST(RenderFrameInitRenderer, MissingEffectFileShowsBothBoxes) {
  const auto previous = std::filesystem::current_path();
  const auto folder = std::filesystem::temp_directory_path() / ("pentaro-no-fx-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::filesystem::current_path(folder);
  gpu::DeviceCreation created = gpu::CreateHeadlessDevice();
  ASSERT_EQ(created.status, gpu::CreateStatus::Created);
  ViewerState state;
  state.windowWidth = state.windowHeight = 16;
  std::vector<std::wstring> boxes;
  const HResult result = InitRenderer(
      state, std::move(created.device),
      [&](const std::wstring& text, const std::wstring& caption) { boxes.push_back(caption + L": " + text); });
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(folder);
  EXPECT_LT(result, 0);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].rfind(L"Error: Open Pentaro.fx failed with error ", 0), 0u);
  EXPECT_EQ(boxes[1],
            L"Error: The FX file cannot be located.  Please run this executable from the directory "
            L"that contains the FX file.");
  CleanupDevice(state);
}

}  // namespace
}  // namespace pentaro
