#pragma once
// Render-test fixture: a program that draws clip-space positions in per-vertex
// colours, its input layout, and helpers that address pixels from the top left.
#include <memory>
#include <vector>

#include "tests/support/gpu/HeadlessFixture.h"

namespace gpu::test {

struct ColourVertex {
  float x, y, z, w;
  float r, g, b, a;
};

inline constexpr const char* kColourVertexShader = R"(#version 330 core
in vec4 position;
in vec4 colour;
out vec4 vColour;
void main() {
  gl_Position = position;
  vColour = colour;
}
)";

inline constexpr const char* kColourFragmentShader = R"(#version 330 core
in vec4 vColour;
out vec4 fragColour;
void main() { fragColour = vColour; }
)";

inline ShaderSources ColourSources() {
  ShaderSources sources;
  sources.vertex = kColourVertexShader;
  sources.fragment = kColourFragmentShader;
  sources.inputs = {{"position", "POSITION", 0}, {"colour", "COLOR", 0}};
  return sources;
}

inline constexpr InputElementDesc kColourLayout[] = {
    {"POSITION", 0, Format::R32G32B32A32_Float, 0, 0},
    {"COLOR", 0, Format::R32G32B32A32_Float, 0, 16},
};

inline constexpr Rgba kDark{0, 0, 0, 255};
inline constexpr Rgba kRed{255, 0, 0, 255};
inline constexpr Rgba kGreen{0, 255, 0, 255};

class ColourFixture : public HeadlessFixture {
 protected:
  explicit ColourFixture(HeadlessOptions options = {}) : HeadlessFixture(64, 64, options) {}

  void SetUp() override {
    HeadlessFixture::SetUp();
    if (HasFatalFailure()) return;
    mProgram = MakeProgram(ColourSources());
    ASSERT_NE(mProgram, nullptr);
    ASSERT_EQ(GetDevice().CreateInputLayout(kColourLayout, 2, mProgram->Signature(), mLayout), S_Ok);
    GetContext().SetProgram(mProgram.get());
    GetContext().IASetInputLayout(mLayout.get());
    Clear({0, 0, 0, 1});
  }

  // Clip-space coordinates of the centre of pixel (px, py), counted from the top left.
  float NdcX(float px) const { return (px + 0.5f) * 2.0f / static_cast<float>(Width()) - 1.0f; }
  float NdcY(float py) const { return 1.0f - (py + 0.5f) * 2.0f / static_cast<float>(Height()); }
  ColourVertex At(float px, float py, const Rgba& c = kRed, float z = 0.5f) const {
    return {NdcX(px), NdcY(py), z, 1, c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f};
  }
  // Two clockwise triangles over the whole target.
  static std::vector<ColourVertex> FullQuad(const std::array<float, 4>& c, float z = 0.5f) {
    const auto v = [&](float x, float y) { return ColourVertex{x, y, z, 1, c[0], c[1], c[2], c[3]}; };
    return {v(-1, 1), v(1, 1), v(1, -1), v(-1, 1), v(1, -1), v(-1, -1)};
  }

  // Binds a new vertex buffer of the vertices (kept until the test ends) and draws them.
  void DrawVertices(const std::vector<ColourVertex>& vertices, Topology topology) {
    mBuffers.push_back(MakeBuffer(BindVertexBuffer, vertices.data(), vertices.size() * sizeof(ColourVertex)));
    GetContext().IASetVertexBuffer(0, mBuffers.back().get(), sizeof(ColourVertex), 0);
    GetContext().IASetPrimitiveTopology(topology);
    GetContext().Draw(static_cast<unsigned>(vertices.size()), 0);
  }

  std::unique_ptr<ShaderProgram> mProgram;
  std::unique_ptr<InputLayout> mLayout;
  std::vector<std::unique_ptr<Buffer>> mBuffers;
};

}  // namespace gpu::test
