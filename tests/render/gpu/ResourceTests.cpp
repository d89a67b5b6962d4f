// Buffers, input layouts, textures from files, multisampled targets and the
// swap chain on the headless device.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include <epoxy/gl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/gpu/HeadlessSurface.h"
#include "platform/gpu/Surface.h"
#include "tests/render/gpu/ColourFixture.h"
#include "tests/support/files/NotRegularFiles.h"

namespace gpu::test {
namespace {

using gpuResources = ColourFixture;

TEST_F(gpuResources, BufferAbove100MegabytesIsCreatedAndDrawnFrom) {
  constexpr std::uint64_t kBytes = 120'000'000;  // as many bytes as the largest vertex chunk
  constexpr std::size_t kCount = kBytes / sizeof(ColourVertex);
  // Every filler vertex has the same position, so any triangle made only of fillers is degenerate.
  // Only the last three vertices, overwritten below, form a triangle that can cover pixels.
  std::vector<ColourVertex> vertices(kCount, ColourVertex{0, 0, 0, 1, 0, 0, 0, 1});
  vertices[kCount - 3] = At(8, 8);
  vertices[kCount - 2] = At(56, 8);
  vertices[kCount - 1] = At(56, 56);
  auto buffer = MakeBuffer(BindVertexBuffer, vertices.data(), kBytes);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->Desc().byteWidth, kBytes);
  // The byte offset skips to the third-to-last vertex, so Draw(3, 0) reads only the triangle
  // placed at the end, more than 100 MB into the buffer. The offset still fits an unsigned,
  // because it is below kBytes, about 120 million.
  GetContext().IASetVertexBuffer(0, buffer.get(), sizeof(ColourVertex),
                                 static_cast<unsigned>((kCount - 3) * sizeof(ColourVertex)));
  GetContext().IASetPrimitiveTopology(Topology::TriangleList);
  GetContext().Draw(3, 0);
  // Taking At's arguments as target pixels, (48, 16) lies inside the triangle with corners (8, 8),
  // (56, 8) and (56, 56): 16 is at least 8, 48 is at most 56, and 48 > 16 puts it on the covered
  // side of the diagonal.
  EXPECT_TRUE(PixelNear(ReadTarget(), 48, 16, kRed));
}

TEST_F(gpuResources, BufferWithoutSizeOrImmutableWithoutDataIsRefused) {
  std::unique_ptr<Buffer> buffer;
  const float data[4] = {};
  // A zero byteWidth is refused even with data, and an Immutable buffer is refused without initial
  // data.
  EXPECT_EQ(GetDevice().CreateBuffer({0, Usage::Immutable, BindVertexBuffer}, data, buffer), E_InvalidArg);
  EXPECT_EQ(GetDevice().CreateBuffer({16, Usage::Immutable, BindVertexBuffer}, nullptr, buffer), E_InvalidArg);
  // Both refused calls leave the output pointer null.
  EXPECT_EQ(buffer, nullptr);
  // A Default buffer may start without data; the shader tests fill such a buffer later through
  // UpdateSubresource.
  EXPECT_EQ(GetDevice().CreateBuffer({16, Usage::Default, BindConstantBuffer}, nullptr, buffer), S_Ok);
  EXPECT_NE(buffer, nullptr);
}

TEST_F(gpuResources, InputLayoutNeedsEverySignatureInput) {
  // Each case lists the elements passed to CreateInputLayout and the result expected when they are
  // matched against the fixture program's signature.
  struct Case {
    const char* name;
    std::vector<InputElementDesc> elements;
    HResult expected;
  };
  // Every signature input needs an element with the same semantic name and index. An extra NORMAL
  // element is accepted, while an extra BLENDWEIGHT one is refused. COLOR index 1 does not cover
  // the COLOR index 0 input.
  const std::vector<Case> cases = {
      {"complete", {kColourLayout[0], kColourLayout[1]}, S_Ok},
      {"extra normal", {kColourLayout[0], {"NORMAL", 0, Format::R32G32B32_Float, 0, 32}, kColourLayout[1]}, S_Ok},
      {"colour missing", {kColourLayout[0]}, E_InvalidArg},
      {"wrong semantic index", {kColourLayout[0], {"COLOR", 1, Format::R32G32B32A32_Float, 0, 16}}, E_InvalidArg},
      {"unknown semantic", {kColourLayout[0], kColourLayout[1], {"BLENDWEIGHT", 0, Format::R32_Float, 0, 32}},
       E_InvalidArg},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<InputLayout> layout;
    EXPECT_EQ(GetDevice().CreateInputLayout(c.elements.data(), static_cast<unsigned>(c.elements.size()),
                                            mProgram->Signature(), layout),
              c.expected);
    // A layout is handed back exactly when the call succeeds; a refused call leaves it null.
    EXPECT_EQ(layout != nullptr, c.expected == S_Ok);
  }
}

// An 8 x 8 image: red top left, green top right, blue bottom left, white bottom right.
Rgba QuadrantColour(unsigned x, unsigned y) {
  // Rows 0 to 3 are the top half. For example, (5, 2) gives kGreen and (5, 6) gives white.
  if (y < 4) return x < 4 ? kRed : kGreen;
  return x < 4 ? Rgba{0, 0, 255, 255} : Rgba{255, 255, 255, 255};
}

void PutLittleEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value, int size) {
  // Appends the low byte first and keeps only size bytes: value 0x0102 with size 2 gives 0x02,
  // then 0x01.
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::vector<std::uint8_t> Bmp24() {
  std::vector<std::uint8_t> bytes = {'B', 'M'};
  // File size is the 54 header bytes plus 8 x 8 pixels of 3 bytes, 246 in all. A row is 24 bytes,
  // a multiple of 4, so no row padding is needed.
  PutLittleEndian(bytes, 54 + 8 * 8 * 3, 4);
  PutLittleEndian(bytes, 0, 4);
  // Pixel data starts at byte 54, right after the 14-byte file header and the 40-byte info header
  // written next.
  PutLittleEndian(bytes, 54, 4);
  PutLittleEndian(bytes, 40, 4);
  PutLittleEndian(bytes, 8, 4);  // width
  PutLittleEndian(bytes, 8, 4);  // height: positive, rows bottom up
  // One plane and 24 bits a pixel. The bits field sits at byte 28, which the broken-depth case
  // overwrites.
  PutLittleEndian(bytes, 1, 2);
  PutLittleEndian(bytes, 24, 2);
  // Six zero fields, no compression among them, complete the 40-byte info header so that it ends
  // at byte 54.
  for (int i = 0; i < 6; ++i) PutLittleEndian(bytes, 0, 4);
  for (unsigned row = 0; row < 8; ++row) {
    for (unsigned x = 0; x < 8; ++x) {
      // The first stored row is the bottom one, so file row 0 takes image row 7.
      const Rgba c = QuadrantColour(x, 7 - row);
      // Pixels are stored blue, green, red.
      bytes.insert(bytes.end(), {static_cast<std::uint8_t>(c[2]), static_cast<std::uint8_t>(c[1]),
                                 static_cast<std::uint8_t>(c[0])});
    }
  }
  return bytes;
}

std::vector<std::uint8_t> Tga32() {
  // An uncompressed true-colour header (type 2) with no ID, no colour map and origin (0, 0). Width
  // and height follow at bytes 12 and 14, which the huge-image case overwrites.
  std::vector<std::uint8_t> bytes = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  PutLittleEndian(bytes, 8, 2);
  PutLittleEndian(bytes, 8, 2);
  bytes.push_back(32);
  bytes.push_back(0x28);  // 8 alpha bits, rows top down
  for (unsigned y = 0; y < 8; ++y) {
    for (unsigned x = 0; x < 8; ++x) {
      // Rows are stored top down here, so y is used as is, unlike in Bmp24.
      const Rgba c = QuadrantColour(x, y);
      // Blue, green, red, then an opaque alpha.
      bytes.insert(bytes.end(), {static_cast<std::uint8_t>(c[2]), static_cast<std::uint8_t>(c[1]),
                                 static_cast<std::uint8_t>(c[0]), 255});
    }
  }
  return bytes;
}

std::string WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  // Files go to the test temp folder; a second write under the same name replaces the first.
  const std::filesystem::path path = std::filesystem::path(testing::TempDir()) / name;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path.string();
}

TEST_F(gpuResources, TextureFromFileIsSampledTopRowFirst) {
  ShaderSources sources;
  sources.vertex = R"(#version 330 core
in vec4 position;
in vec2 uv;
out vec2 vUv;
void main() { gl_Position = position; vUv = uv; }
)";
  sources.fragment = R"(#version 330 core
uniform sampler2D diffuse;
in vec2 vUv;
out vec4 fragColour;
void main() { fragColour = texture(diffuse, vUv); }
)";
  // Each GLSL input is paired with the semantic the input layout below uses for it.
  sources.inputs = {{"position", "POSITION", 0}, {"uv", "TEXCOORD", 0}};
  auto program = MakeProgram(sources);
  ASSERT_NE(program, nullptr);
  const InputElementDesc elements[] = {{"POSITION", 0, Format::R32G32B32A32_Float, 0, 0},
                                       {"TEXCOORD", 0, Format::R32G32_Float, 0, 16}};
  std::unique_ptr<InputLayout> layout;
  ASSERT_EQ(GetDevice().CreateInputLayout(elements, 2, program->Signature(), layout), S_Ok);
  // A strip over the target; texture coordinates (0, 0) at the top left as in Direct3D.
  const float quad[] = {-1, 1, 0.5f, 1, 0, 0, 1, 1, 0.5f, 1, 1, 0, -1, -1, 0.5f, 1, 0, 1, 1, -1, 0.5f, 1, 1, 1};
  // Four vertices of six floats each, position xyzw then uv, hence the stride of 24 set on the
  // context. In strip order they run top left, top right, bottom left, bottom right.
  auto vertices = MakeBuffer(BindVertexBuffer, quad, sizeof(quad));

  struct Case {
    const char* file;
    std::vector<std::uint8_t> bytes;
  };
  const Case cases[] = {{"quadrants.bmp", Bmp24()}, {"quadrants.tga", Tga32()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::unique_ptr<ShaderResourceView> view;
    // ASSERT stops the whole test at the first file that fails to load, since the view would be
    // null below.
    ASSERT_EQ(GetDevice().CreateShaderResourceViewFromFile(WriteFile(c.file, c.bytes), view), S_Ok);
    EXPECT_EQ(view->Texture().Desc().width, 8u);
    // An 8 x 8 texture has levels of 8, 4, 2 and 1, so a full chain has 4.
    EXPECT_EQ(view->Texture().Desc().mipLevels, 4u);  // the full chain
    Context& context = GetContext();
    // Each case clears and rebinds everything, so the second file's pixels can't come from the
    // first draw.
    Clear({0, 0, 0, 1});
    context.SetProgram(program.get());
    context.IASetInputLayout(layout.get());
    context.IASetVertexBuffer(0, vertices.get(), 24, 0);
    context.IASetPrimitiveTopology(Topology::TriangleStrip);
    context.SetShaderResource(0, view.get());
    context.Draw(4, 0);
    // Slot 0 is emptied before the view goes out of scope at the end of the iteration.
    context.SetShaderResource(0, nullptr);
    const Image image = ReadTarget();
    // Each probe is in a different quarter of the target and is compared with a corner texel of
    // the matching image quadrant. A file loaded bottom row first would swap the top and bottom
    // pairs.
    EXPECT_TRUE(PixelNear(image, 16, 16, QuadrantColour(0, 0)));
    EXPECT_TRUE(PixelNear(image, 48, 16, QuadrantColour(7, 0)));
    EXPECT_TRUE(PixelNear(image, 16, 48, QuadrantColour(0, 7)));
    EXPECT_TRUE(PixelNear(image, 48, 48, QuadrantColour(7, 7)));
  }
}

// Freeing what the context has bound leaves no dangling binding: each getter reads
// none, the next draw neither reads freed memory nor draws, and an object made later
// at the same address is not taken for the bound one.
TEST_F(gpuResources, FreedObjectsAreUnboundWhateverTheOrder) {
  Context& context = GetContext();
  std::unique_ptr<ShaderResourceView> view;
  ASSERT_EQ(GetDevice().CreateShaderResourceViewFromFile(WriteFile("bound.bmp", Bmp24()), view), S_Ok);
  context.SetShaderResource(3, view.get());
  ASSERT_EQ(context.GetShaderResource(3), view.get());
  // Freeing the view must clear slot 3 in the context, which is read back just below.
  view.reset();
  EXPECT_EQ(context.GetShaderResource(3), nullptr);
  std::unique_ptr<ShaderResourceView> later;
  // The new view may be allocated where the freed one was. Slot 3 must still read null, not match
  // it by address.
  ASSERT_EQ(GetDevice().CreateShaderResourceViewFromFile(WriteFile("later.bmp", Bmp24()), later), S_Ok);
  EXPECT_EQ(context.GetShaderResource(3), nullptr);

  std::vector<const ShaderResourceView*> seen;
  // The observer records slot 3 of each draw. seen lives on this stack, so the observer is removed
  // before the test returns.
  context.SetDrawObserver([&](const DrawCall& call) { seen.push_back(call.shaderResources[3]); });
  const std::vector<ColourVertex> quad = FullQuad({1, 0, 0, 1});
  auto vertices = MakeBuffer(BindVertexBuffer, quad.data(), quad.size() * sizeof(ColourVertex));
  context.IASetVertexBuffer(0, vertices.get(), sizeof(ColourVertex), 0);
  context.IASetPrimitiveTopology(Topology::TriangleList);
  // This draw uses the fixture's program and layout with the new vertex buffer. Slot 3 is empty,
  // so the observer sees null.
  context.Draw(6, 0);
  // Red shows the draw still ran with the slot empty.
  EXPECT_TRUE(PixelNear(ReadTarget(), 32, 32, kRed));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], nullptr);

  // The vertex buffer, the state objects and the program, freed while bound.
  RasterizerDesc wire;
  // Wireframe draws only the triangle edges, so a point inside the quad and off its edges keeps
  // the clear colour.
  wire.fillMode = FillMode::Wireframe;
  std::unique_ptr<RasterizerState> rasterizer;
  ASSERT_EQ(GetDevice().CreateRasterizerState(wire, rasterizer), S_Ok);
  context.RSSetState(rasterizer.get());
  Clear({0, 0, 0, 1});
  context.Draw(6, 0);
  EXPECT_TRUE(PixelNear(ReadTarget(), 16, 48, kDark));  // inside the quad, off its edges
  rasterizer.reset();
  // Freeing the rasterizer state clears the binding, and the next draw falls back to solid fill.
  EXPECT_EQ(context.RSGetState(), nullptr);
  Clear({0, 0, 0, 1});
  context.Draw(6, 0);  // solid again: the default state, not the freed one
  EXPECT_TRUE(PixelNear(ReadTarget(), 16, 48, kRed));

  vertices.reset();
  // Both out-pointers may be null when only the buffer is wanted.
  EXPECT_EQ(context.IAGetVertexBuffer(nullptr, nullptr), nullptr);
  Clear({0, 0, 0, 1});
  // With no vertex buffer bound nothing is drawn, so the centre stays at the clear colour.
  context.Draw(6, 0);
  EXPECT_TRUE(PixelNear(ReadTarget(), 32, 32, kDark));

  mLayout.reset();
  EXPECT_EQ(context.IAGetInputLayout(), nullptr);
  mProgram.reset();
  EXPECT_EQ(context.GetProgram(), nullptr);
  // A draw with no program or layout still reaches the observer.
  context.Draw(6, 0);
  // Five draws reach the observer: the first red draw, the wireframe draw, the solid draw, the
  // draw with no vertex buffer and the draw with no program. Draws that render nothing are still
  // reported.
  EXPECT_EQ(seen.size(), 5u);
  context.SetDrawObserver(nullptr);
}

TEST_F(gpuResources, MissingOrBrokenImageFileFails) {
  std::vector<std::uint8_t> badDepth = Bmp24();
  badDepth[28] = 13;  // 13 bits a pixel
  std::vector<std::uint8_t> huge = Tga32();
  huge[12] = huge[13] = huge[14] = huge[15] = 0xff;  // 65535 x 65535 claimed
  // The first path is never written, so that file is missing. The rest are a text file under an
  // image extension, a bitmap with an unknown depth, and a targa whose header claims far more
  // pixels than the 64 it holds.
  const std::string paths[] = {
      (std::filesystem::path(testing::TempDir()) / "no such image.png").string(),
      WriteFile("text.png", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'}),
      WriteFile("bad depth.bmp", badDepth),
      WriteFile("huge.tga", huge),
  };
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    std::unique_ptr<ShaderResourceView> view;
    // Every case must fail with E_Fail and leave the view null.
    EXPECT_EQ(GetDevice().CreateShaderResourceViewFromFile(path, view), E_Fail);
    EXPECT_EQ(view, nullptr);
  }
}

// A named pipe with a writer that sends nothing: reading it would wait for ever.
TEST_F(gpuResources, ImageNameOfAPipeFailsAtOnce) {
  const std::string pipe = (std::filesystem::path(testing::TempDir()) / "texture pipe.png").string();
  std::filesystem::remove(pipe);
  // Any pipe left by an earlier run is removed first, so mkfifo can create it afresh.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // Opening the pipe for reading and writing returns at once on Linux and keeps a writer open. A
  // read by the loader therefore waits instead of seeing end of file.
  const int writer = open(pipe.c_str(), O_RDWR);
  ASSERT_GE(writer, 0);
  std::unique_ptr<ShaderResourceView> view;
  // The load runs on another thread, so this one can stop waiting after 30 seconds instead of
  // hanging.
  auto created = std::async(std::launch::async, [&] { return GetDevice().CreateShaderResourceViewFromFile(pipe, view); });
  const bool returned = created.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  close(writer);  // ends a read that waits, so that the test itself ends
  EXPECT_TRUE(returned) << "the read of the pipe waited for input";
  // get() waits for the load to end, which closing the writer ensures. It also keeps view,
  // captured by reference, alive until the thread is done.
  EXPECT_EQ(created.get(), E_Fail);
  EXPECT_EQ(view, nullptr);
  std::filesystem::remove(pipe);
}

// Texture names of a record or a model that are no regular file: a folder, a device, pipes.
TEST_F(gpuResources, ImageNameThatIsNoRegularFileFailsAtOnce) {
  // The folder name carries the process id, so runs in parallel don't share it. It is removed
  // first in case an earlier run left it.
  const auto folder = std::filesystem::path(testing::TempDir()) / ("textures-" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  {
    // The inner block ends kinds before the folder is removed below.
    NotRegularFiles kinds(folder, ".png");
    for (const std::filesystem::path& path : kinds.Paths()) {
      SCOPED_TRACE(path.filename().string());
      std::unique_ptr<ShaderResourceView> view;
      // Each path made in the folder must be refused with E_Fail and leave the view null.
      EXPECT_EQ(kinds.WithinSeconds(path.string(), [&] { return GetDevice().CreateShaderResourceViewFromFile(path.string(), view); }),
                E_Fail);
      EXPECT_EQ(view, nullptr);
    }
  }
  std::filesystem::remove_all(folder);
}

TEST_F(gpuResources, MultisampledSwapChainIsDrawnResolvedAndResized) {
  unsigned levels = 0;
  // 4 samples of this format have at least one quality level.
  ASSERT_EQ(GetDevice().CheckMultisampleQualityLevels(Format::R8G8B8A8_UNorm, 4, &levels), S_Ok);
  ASSERT_GT(levels, 0u);
  // An unsupported count is not an error: the call succeeds and reports zero levels.
  ASSERT_EQ(GetDevice().CheckMultisampleQualityLevels(Format::R8G8B8A8_UNorm, 1000, &levels), S_Ok);
  EXPECT_EQ(levels, 0u);

  SwapChainDesc desc;
  desc.width = 32;
  desc.height = 16;
  // 4 samples at quality level 0.
  desc.sampleDesc = {4, 0};
  std::unique_ptr<SwapChain> chain;
  ASSERT_EQ(GetDevice().CreateSwapChain(desc, chain), S_Ok);
  ASSERT_NE(chain->GetBuffer(), nullptr);
  EXPECT_EQ(chain->GetBuffer()->Desc().sampleDesc.count, 4u);
  std::unique_ptr<RenderTargetView> target;
  ASSERT_EQ(GetDevice().CreateRenderTargetView(chain->GetBuffer(), target), S_Ok);
  Texture2DDesc depthDesc;
  depthDesc.width = 32;
  depthDesc.height = 16;
  depthDesc.format = Format::D32_Float;
  depthDesc.sampleDesc = {4, 0};
  depthDesc.bindFlags = BindDepthStencil;
  std::unique_ptr<Texture2D> depthTexture;
  // The depth buffer matches the back buffer's size and sample count, so both can be bound
  // together.
  ASSERT_EQ(GetDevice().CreateTexture2D(depthDesc, nullptr, depthTexture), S_Ok);
  std::unique_ptr<DepthStencilView> depth;
  ASSERT_EQ(GetDevice().CreateDepthStencilView(depthTexture.get(), depth), S_Ok);

  Context& context = GetContext();
  context.OMSetRenderTargets(target.get(), depth.get());
  context.RSSetViewport({0, 0, 32, 16, 0, 1});
  const float blue[4] = {0, 0, 1, 1};
  context.ClearRenderTargetView(target.get(), blue);
  context.ClearDepthStencilView(depth.get(), ClearDepth, 1.0f, 0);
  // The left half: a rectangle in two triangles.
  DrawVertices({{-1, 1, 0.5f, 1, 1, 0, 0, 1}, {0, 1, 0.5f, 1, 1, 0, 0, 1}, {0, -1, 0.5f, 1, 1, 0, 0, 1},
                {-1, 1, 0.5f, 1, 1, 0, 0, 1}, {0, -1, 0.5f, 1, 1, 0, 0, 1}, {-1, -1, 0.5f, 1, 1, 0, 0, 1}},
               Topology::TriangleList);
  // Present succeeds on the headless device. The probes read the target, not any display.
  EXPECT_EQ(chain->Present(0, 0), S_Ok);
  // Reading the 4-sample target gives a 32 x 16 image.
  const Image image = context.ReadPixels(*target);
  ASSERT_EQ(image.width, 32u);
  ASSERT_EQ(image.height, 16u);
  // x = 4 lies in the left half, which the rectangle covers. x = 24 lies in the right half, which
  // keeps the blue clear colour.
  EXPECT_TRUE(PixelNear(image, 4, 8, kRed));
  EXPECT_TRUE(PixelNear(image, 24, 8, {0, 0, 255, 255}));

  // The view on the old back buffer is unbound and freed before the resize replaces that buffer.
  context.OMSetRenderTargets(nullptr, nullptr);
  target.reset();
  ASSERT_EQ(chain->ResizeBuffers(20, 10), S_Ok);
  EXPECT_EQ(chain->Desc().width, 20u);
  // Both the chain's description and the new back buffer take the new size.
  EXPECT_EQ(chain->GetBuffer()->Desc().height, 10u);
  EXPECT_FALSE(chain->GetFullscreenState());
  EXPECT_EQ(chain->SetFullscreenState(true), E_Fail);  // headless: no full screen
}

TEST(gpuResourceDevice, SoftwareRendererIsMesa) {
  HeadlessOptions options;
  options.softwareRenderer = true;
  DeviceCreation creation = CreateHeadlessDevice(options);
  ASSERT_EQ(creation.status, CreateStatus::Created) << creation.detail;
  // Mesa's software rasterizers name themselves llvmpipe or softpipe in the renderer string.
  const std::string renderer = creation.device->RendererName();
  EXPECT_TRUE(renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos)
      << renderer;
  // A headless surface has no display and returns 0 as its display framebuffer.
  EXPECT_FALSE(creation.device->GetSurface().HasDisplay());
  EXPECT_EQ(creation.device->GetSurface().DisplayFramebuffer(), 0u);
}

// A surface with a "display": a framebuffer of the test's own on the headless context.
class DisplaySurface final : public Surface {
 public:
  // Makes a 32 x 16 RGBA8 renderbuffer, the size the swap chain in the test below uses, and
  // attaches it as the colour of a framebuffer that serves as the display.
  explicit DisplaySurface(std::unique_ptr<HeadlessSurface> context) : mContext(std::move(context)) {
    glGenRenderbuffers(1, &mColour);
    glBindRenderbuffer(GL_RENDERBUFFER, mColour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 32, 16);
    glGenFramebuffers(1, &mFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, mColour);
    // Leaves the default framebuffer bound afterwards.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  ~DisplaySurface() override {
    // The context is made current first, as the GL objects being deleted belong to it.
    mContext->MakeCurrent();
    glDeleteFramebuffers(1, &mFramebuffer);
    glDeleteRenderbuffers(1, &mColour);
  }
  void MakeCurrent() override { mContext->MakeCurrent(); }
  unsigned DisplayFramebuffer() const override { return mFramebuffer; }
  bool HasDisplay() const override { return true; }
  // Counts swaps instead of showing anything; the test expects one per Present.
  void SwapBuffers() override { ++swaps; }
  bool IsFullscreen() const override { return fullscreen; }
  bool SetFullscreen(bool value) override {
    fullscreen = value;
    // Always accepts, so SetFullscreenState on a chain over this surface succeeds, unlike on the
    // headless surface.
    return true;
  }
  // GL rows of the display, bottom first.
  std::vector<std::uint8_t> ReadDisplay() const {
    // 32 x 16 pixels of 4 bytes each, 2048 bytes.
    std::vector<std::uint8_t> pixels(32 * 16 * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, mFramebuffer);
    glReadPixels(0, 0, 32, 16, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return pixels;
  }

  int swaps = 0;
  bool fullscreen = false;

 private:
  std::unique_ptr<HeadlessSurface> mContext;
  GLuint mColour = 0, mFramebuffer = 0;
};

TEST(gpuResourceDevice, PresentShowsTheBackBufferOnADisplaySurface) {
  std::string error;
  std::unique_ptr<HeadlessSurface> context = HeadlessSurface::Create(false, error);
  ASSERT_NE(context, nullptr) << error;
  auto owned = std::make_unique<DisplaySurface>(std::move(context));
  // The raw pointer is kept before ownership moves to the device, so the test can later read swaps
  // and the display.
  DisplaySurface* surface = owned.get();
  DeviceCreation creation = CreateDeviceOnSurface(std::move(owned));
  ASSERT_EQ(creation.status, CreateStatus::Created) << creation.detail;
  Device& device = *creation.device;

  SwapChainDesc desc;
  desc.width = 32;
  desc.height = 16;
  desc.sampleDesc = {4, 0};
  std::unique_ptr<SwapChain> chain;
  ASSERT_EQ(device.CreateSwapChain(desc, chain), S_Ok);
  std::unique_ptr<RenderTargetView> target;
  ASSERT_EQ(device.CreateRenderTargetView(chain->GetBuffer(), target), S_Ok);
  std::unique_ptr<ShaderProgram> program;
  ASSERT_EQ(device.CreateShaderProgram(ColourSources(), program, nullptr), S_Ok);
  std::unique_ptr<InputLayout> layout;
  ASSERT_EQ(device.CreateInputLayout(kColourLayout, 2, program->Signature(), layout), S_Ok);
  const std::vector<ColourVertex> quad = {{-1, 1, 0.5f, 1, 1, 0, 0, 1}, {1, 1, 0.5f, 1, 1, 0, 0, 1},
                                          {1, -1, 0.5f, 1, 1, 0, 0, 1}, {-1, 1, 0.5f, 1, 1, 0, 0, 1},
                                          {1, -1, 0.5f, 1, 1, 0, 0, 1}, {-1, -1, 0.5f, 1, 1, 0, 0, 1}};
  std::unique_ptr<Buffer> vertices;
  ASSERT_EQ(device.CreateBuffer({quad.size() * sizeof(ColourVertex), Usage::Immutable, BindVertexBuffer},
                                quad.data(), vertices),
            S_Ok);

  Context& immediate = device.ImmediateContext();
  immediate.OMSetRenderTargets(target.get(), nullptr);
  const float green[4] = {0, 1, 0, 1};
  immediate.ClearRenderTargetView(target.get(), green);
  immediate.RSSetViewport({0, 0, 32, 8, 0, 1});  // the top half
  immediate.SetProgram(program.get());
  immediate.IASetInputLayout(layout.get());
  immediate.IASetVertexBuffer(0, vertices.get(), sizeof(ColourVertex), 0);
  immediate.IASetPrimitiveTopology(Topology::TriangleList);
  immediate.Draw(6, 0);
  // The checks after Present expect the back buffer in the surface's framebuffer and exactly one
  // SwapBuffers call.
  EXPECT_EQ(chain->Present(0, 0), S_Ok);
  EXPECT_EQ(surface->swaps, 1);
  const std::vector<std::uint8_t> display = surface->ReadDisplay();
  // Address of pixel x in GL row glRow. For example, at(5, 12) reads from byte (12 * 32 + 5) * 4 =
  // 1556.
  const auto at = [&](unsigned x, unsigned glRow) { return &display[(glRow * 32 + x) * 4]; };
  EXPECT_EQ(at(5, 12)[0], 255);  // top half (GL rows count from the bottom) is red
  EXPECT_EQ(at(5, 12)[1], 0);
  EXPECT_EQ(at(5, 3)[0], 0);  // bottom half is the clear colour
  EXPECT_EQ(at(5, 3)[1], 255);

  // Here the surface accepts full screen, so the chain reports success and then reports full
  // screen.
  EXPECT_EQ(chain->SetFullscreenState(true), S_Ok);
  EXPECT_TRUE(chain->GetFullscreenState());
  // Unbinds everything while the bound objects still exist, before the locals are destroyed.
  immediate.ClearState();
}

}  // namespace
}  // namespace gpu::test
