/*
 * Loads the compiled effect FX/Effects.fxo from the run folder onto the headless device and
 * prepares everything a render test needs to draw through it. SetUp builds the three input layouts
 * against the pass 0 signatures of the techniques Light1PNC, Light1PNCT and Light1PC, creates a
 * no-cull rasterizer state and then calls SetNeutralState. SetLight and SetMaterial edit shadow
 * float blocks in mLights and mMaterial and upload the whole block on each call. Every Draw
 * overload and DrawBound goes through DrawBytes, which makes a fresh vertex buffer per call and
 * keeps it in mBuffers until the fixture is destroyed. The Quad helpers give six vertices, two
 * triangles, for a clip-space rectangle.
 */
#include "tests/render/fx/EffectTestSupport.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace fx::test {

// A file that cannot be opened leaves the stream failed, so the iterator range is empty and an
// empty vector is returned; SetUp relies on that to report a missing effect.
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
  // Truncation replaces any earlier contents, and binary mode writes the text without newline
  // translation.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
}

std::filesystem::path TemporaryFolder(const std::string& name) {
  const auto folder = std::filesystem::temp_directory_path() / ("fx-tests-" + name);
  // Anything left in the folder by an earlier run is deleted first. The folder depends only on
  // name, so callers that pass the same name share it.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

void EffectFixture::SetUp() {
  HeadlessFixture::SetUp();
  // If the base fixture failed there is no usable device, so the rest of the setup is skipped.
  if (HasFatalFailure()) return;
  const auto bytes = ReadBytes("FX/Effects.fxo");
  ASSERT_FALSE(bytes.empty()) << "FX/Effects.fxo is missing from the run folder";
  std::string errors;
  ASSERT_EQ(CreateEffectFromMemory(bytes.data(), bytes.size(), 0, GetDevice(), mEffect, &errors), gpu::S_Ok)
      << errors;

  // Byte offsets follow VertexPNC and VertexPNCT: position 0 (12 bytes), normal 12, colour 24 (16
  // bytes), texcoord 40. With a count of 3 the first three elements give the 40-byte PNC layout;
  // with a count of 4 they give the 48-byte PNCT layout.
  const gpu::InputElementDesc pnc[] = {
      {"POSITION", 0, gpu::Format::R32G32B32_Float, 0, 0},
      {"NORMAL", 0, gpu::Format::R32G32B32_Float, 0, 12},
      {"COLOR", 0, gpu::Format::R32G32B32A32_Float, 0, 24},
      {"TEXCOORD", 0, gpu::Format::R32G32_Float, 0, 40},
  };
  // Position at 0 and colour at 12, for a 28-byte VertexPC.
  const gpu::InputElementDesc pc[] = {
      {"POSITION", 0, gpu::Format::R32G32B32_Float, 0, 0},
      {"COLOR", 0, gpu::Format::R32G32B32A32_Float, 0, 12},
  };
  // An ASSERT inside this lambda only returns from the lambda, so a failed layout still lets the
  // later make calls and the rest of SetUp run.
  const auto make = [&](const char* technique, const gpu::InputElementDesc* elements, unsigned count,
                        std::unique_ptr<gpu::InputLayout>& out) {
    PassDesc desc;
    ASSERT_EQ(mEffect->GetTechniqueByName(technique)->GetPassByIndex(0)->GetDesc(&desc), gpu::S_Ok);
    ASSERT_EQ(GetDevice().CreateInputLayout(elements, count, *desc.inputSignature, out), gpu::S_Ok) << technique;
  };
  make("Light1PNC", pnc, 3, mLayoutPNC);
  make("Light1PNCT", pnc, 4, mLayoutPNCT);
  make("Light1PC", pc, 2, mLayoutPC);

  // Every field keeps its default except the cull mode, so quads are drawn in either winding.
  gpu::RasterizerDesc raster;
  raster.cullMode = gpu::CullMode::None;
  ASSERT_EQ(GetDevice().CreateRasterizerState(raster, mNoCull), gpu::S_Ok);
  SetNeutralState();
}

void EffectFixture::SetNeutralState() {
  // All four matrices are set to identity, so vertex positions pass through as clip-space
  // coordinates.
  for (const char* name : {"gWorldViewProj", "gWorld", "gWorldInvTranspose", "gTexTransform"}) {
    ASSERT_EQ(mEffect->GetVariableByName(name)->AsMatrix()->SetMatrix(Identity), gpu::S_Ok) << name;
  }
  const float eye[3] = {0, 0, -5};
  ASSERT_EQ(mEffect->GetVariableByName("gEyePosW")->SetRawValue(eye, 0, sizeof eye), gpu::S_Ok);
  // All three light slots are zeroed before the whole block is uploaded.
  std::memset(mLights, 0, sizeof mLights);
  ASSERT_EQ(mEffect->GetVariableByName("gDirLights")->SetRawValue(mLights, 0, sizeof mLights), gpu::S_Ok);
  SetMaterial(1.0f, 1.0f, 1.0f);
  GetContext().RSSetState(mNoCull.get());
}

// Each light is 16 floats: ambient rgb then 1, diffuse rgb then 1, three zeros then 1, and
// direction xyz; element 15 is never written. For example SetLight(0, 0.2, 0.8, {0, 0, 1}) gives
// 0.2,0.2,0.2,1, 0.8,0.8,0.8,1, 0,0,0,1, 0,0,1, and slot 15 unchanged. The index must be below 3,
// the number of rows in mLights.
void EffectFixture::SetLight(unsigned index, float ambient, float diffuse, std::array<float, 3> direction) {
  float* light = mLights[index];
  for (int c = 0; c < 3; ++c) {
    light[c] = ambient;
    light[4 + c] = diffuse;
    light[8 + c] = 0.0f;
    light[12 + c] = direction[static_cast<std::size_t>(c)];
  }
  light[3] = light[7] = light[11] = 1.0f;
  // The whole three-light array is uploaded, so the other lights keep their values.
  ASSERT_EQ(mEffect->GetVariableByName("gDirLights")->SetRawValue(mLights, 0, sizeof mLights), gpu::S_Ok);
}

void EffectFixture::SetMaterial(float ambient, float diffuse, float alpha) {
  // Ambient rgb then 1, diffuse rgb then alpha, then 0,0,0,16 and four zeros; alpha only ever
  // reaches the fourth diffuse component.
  const float material[16] = {ambient, ambient, ambient, 1, diffuse, diffuse, diffuse, alpha, 0, 0, 0, 16, 0, 0, 0, 0};
  std::memcpy(mMaterial, material, sizeof mMaterial);
  ASSERT_EQ(mEffect->GetVariableByName("gMaterial")->SetRawValue(mMaterial, 0, sizeof mMaterial), gpu::S_Ok);
}

void EffectFixture::Draw(const char* technique, const std::vector<VertexPNC>& v, gpu::Topology topology) {
  // The byte size is the vertex count times the vertex size, and the stride is one vertex.
  DrawBytes(technique, v.data(), static_cast<unsigned>(v.size() * sizeof v[0]), sizeof v[0],
            static_cast<unsigned>(v.size()), mLayoutPNC.get(), topology);
}
void EffectFixture::Draw(const char* technique, const std::vector<VertexPNCT>& v, gpu::Topology topology) {
  DrawBytes(technique, v.data(), static_cast<unsigned>(v.size() * sizeof v[0]), sizeof v[0],
            static_cast<unsigned>(v.size()), mLayoutPNCT.get(), topology);
}
void EffectFixture::Draw(const char* technique, const std::vector<VertexPC>& v, gpu::Topology topology) {
  DrawBytes(technique, v.data(), static_cast<unsigned>(v.size() * sizeof v[0]), sizeof v[0],
            static_cast<unsigned>(v.size()), mLayoutPC.get(), topology);
}
// With a null technique no pass is applied, so whatever program and state are already set on the
// context are used.
void EffectFixture::DrawBound(const std::vector<VertexPC>& v, gpu::Topology topology) {
  DrawBytes(nullptr, v.data(), static_cast<unsigned>(v.size() * sizeof v[0]), sizeof v[0],
            static_cast<unsigned>(v.size()), mLayoutPC.get(), topology);
}

void EffectFixture::DrawBytes(const char* technique, const void* data, unsigned bytes, unsigned stride,
                              unsigned count, const gpu::InputLayout* layout, gpu::Topology topology) {
  // Each draw makes a new buffer that stays alive in mBuffers until the fixture ends, so the list
  // grows by one buffer per draw.
  mBuffers.push_back(MakeBuffer(gpu::BindVertexBuffer, data, bytes));
  gpu::Context& context = GetContext();
  // The pass is applied before the input assembler is set up.
  if (technique != nullptr) {
    ASSERT_EQ(mEffect->GetTechniqueByName(technique)->GetPassByIndex(0)->Apply(0, context), gpu::S_Ok) << technique;
  }
  context.IASetInputLayout(layout);
  context.IASetVertexBuffer(0, mBuffers.back().get(), stride, 0);
  context.IASetPrimitiveTopology(topology);
  context.Draw(count, 0);
}

std::vector<VertexPNC> QuadPNC(float x0, float y0, float x1, float y1, std::array<float, 3> n,
                               std::array<float, 4> c) {
  const auto v = [&](float x, float y) {
    return VertexPNC{{x, y, 0.5f}, {n[0], n[1], n[2]}, {c[0], c[1], c[2], c[3]}};
  };
  // The triangles (x0,y0)-(x1,y0)-(x1,y1) and (x0,y0)-(x1,y1)-(x0,y1) share the diagonal from
  // (x0,y0) to (x1,y1).
  return {v(x0, y0), v(x1, y0), v(x1, y1), v(x0, y0), v(x1, y1), v(x0, y1)};
}

std::vector<VertexPNCT> QuadPNCT(float x0, float y0, float x1, float y1, std::array<float, 4> c) {
  // Texture coordinates (0, 0) at the top left, as Direct3D has them.
  const auto v = [&](float x, float y) {
    // u = (x - x0) / (x1 - x0) and v = (y1 - y) / (y1 - y0). For the quad (-1,-1)-(1,1), the
    // corner (-1,1) gets (0,0) and the corner (1,-1) gets (1,1). A quad of zero width or height
    // divides by zero.
    return VertexPNCT{{x, y, 0.5f}, {0, 0, -1}, {c[0], c[1], c[2], c[3]}, {(x - x0) / (x1 - x0), (y1 - y) / (y1 - y0)}};
  };
  return {v(x0, y0), v(x1, y0), v(x1, y1), v(x0, y0), v(x1, y1), v(x0, y1)};
}

std::vector<VertexPC> QuadPC(float x0, float y0, float x1, float y1, std::array<float, 4> c) {
  const auto v = [&](float x, float y) { return VertexPC{{x, y, 0.5f}, {c[0], c[1], c[2], c[3]}}; };
  return {v(x0, y0), v(x1, y0), v(x1, y1), v(x0, y0), v(x1, y1), v(x0, y1)};
}

}  // namespace fx::test
