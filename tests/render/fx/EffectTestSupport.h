#pragma once
// Render-test helpers for effects: the compiled scene effect on a headless target,
// vertex formats and a draw of a vertex list through pass 0 of a technique.
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/fx/Effect.h"
#include "tests/support/gpu/HeadlessFixture.h"

namespace fx::test {

struct VertexPNC {
  float position[3];
  float normal[3];
  float color[4];
};
struct VertexPNCT {
  float position[3];
  float normal[3];
  float color[4];
  float texCoord[2];
};
struct VertexPC {
  float position[3];
  float color[4];
};

inline constexpr float Identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);
void WriteText(const std::filesystem::path& path, const std::string& text);
// A fresh empty folder under the system's temporary folder.
std::filesystem::path TemporaryFolder(const std::string& name);

class EffectFixture : public gpu::test::HeadlessFixture {
 protected:
  void SetUp() override;

  // Identity matrices, no lights, white material of alpha 1, cull none.
  void SetNeutralState();
  // Light 0 (or another) with the given ambient and diffuse grey levels, shining along direction.
  void SetLight(unsigned index, float ambient, float diffuse, std::array<float, 3> direction);
  void SetMaterial(float ambient, float diffuse, float alpha);

  void Draw(const char* technique, const std::vector<VertexPNC>& vertices, gpu::Topology topology);
  void Draw(const char* technique, const std::vector<VertexPNCT>& vertices, gpu::Topology topology);
  void Draw(const char* technique, const std::vector<VertexPC>& vertices, gpu::Topology topology);
  // Binds the vertices without applying a pass, then draws them.
  void DrawBound(const std::vector<VertexPC>& vertices, gpu::Topology topology);

  std::unique_ptr<Effect> mEffect;
  std::unique_ptr<gpu::InputLayout> mLayoutPNC, mLayoutPNCT, mLayoutPC;
  std::unique_ptr<gpu::RasterizerState> mNoCull;
  float mLights[3][16] = {};
  float mMaterial[16] = {};

 private:
  void DrawBytes(const char* technique, const void* data, unsigned bytes, unsigned stride, unsigned count,
                 const gpu::InputLayout* layout, gpu::Topology topology);
  std::vector<std::unique_ptr<gpu::Buffer>> mBuffers;
};

// Two triangles over the rectangle (x0, y0)-(x1, y1) in clip space at depth 0.5.
std::vector<VertexPNC> QuadPNC(float x0, float y0, float x1, float y1, std::array<float, 3> normal,
                               std::array<float, 4> color);
std::vector<VertexPNCT> QuadPNCT(float x0, float y0, float x1, float y1, std::array<float, 4> color);
std::vector<VertexPC> QuadPC(float x0, float y0, float x1, float y1, std::array<float, 4> color);

}  // namespace fx::test
