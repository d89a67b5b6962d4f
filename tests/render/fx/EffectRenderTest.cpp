// Drawing with the compiled scene effect FX/Effects.fxo on a headless target.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include "tests/render/fx/EffectTestSupport.h"
#include "tests/support/files/FileBytes.h"

namespace fx::test {
namespace {

using gpu::test::PixelNear;

// Adds to the shared effect fixture a helper that builds a source-alpha blend state.
class EffectRenderTest : public EffectFixture {
 protected:
  // Source alpha over the target.
  std::unique_ptr<gpu::BlendState> AlphaBlend() {
    gpu::BlendDesc desc;
    desc.renderTarget[0].blendEnable = true;
    desc.renderTarget[0].srcBlend = gpu::Blend::SrcAlpha;
    desc.renderTarget[0].destBlend = gpu::Blend::InvSrcAlpha;
    std::unique_ptr<gpu::BlendState> blend;
    // EXPECT rather than ASSERT because gtest's ASSERT needs a void function. A failure returns a
    // null state, which callers check.
    EXPECT_EQ(GetDevice().CreateBlendState(desc, blend), gpu::S_Ok);
    return blend;
  }
};

// The left quad's normal (0, 0, -1) faces light 0, and the right quad's normal (0, 0, 1) points
// along it. With Light1PNC the right quad gets only light 0's 0.2 term, 0.2 × 255 ≈ 51. With
// Light2PNC and Light3PNC light 1's 0.8 adds to that, reaching 255. The left quad is 0.2 + 0.8 = 1
// in every case.
TEST_F(EffectRenderTest, QuadFacingTheLightIsBrighterThanOneFacingAway) {
  // Light 0 shines into the screen (+z); light 1 shines back out of it.
  SetLight(0, 0.2f, 0.8f, {0, 0, 1});
  SetLight(1, 0.0f, 0.8f, {0, 0, -1});
  const struct {
    const char* technique;
    int facingAway;  // grey level of the quad whose normal points along the light
  } cases[] = {{"Light1PNC", 51}, {"Light2PNC", 255}, {"Light3PNC", 255}};
  for (const auto& c : cases) {
    Clear({0, 0, 0, 1});
    Draw(c.technique, QuadPNC(-1, -1, 0, 1, {0, 0, -1}, {1, 1, 1, 1}), gpu::Topology::TriangleList);
    Draw(c.technique, QuadPNC(0, -1, 1, 1, {0, 0, 1}, {1, 1, 1, 1}), gpu::Topology::TriangleList);
    const gpu::Image image = ReadTarget();
    EXPECT_TRUE(PixelNear(image, 16, 32, {255, 255, 255, 255}, 2)) << c.technique;
    EXPECT_TRUE(PixelNear(image, 48, 32, {c.facingAway, c.facingAway, c.facingAway, 255}, 2)) << c.technique;
  }
}

TEST_F(EffectRenderTest, SpecularHighlightUsesTheEyePositionAndMaterialPower) {
  SetLight(0, 0.0f, 0.0f, {0, 0, 1});
  // Four float4s, with the third all ones and the last holding the direction (0, 0, 1) with w 0.
  float light[16] = {0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 1, 0};  // specular only
  ASSERT_EQ(mEffect->GetVariableByName("gDirLights")->SetRawValue(light, 0, sizeof light), gpu::S_Ok);
  // The vertex colour below is black, so the only light in the picture is the specular term.
  float material[16] = {0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1, 16, 0, 0, 0, 0};  // power 16
  ASSERT_EQ(mEffect->GetVariableByName("gMaterial")->SetRawValue(material, 0, sizeof material), gpu::S_Ok);
  Clear({0, 0, 0, 1});
  Draw("Light1PNC", QuadPNC(-1, -1, 1, 1, {0, 0, -1}, {0, 0, 0, 1}), gpu::Topology::TriangleList);
  EXPECT_TRUE(PixelNear(ReadTarget(), 32, 32, {255, 255, 255, 255}, 3));  // the eye looks straight down the mirror

  // With the eye far up at y = 50 the reflected ray misses it, and power 16 drives the highlight
  // to about zero, so the centre stays black.
  const float eyeOffAxis[3] = {0, 50, -1};
  ASSERT_EQ(mEffect->GetVariableByName("gEyePosW")->SetRawValue(eyeOffAxis, 0, sizeof eyeOffAxis), gpu::S_Ok);
  Clear({0, 0, 0, 1});
  Draw("Light1PNC", QuadPNC(-1, -1, 1, 1, {0, 0, -1}, {0, 0, 0, 1}), gpu::Topology::TriangleList);
  EXPECT_TRUE(PixelNear(ReadTarget(), 32, 32, {0, 0, 0, 255}, 3));
}

// A horizontal line through the centre must hit exactly one of rows 28 to 35 at column 32, so it
// is one pixel thick, and row 20 must stay clear. Components are clamped: 0.2 → 51, 0.6 → 153, and
// 2.8 and 255 both → 255.
TEST_F(EffectRenderTest, LinesShowTheirVertexColourSaturated) {
  const struct {
    std::array<float, 4> colour;
    gpu::test::Rgba expected;
  } cases[] = {
      {{0.2f, 0.6f, 1.0f, 1.0f}, {51, 153, 255, 255}},
      {{2.8f, 0.0f, 255.0f, 1.0f}, {255, 0, 255, 255}},  // highlight and gizmo colours above 1
  };
  for (const char* technique : {"Light1PC", "Light3PC"}) {
    for (const auto& c : cases) {
      Clear({0, 0, 0, 1});
      const std::vector<VertexPC> line = {{{-0.9f, 0.01f, 0.5f}, {c.colour[0], c.colour[1], c.colour[2], 1}},
                                          {{0.9f, 0.01f, 0.5f}, {c.colour[0], c.colour[1], c.colour[2], 1}}};
      Draw(technique, line, gpu::Topology::LineList);
      const gpu::Image image = ReadTarget();
      int hits = 0;
      for (unsigned y = 28; y < 36; ++y) hits += PixelNear(image, 32, y, c.expected, 1) ? 1 : 0;
      EXPECT_EQ(hits, 1) << technique;
      EXPECT_TRUE(PixelNear(image, 32, 20, {0, 0, 0, 255}, 0));
    }
  }
}

// Alpha blending uses One and Zero for alpha, so the target alpha becomes the material's 0.25 →
// 64. The colour is white × 0.25 over the blue clear × 0.75. That gives 64 for red and green, and
// 0.25 + 0.75 = 1 → 255 for blue.
TEST_F(EffectRenderTest, MaterialAlphaBlendsEveryTechnique) {
  gpu::BlendDesc desc;
  desc.renderTarget[0].blendEnable = true;
  desc.renderTarget[0].srcBlend = gpu::Blend::SrcAlpha;
  desc.renderTarget[0].destBlend = gpu::Blend::InvSrcAlpha;
  desc.renderTarget[0].srcBlendAlpha = gpu::Blend::One;
  desc.renderTarget[0].destBlendAlpha = gpu::Blend::Zero;
  std::unique_ptr<gpu::BlendState> blend;
  ASSERT_EQ(GetDevice().CreateBlendState(desc, blend), gpu::S_Ok);
  SetLight(0, 1.0f, 0.0f, {0, 0, 1});  // lit colour = vertex colour
  SetMaterial(1.0f, 1.0f, 0.25f);
  const float zero[4] = {0, 0, 0, 0};

  for (const char* technique : {"Light3PNC", "Light3PNCT", "Light3PC"}) {
    Clear({0, 0, 1, 1});
    GetContext().OMSetBlendState(blend.get(), zero, 0xffffffffu);
    const std::string name = technique;
    // Each technique takes its own vertex format, so the quad is built to match the technique's
    // name.
    if (name == "Light3PNC") Draw(technique, QuadPNC(-1, -1, 1, 1, {0, 0, -1}, {1, 1, 1, 1}), gpu::Topology::TriangleList);
    if (name == "Light3PNCT") Draw(technique, QuadPNCT(-1, -1, 1, 1, {1, 1, 1, 1}), gpu::Topology::TriangleList);
    if (name == "Light3PC") Draw(technique, QuadPC(-1, -1, 1, 1, {1, 1, 1, 1}), gpu::Topology::TriangleList);
    // The blend state is restored each time so no later draw in the fixture inherits it.
    GetContext().OMSetBlendState(nullptr, nullptr, 0xffffffffu);
    EXPECT_TRUE(PixelNear(ReadTarget(), 32, 32, {64, 64, 255, 64}, 2)) << technique;
  }
}

TEST_F(EffectRenderTest, TexturedQuadShowsTheTextureWhileTexturesAreOn) {
  // Texels are row by row, four bytes each. Each check below samples the middle of one quarter of
  // the target, and the tolerance of 12 allows for filtering toward neighbouring texels.
  const std::uint8_t texels[] = {255, 0, 0, 255, 0, 255, 0, 255,  // top row: red, green
                                 0, 0, 255, 255, 255, 255, 255, 255};  // bottom row: blue, white
  gpu::Texture2DDesc desc;
  desc.width = desc.height = 2;
  std::unique_ptr<gpu::Texture2D> texture;
  ASSERT_EQ(GetDevice().CreateTexture2D(desc, texels, texture), gpu::S_Ok);
  std::unique_ptr<gpu::ShaderResourceView> view;
  ASSERT_EQ(GetDevice().CreateShaderResourceView(std::move(texture), view), gpu::S_Ok);
  SetLight(0, 1.0f, 0.0f, {0, 0, 1});
  ScalarVariable* useTextures = mEffect->GetVariableByName("gUseTextures")->AsScalar();
  ShaderResourceVariable* diffuseMap = mEffect->GetVariableByName("gDiffuseMap")->AsShaderResource();
  ASSERT_EQ(diffuseMap->SetResource(view.get()), gpu::S_Ok);

  ASSERT_EQ(useTextures->SetBool(true), gpu::S_Ok);
  Clear({0, 0, 0, 1});
  Draw("Light3PNCT", QuadPNCT(-1, -1, 1, 1, {1, 1, 1, 1}), gpu::Topology::TriangleList);
  gpu::Image image = ReadTarget();
  EXPECT_TRUE(PixelNear(image, 16, 16, {255, 0, 0, 255}, 12));
  EXPECT_TRUE(PixelNear(image, 48, 16, {0, 255, 0, 255}, 12));
  EXPECT_TRUE(PixelNear(image, 16, 48, {0, 0, 255, 255}, 12));
  EXPECT_TRUE(PixelNear(image, 48, 48, {255, 255, 255, 255}, 12));

  ASSERT_EQ(useTextures->SetBool(false), gpu::S_Ok);
  Clear({0, 0, 0, 1});
  // With textures off the vertex colour shows: 0.5 × 255 = 127.5 rounds to 128.
  Draw("Light3PNCT", QuadPNCT(-1, -1, 1, 1, {1, 0.5f, 0, 1}), gpu::Topology::TriangleList);
  image = ReadTarget();
  EXPECT_TRUE(PixelNear(image, 16, 16, {255, 128, 0, 255}, 2));
  EXPECT_TRUE(PixelNear(image, 48, 48, {255, 128, 0, 255}, 2));
}

// Textures on and none bound: the texture reads as black, as an unbound view does in Direct3D.
TEST_F(EffectRenderTest, TexturesOnWithoutATextureDrawWithoutError) {
  SetLight(0, 1.0f, 0.0f, {0, 0, 1});
  SetMaterial(1.0f, 1.0f, 0.5f);
  // Drains earlier GL errors so the check after the draw sees only errors from this draw.
  while (glGetError() != GL_NO_ERROR) {
  }
  ASSERT_EQ(mEffect->GetVariableByName("gUseTextures")->AsScalar()->SetBool(true), gpu::S_Ok);
  ASSERT_EQ(mEffect->GetVariableByName("gDiffuseMap")->AsShaderResource()->SetResource(nullptr), gpu::S_Ok);
  Clear({0, 0, 0, 1});
  Draw("Light3PNCT", QuadPNCT(-1, -1, 1, 1, {1, 0.5f, 0, 1}), gpu::Topology::TriangleList);
  const gpu::Image image = ReadTarget();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  // The colour reads as black, and the alpha 128 matches the material's 0.5.
  EXPECT_TRUE(PixelNear(image, 32, 32, {0, 0, 0, 128}, 2));
}

// The variable keeps no dangling view: freeing the view it was given unbinds it,
// and the next draw reads black as with no texture at all.
TEST_F(EffectRenderTest, AViewFreedWhileSetOnTheVariableIsNoLongerSampled) {
  const std::uint8_t white[] = {255, 255, 255, 255};
  gpu::Texture2DDesc desc;
  desc.width = desc.height = 1;
  std::unique_ptr<gpu::Texture2D> texture;
  ASSERT_EQ(GetDevice().CreateTexture2D(desc, white, texture), gpu::S_Ok);
  std::unique_ptr<gpu::ShaderResourceView> view;
  ASSERT_EQ(GetDevice().CreateShaderResourceView(std::move(texture), view), gpu::S_Ok);
  SetLight(0, 1.0f, 0.0f, {0, 0, 1});
  SetMaterial(1.0f, 1.0f, 1.0f);
  ASSERT_EQ(mEffect->GetVariableByName("gUseTextures")->AsScalar()->SetBool(true), gpu::S_Ok);
  ASSERT_EQ(mEffect->GetVariableByName("gDiffuseMap")->AsShaderResource()->SetResource(view.get()), gpu::S_Ok);
  Clear({0, 0, 0, 1});
  Draw("Light3PNCT", QuadPNCT(-1, -1, 1, 1, {1, 1, 1, 1}), gpu::Topology::TriangleList);
  EXPECT_TRUE(PixelNear(ReadTarget(), 32, 32, {255, 255, 255, 255}, 2));
  // After the draw, slot 0 of the context holds the view set on the variable.
  EXPECT_EQ(GetContext().GetShaderResource(0), view.get());

  // Freeing the view clears slot 0 at once, before any further draw.
  view.reset();
  EXPECT_EQ(GetContext().GetShaderResource(0), nullptr);
  // A new view may take the freed one's address; the variable must not take it for its own.
  std::unique_ptr<gpu::Texture2D> other;
  ASSERT_EQ(GetDevice().CreateTexture2D(desc, white, other), gpu::S_Ok);
  std::unique_ptr<gpu::ShaderResourceView> otherView;
  ASSERT_EQ(GetDevice().CreateShaderResourceView(std::move(other), otherView), gpu::S_Ok);
  Clear({0, 0, 0, 1});
  Draw("Light3PNCT", QuadPNCT(-1, -1, 1, 1, {1, 1, 1, 1}), gpu::Topology::TriangleList);
  EXPECT_EQ(GetContext().GetShaderResource(0), nullptr);
  EXPECT_TRUE(PixelNear(ReadTarget(), 32, 32, {0, 0, 0, 255}, 2));
}

// Apply takes the variable values at the moment it runs, and DrawBound draws with whatever is
// bound. Values changed after an Apply therefore wait for the next Apply.
TEST_F(EffectRenderTest, ValuesSetAfterApplyTakeEffectAtTheNextApply) {
  const std::unique_ptr<gpu::BlendState> blend = AlphaBlend();
  ASSERT_NE(blend, nullptr);
  GetContext().OMSetBlendState(blend.get(), nullptr, 0xffffffffu);
  Pass* pass = mEffect->GetTechniqueByName("Light3PC")->GetPassByIndex(0);
  // Row-vector translation in the fourth row moves x by 10, well outside clip space, so nothing is
  // drawn.
  const float offScreen[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1};

  Clear({0, 0, 0, 1});
  ASSERT_EQ(pass->Apply(0, GetContext()), gpu::S_Ok);
  SetMaterial(1.0f, 1.0f, 0.25f);  // uniform block
  ASSERT_EQ(mEffect->GetVariableByName("gWorldViewProj")->AsMatrix()->SetMatrix(offScreen), gpu::S_Ok);  // uniform
  DrawBound(QuadPC(-1, -1, 1, 1, {1, 1, 1, 1}), gpu::Topology::TriangleList);
  EXPECT_TRUE(PixelNear(ReadTarget(), 32, 32, {255, 255, 255, 255}, 1));  // still the old values

  ASSERT_EQ(mEffect->GetVariableByName("gWorldViewProj")->AsMatrix()->SetMatrix(Identity), gpu::S_Ok);
  Clear({0, 0, 0, 1});
  ASSERT_EQ(pass->Apply(0, GetContext()), gpu::S_Ok);
  DrawBound(QuadPC(-1, -1, 1, 1, {1, 1, 1, 1}), gpu::Topology::TriangleList);
  // Alpha 0.25 over black gives 0.25 × 255 ≈ 64 in colour and in alpha.
  EXPECT_TRUE(PixelNear(ReadTarget(), 32, 32, {64, 64, 64, 64}, 2));

  ASSERT_EQ(mEffect->GetVariableByName("gWorldViewProj")->AsMatrix()->SetMatrix(offScreen), gpu::S_Ok);
  Clear({0, 0, 0, 1});
  ASSERT_EQ(pass->Apply(0, GetContext()), gpu::S_Ok);
  DrawBound(QuadPC(-1, -1, 1, 1, {1, 1, 1, 1}), gpu::Topology::TriangleList);
  EXPECT_TRUE(PixelNear(ReadTarget(), 32, 32, {0, 0, 0, 255}, 0));
  GetContext().OMSetBlendState(nullptr, nullptr, 0xffffffffu);
}

// Values set again unchanged stay as they are on the GPU; a value that differs in
// any byte, set whole or in part, reaches it at the next apply.
TEST_F(EffectRenderTest, ValuesSetAgainStayAndValuesThatDifferInAnyByteReachTheGpu) {
  const std::unique_ptr<gpu::BlendState> blend = AlphaBlend();
  ASSERT_NE(blend, nullptr);
  Variable* material = mEffect->GetVariableByName("gMaterial");
  MatrixVariable* worldViewProj = mEffect->GetVariableByName("gWorldViewProj")->AsMatrix();
  const float offScreen[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1};
  // Byte offset 28 is float 7, the w of gMaterial's second float4, where SetMaterial's alpha
  // lands. 0.25 gives grey 64 and 1.0 gives 255.
  const float opaque = 1.0f, quarter = 0.25f;
  const struct {
    const char* step;
    std::function<void()> set;
    int grey;  // of the quad over black, -1: not drawn
  } steps[] = {
      {"quarter alpha", [&] { SetMaterial(1.0f, 1.0f, 0.25f); }, 64},
      {"the same again", [&] { SetMaterial(1.0f, 1.0f, 0.25f); }, 64},
      {"alpha alone opaque", [&] { ASSERT_EQ(material->SetRawValue(&opaque, 28, 4), gpu::S_Ok); }, 255},
      {"alpha alone opaque again", [&] { ASSERT_EQ(material->SetRawValue(&opaque, 28, 4), gpu::S_Ok); }, 255},
      {"alpha alone back", [&] { ASSERT_EQ(material->SetRawValue(&quarter, 28, 4), gpu::S_Ok); }, 64},
      {"moved off the target", [&] { ASSERT_EQ(worldViewProj->SetMatrix(offScreen), gpu::S_Ok); }, -1},
      {"moved off again", [&] { ASSERT_EQ(worldViewProj->SetMatrix(offScreen), gpu::S_Ok); }, -1},
      {"moved back", [&] { ASSERT_EQ(worldViewProj->SetMatrix(Identity), gpu::S_Ok); }, 64},
  };
  for (const auto& s : steps) {
    // An ASSERT inside a step's lambda returns only from the lambda; the loop still draws and
    // checks.
    s.set();
    Clear({0, 0, 0, 1});
    GetContext().OMSetBlendState(blend.get(), nullptr, 0xffffffffu);
    Draw("Light3PC", QuadPC(-1, -1, 1, 1, {1, 1, 1, 1}), gpu::Topology::TriangleList);
    GetContext().OMSetBlendState(nullptr, nullptr, 0xffffffffu);
    // A step marked -1 draws nothing, so the pixel must stay at the opaque black clear.
    const int grey = s.grey < 0 ? 0 : s.grey;
    EXPECT_TRUE(PixelNear(ReadTarget(), 32, 32, {grey, grey, grey, s.grey < 0 ? 255 : grey}, 2)) << s.step;
  }
}

// The textured passes are built as one program for each value of gUseTextures.
// Over a varied perspective scene with three lights they draw the very pixels of
// the same effect compiled without the branch, which tests the bool as it draws.
TEST_F(EffectRenderTest, TexturedPassesDrawThePixelsOfOneProgramTestingTheBoolAtRunTime) {
  std::string source = FileBytes(EFFECTS_SOURCE);
  const std::string branch = " branch gUseTextures";
  int removed = 0;
  // The search restarts at the erase position because the following text has moved there.
  for (auto at = source.find(branch); at != std::string::npos; at = source.find(branch, at), ++removed)
    source.erase(at, branch.size());
  // The test relies on exactly three branch markers in the source.
  ASSERT_EQ(removed, 3);
  const auto path = TemporaryFolder("unbranched") / "Effects.fx";
  WriteText(path, source);
  std::unique_ptr<Effect> unbranched;
  std::string errors;
  ASSERT_EQ(CreateEffectFromFile(path.string(), GetDevice(), unbranched, &errors), gpu::S_Ok) << errors;

  // Positions 2 to 6 in front of the eye through a perspective matrix, normals of
  // every length (zero too), colours a little past 1, uvs past the texture's edges.
  std::mt19937 random(23);
  const auto uniform = [&](float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); };
  std::vector<VertexPNCT> vertices;
  // 400 triangles, 1200 vertices. Two in three use one face normal scaled by 3, so it is not of
  // unit length. Every third triangle gets random per-vertex normals instead. Every twentieth
  // triangle has zero normals, which overrides either choice.
  for (int t = 0; t < 400; ++t) {
    const float cx = uniform(-2.5f, 2.5f), cy = uniform(-2.5f, 2.5f), cz = uniform(2.0f, 6.0f);
    const bool flat = t % 3 != 0;
    const std::array<float, 3> faceNormal = {uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)};
    for (int k = 0; k < 3; ++k) {
      VertexPNCT v{};
      const float position[3] = {cx + uniform(-0.6f, 0.6f), cy + uniform(-0.6f, 0.6f), cz + uniform(-0.3f, 0.3f)};
      std::copy(position, position + 3, v.position);
      for (int c = 0; c < 3; ++c) v.normal[c] = t % 20 == 0 ? 0.0f : flat ? faceNormal[c] * 3.0f : uniform(-1, 1);
      for (int c = 0; c < 3; ++c) v.color[c] = uniform(0.0f, 1.2f);
      v.color[3] = uniform(0.0f, 1.0f);
      v.texCoord[0] = uniform(-0.5f, 1.5f);
      v.texCoord[1] = uniform(-0.5f, 1.5f);
      vertices.push_back(v);
    }
  }
  const auto vertexBuffer =
      MakeBuffer(gpu::BindVertexBuffer, vertices.data(), vertices.size() * sizeof(VertexPNCT));
  std::vector<std::uint8_t> texels(8 * 8 * 4);
  // The low 8 bits of each generator output fill the 8 × 8 RGBA texture.
  for (auto& texel : texels) texel = static_cast<std::uint8_t>(random() & 0xff);
  gpu::Texture2DDesc desc;
  desc.width = desc.height = 8;
  std::unique_ptr<gpu::Texture2D> texture;
  ASSERT_EQ(GetDevice().CreateTexture2D(desc, texels.data(), texture), gpu::S_Ok);
  std::unique_ptr<gpu::ShaderResourceView> view;
  ASSERT_EQ(GetDevice().CreateShaderResourceView(std::move(texture), view), gpu::S_Ok);

  // As row vectors: z_clip = z × 10/9 − 10/9 and w = z. At z = 1, depth is 0/1 = 0; at z = 10,
  // depth is 10/10 = 1. So near is 1, far is 10, and every vertex lies between them.
  const float perspective[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 10.0f / 9, 1, 0, 0, -10.0f / 9, 0};
  // A rotation about z with cosine 0.8 and sine 0.6, then a translation of (0.5, 1, -0.25).
  const float world[16] = {0.8f, 0.6f, 0, 0, -0.6f, 0.8f, 0, 0, 0, 0, 1, 0, 0.5f, 1, -0.25f, 1};
  // For a pure rotation the inverse transpose is the rotation itself, with the translation
  // dropped.
  const float worldInvTranspose[16] = {0.8f, 0.6f, 0, 0, -0.6f, 0.8f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const float texTransform[16] = {2, 0, 0, 0, 0, 1.5f, 0, 0, 0, 0, 1, 0, 0.25f, -0.125f, 0, 1};
  const float eye[3] = {0.3f, -0.2f, -1.0f};
  // Three lights of four float4s each. The last float4 holds a direction with w 0; 0.57735 is
  // about 1/√3, so those directions have unit length.
  const float lights[48] = {0.2f, 0.25f, 0.3f, 1, 0.6f, 0.5f, 0.4f, 1, 0.5f, 0.5f, 0.5f, 1, 0.57735f, -0.57735f, 0.57735f, 0,
                            0.1f, 0.1f, 0.1f, 1, 0.3f, 0.4f, 0.5f, 1, 0.9f, 0.2f, 0.2f, 1, -0.57735f, -0.57735f, 0.57735f, 0,
                            0.05f, 0.1f, 0.0f, 1, 0.4f, 0.4f, 0.2f, 1, 0.2f, 0.6f, 0.9f, 1, 0.0f, -0.707f, -0.707f, 0};
  // Index 7 (byte 28) is the alpha, 0.75, and index 11 is the power slot, 12, as in the specular
  // test.
  const float material[16] = {0.5f, 0.6f, 0.7f, 1, 0.8f, 0.7f, 0.6f, 0.75f, 0.9f, 0.8f, 0.7f, 12, 0, 0, 0, 0};
  // Sets every variable on the given effect before each draw, so both effects draw from identical
  // state.
  const auto render = [&](Effect& e, const char* technique, bool useTextures, const gpu::ShaderResourceView* map) {
    EXPECT_EQ(e.GetVariableByName("gWorldViewProj")->AsMatrix()->SetMatrix(perspective), gpu::S_Ok);
    EXPECT_EQ(e.GetVariableByName("gWorld")->AsMatrix()->SetMatrix(world), gpu::S_Ok);
    EXPECT_EQ(e.GetVariableByName("gWorldInvTranspose")->AsMatrix()->SetMatrix(worldInvTranspose), gpu::S_Ok);
    EXPECT_EQ(e.GetVariableByName("gTexTransform")->AsMatrix()->SetMatrix(texTransform), gpu::S_Ok);
    EXPECT_EQ(e.GetVariableByName("gEyePosW")->SetRawValue(eye, 0, sizeof eye), gpu::S_Ok);
    EXPECT_EQ(e.GetVariableByName("gDirLights")->SetRawValue(lights, 0, sizeof lights), gpu::S_Ok);
    EXPECT_EQ(e.GetVariableByName("gMaterial")->SetRawValue(material, 0, sizeof material), gpu::S_Ok);
    EXPECT_EQ(e.GetVariableByName("gUseTextures")->AsScalar()->SetBool(useTextures), gpu::S_Ok);
    EXPECT_EQ(e.GetVariableByName("gDiffuseMap")->AsShaderResource()->SetResource(map), gpu::S_Ok);
    Clear({0, 0, 0, 1});
    gpu::Context& context = GetContext();
    EXPECT_EQ(e.GetTechniqueByName(technique)->GetPassByIndex(0)->Apply(0, context), gpu::S_Ok);
    context.IASetInputLayout(mLayoutPNCT.get());
    context.IASetVertexBuffer(0, vertexBuffer.get(), sizeof(VertexPNCT), 0);
    context.IASetPrimitiveTopology(gpu::Topology::TriangleList);
    context.Draw(static_cast<unsigned>(vertices.size()), 0);
    return ReadTarget();
  };
  const struct {
    bool useTextures;
    const gpu::ShaderResourceView* map;
  } cases[] = {{false, nullptr}, {false, view.get()}, {true, view.get()}, {true, nullptr}};
  for (const char* technique : {"Light1PNCT", "Light2PNCT", "Light3PNCT"}) {
    for (const auto& c : cases) {
      const gpu::Image branched = render(*mEffect, technique, c.useTextures, c.map);
      const gpu::Image tested = render(*unbranched, technique, c.useTextures, c.map);
      std::set<std::uint32_t> colours;
      std::size_t differing = 0;
      // Compares each pixel's four bytes exactly. The set of distinct colours shows the scene is
      // varied enough for the comparison to mean something.
      for (std::size_t p = 0; p + 3 < branched.rgba.size(); p += 4) {
        std::uint32_t rgba = 0;
        std::memcpy(&rgba, &branched.rgba[p], 4);
        colours.insert(rgba);
        differing += std::memcmp(&branched.rgba[p], &tested.rgba[p], 4) != 0 ? 1 : 0;
      }
      EXPECT_GT(colours.size(), 50u) << technique << " " << c.useTextures;  // the scene shows its variety
      EXPECT_EQ(differing, 0u) << technique << " textures " << c.useTextures << " map " << (c.map != nullptr);
    }
  }
}

TEST_F(EffectRenderTest, RowVectorMatricesMoveGeometryAsDirect3DDoes) {
  // Translation in the fourth row: (x, y, z, 1) * M moves right by 0.5.
  const float right[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, 0, 0, 1};
  // The quad spans -0.25 to 0.25 and moves to 0.25 to 0.75. Its centre, clip x 0.5, is sampled at
  // column 48, while the old centre column 32 must now be black.
  ASSERT_EQ(mEffect->GetVariableByName("gWorldViewProj")->AsMatrix()->SetMatrix(right), gpu::S_Ok);
  Clear({0, 0, 0, 1});
  Draw("Light3PC", QuadPC(-0.25f, -0.25f, 0.25f, 0.25f, {1, 1, 1, 1}), gpu::Topology::TriangleList);
  const gpu::Image image = ReadTarget();
  EXPECT_TRUE(PixelNear(image, 48, 32, {255, 255, 255, 255}, 1));
  EXPECT_TRUE(PixelNear(image, 32, 32, {0, 0, 0, 255}, 0));
}

}  // namespace
}  // namespace fx::test
