// Making effects from compiled bytes and from source files, and their failures.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/fx/EffectFactory.h"
#include "platform/fx/EffectSource.h"
#include "platform/fx/FxoFormat.h"
#include "tests/render/fx/EffectTestSupport.h"
#include "tests/support/files/NotRegularFiles.h"

namespace fx::test {
namespace {

using gpu::test::PixelNear;
using ::testing::HasSubstr;

class EffectLoadTest : public gpu::test::HeadlessFixture {
 protected:
  // Clears to black and draws a white position-and-colour quad over the whole
  // target with the pass, its layout taken from the technique's first pass.
  void DrawScreenQuad(Effect& effect, const char* technique, unsigned passIndex) {
    // Each vertex is three floats of position at byte 0 and four floats of colour at byte 12,
    // because 3 × 4 bytes come before the colour; the stride passed below is the size of one quad
    // element.
    const gpu::InputElementDesc elements[] = {{"POSITION", 0, gpu::Format::R32G32B32_Float, 0, 0},
                                              {"COLOR", 0, gpu::Format::R32G32B32A32_Float, 0, 12}};
    PassDesc pass;
    // The ASSERTs inside this void helper return only from the helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    ASSERT_EQ(effect.GetTechniqueByName(technique)->GetPassByIndex(0)->GetDesc(&pass), gpu::S_Ok);
    std::unique_ptr<gpu::InputLayout> layout;
    ASSERT_EQ(GetDevice().CreateInputLayout(elements, 2, *pass.inputSignature, layout), gpu::S_Ok);
    const auto quad = QuadPC(-1, -1, 1, 1, {1, 1, 1, 1});
    auto buffer = MakeBuffer(gpu::BindVertexBuffer, quad.data(), quad.size() * sizeof quad[0]);
    // Culling is off so the quad is drawn whatever the winding order of its triangles.
    gpu::RasterizerDesc raster;
    raster.cullMode = gpu::CullMode::None;
    std::unique_ptr<gpu::RasterizerState> noCull;
    ASSERT_EQ(GetDevice().CreateRasterizerState(raster, noCull), gpu::S_Ok);

    Clear({0, 0, 0, 1});
    gpu::Context& context = GetContext();
    context.RSSetState(noCull.get());
    // Apply binds the pass's programs and current variable values before the input layout and
    // vertex buffer are set, and before the draw.
    ASSERT_EQ(effect.GetTechniqueByName(technique)->GetPassByIndex(passIndex)->Apply(0, context), gpu::S_Ok);
    context.IASetInputLayout(layout.get());
    context.IASetVertexBuffer(0, buffer.get(), sizeof quad[0], 0);
    context.IASetPrimitiveTopology(gpu::Topology::TriangleList);
    // Six vertices in a triangle list make the quad's two triangles.
    context.Draw(6, 0);
  }
};

// Every prefix of a valid compiled effect must fail, from empty up to all but its last byte. Each
// must leave the output pointer null and give the truncation message.
TEST_F(EffectLoadTest, TruncatedOrGarbageCompiledEffectsFailWithAMessage) {
  const auto bytes = ReadBytes("FX/Effects.fxo");
  ASSERT_GT(bytes.size(), 100u);
  std::vector<std::size_t> sizes = {0, 1, 4, 7, 8, 12, 30, 100, bytes.size() / 2, bytes.size() - 1};
  for (const std::size_t size : sizes) {
    std::unique_ptr<Effect> effect;
    std::string errors;
    EXPECT_EQ(CreateEffectFromMemory(bytes.data(), size, 0, GetDevice(), effect, &errors), gpu::E_Fail) << size;
    EXPECT_EQ(effect, nullptr);
    EXPECT_THAT(errors, HasSubstr("not a valid compiled effect")) << size;
  }
  std::vector<std::uint8_t> garbage(5000);
  // A fixed byte pattern, i × 37 + 11 kept to its low 8 bits, gives 5000 repeatable bytes. These
  // must be refused with a message about the missing header rather than the truncation one.
  for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<std::uint8_t>(i * 37 + 11);
  std::unique_ptr<Effect> effect;
  std::string errors;
  EXPECT_EQ(CreateEffectFromMemory(garbage.data(), garbage.size(), 0, GetDevice(), effect, &errors), gpu::E_Fail);
  EXPECT_THAT(errors, HasSubstr("no effect header"));
  // A null buffer of size zero with no error string must still fail, so errors is optional for the
  // caller.
  EXPECT_EQ(CreateEffectFromMemory(nullptr, 0, 0, GetDevice(), effect, nullptr), gpu::E_Fail);
}

// Decodes the compiled tables, damages the first program's fragment text, and encodes them again.
// The load must fail in the shader compile, not in the format check.
TEST_F(EffectLoadTest, DamagedShaderTextReportsTheSourceLine) {
  const auto bytes = ReadBytes("FX/Effects.fxo");
  CompiledEffect tables;
  std::string error;
  ASSERT_TRUE(DeserializeEffect(bytes.data(), bytes.size(), tables, &error)) << error;
  std::string& fragment = tables.programs.at(0).fragment;
  // The call is inserted just before the last '}' in the fragment text, so the result is still
  // well-formed braces but calls an undeclared function.
  fragment.insert(fragment.rfind("}"), "undefinedCall();\n");
  const auto damaged = SerializeEffect(tables);
  std::unique_ptr<Effect> effect;
  std::string errors;
  EXPECT_EQ(CreateEffectFromMemory(damaged.data(), damaged.size(), 0, GetDevice(), effect, &errors), gpu::E_Fail);
  EXPECT_EQ(effect, nullptr);
  // The message must carry the source file name, a line number, "error:" and the bad identifier.
  EXPECT_THAT(errors, testing::ContainsRegex("Effects\\.fx:[0-9]+: error: .*undefinedCall"));
}

TEST_F(EffectLoadTest, SourceFileCompilesAtRunTime) {
  std::unique_ptr<Effect> effect;
  std::string errors;
  ASSERT_EQ(CreateEffectFromFile(EFFECTS_SOURCE, GetDevice(), effect, &errors), gpu::S_Ok) << errors;
  EXPECT_TRUE(effect->GetTechniqueByName("Light2PNCT")->IsValid());

  // The same output pointer still holds the effect from the first call, so this checks that a
  // failed load resets it to null.
  EXPECT_EQ(CreateEffectFromFile("no/such/Pentaro.fx", GetDevice(), effect, &errors), gpu::E_Fail);
  EXPECT_EQ(effect, nullptr);
  EXPECT_THAT(errors, HasSubstr("no/such/Pentaro.fx: cannot open the file"));
}

// A source name that is no regular file (the legacy viewer's "Pentaro.fx" as a pipe
// or a device) is refused at once, without waiting.
TEST_F(EffectLoadTest, ASourceThatIsNoRegularFileIsRefusedAtOnce) {
  // The process id keeps parallel test processes apart, and the first remove_all clears anything
  // an earlier run left behind.
  const auto folder = std::filesystem::path(::testing::TempDir()) / ("fx-not-regular-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  {
    // The inner scope destroys the NotRegularFiles entries before the folder is removed below.
    NotRegularFiles kinds(folder, ".fx");
    for (const std::filesystem::path& path : kinds.Paths()) {
      SCOPED_TRACE(path.filename().string());
      std::string text, errors;
      EXPECT_FALSE(kinds.WithinSeconds(path.string(), [&] { return ReadSourceFile(path.string(), text, &errors); }));
      // A refused source leaves the text empty and names the path in the same message a missing
      // file gives.
      EXPECT_TRUE(text.empty());
      EXPECT_THAT(errors, HasSubstr(path.string() + ": cannot open the file"));
    }
  }
  std::filesystem::remove_all(folder);
}

// An effect of the legacy viewer's shape: arrays of vectors, a scalar, two passes.
constexpr const char* ArrayEffect = R"(float4x4 World
float4 vLightDir[2]
float4 vLightColor[2]
float AmbientIntensity
Texture2D txDiffuse

vertex VS
in vec3 pos : POSITION;
in vec4 color : COLOR;
out vec4 c;
void main() { c = color; gl_Position = World * vec4(pos, 1.0); }
end

fragment PS
in vec4 c;
out vec4 result;
void main() { result = vec4(vLightDir[1].xyz * AmbientIntensity, 1.0) + vLightColor[0] * c; }
end

technique Render
  pass 0 vertex VS fragment PS
  pass 1 vertex VS fragment PS
end
technique RenderLight
  pass 0 vertex VS fragment PS
end
)";

// Loads an effect written to a temporary file, then sets each array through its typed variable. It
// draws pass 1 of Render to show which array element the shader reads.
TEST_F(EffectLoadTest, ArraysOfVectorsReachTheShader) {
  const auto folder = TemporaryFolder("arrays");
  WriteText(folder / "Pentaro.fx", ArrayEffect);
  std::unique_ptr<Effect> effect;
  std::string errors;
  ASSERT_EQ(CreateEffectFromFile((folder / "Pentaro.fx").string(), GetDevice(), effect, &errors), gpu::S_Ok) << errors;
  TechniqueDesc desc;
  ASSERT_EQ(effect->GetTechniqueByName("Render")->GetDesc(&desc), gpu::S_Ok);
  EXPECT_EQ(desc.passes, 2u);

  // Element 0 of vLightDir is (9, 9, 9, 1) and element 1 is (0.2, 0.4, 0.8, 1). The shader reads
  // vLightDir[1].xyz × AmbientIntensity; the zero colours add nothing. That gives 0.2 × 255 = 51,
  // 0.4 × 255 = 102 and 0.8 × 255 = 204. Reading element 0 would saturate to 255.
  const float directions[8] = {9, 9, 9, 1, 0.2f, 0.4f, 0.8f, 1};
  const float colours[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(effect->GetVariableByName("World")->AsMatrix()->SetMatrix(Identity), gpu::S_Ok);
  ASSERT_EQ(effect->GetVariableByName("vLightDir")->AsVector()->SetFloatVectorArray(directions, 0, 2), gpu::S_Ok);
  ASSERT_EQ(effect->GetVariableByName("vLightColor")->AsVector()->SetFloatVectorArray(colours, 0, 2), gpu::S_Ok);
  // Starting at element 1 with a count of 2 reaches past the two-element array, so the call must
  // fail. The pixel check below shows it wrote nothing, because element 1 would otherwise become
  // 9s.
  EXPECT_NE(effect->GetVariableByName("vLightDir")->AsVector()->SetFloatVectorArray(directions, 1, 2), gpu::S_Ok);
  ASSERT_EQ(effect->GetVariableByName("AmbientIntensity")->AsScalar()->SetFloat(1.0f), gpu::S_Ok);
  // txDiffuse is declared but used by neither shader, yet it is still found as a valid
  // shader-resource variable.
  EXPECT_TRUE(effect->GetVariableByName("txDiffuse")->AsShaderResource()->IsValid());

  ASSERT_NO_FATAL_FAILURE(DrawScreenQuad(*effect, "Render", 1));
  EXPECT_TRUE(PixelNear(ReadTarget(), 32, 32, {51, 102, 204, 255}, 2));
}

// The geometry shader halves each vertex's x and y, so the full-target quad covers only the middle
// half of the target in each direction. The centre turns green and the corner stays at the black
// clear.
TEST_F(EffectLoadTest, GeometryStageRunsBetweenVertexAndFragment) {
  const std::string source = R"(float4 tint
vertex VS
in vec3 pos : POSITION;
void main() { gl_Position = vec4(pos, 1.0); }
end
geometry GS
layout(triangles) in;
layout(triangle_strip, max_vertices = 3) out;
void main() {
  for (int i = 0; i < 3; ++i) { gl_Position = gl_in[i].gl_Position * vec4(0.5, 0.5, 1.0, 1.0); EmitVertex(); }
  EndPrimitive();
}
end
fragment PS
out vec4 c;
void main() { c = tint; }
end
technique Shrink
  pass 0 vertex VS geometry GS fragment PS
end
)";
  const auto folder = TemporaryFolder("geometry");
  WriteText(folder / "shrink.fx", source);
  std::unique_ptr<Effect> effect;
  std::string errors;
  ASSERT_EQ(CreateEffectFromFile((folder / "shrink.fx").string(), GetDevice(), effect, &errors), gpu::S_Ok) << errors;
  // The fragment stage outputs tint alone, so the helper's white vertex colour does not appear.
  const float tint[4] = {0, 1, 0, 1};
  ASSERT_EQ(effect->GetVariableByName("tint")->AsVector()->SetFloatVector(tint), gpu::S_Ok);
  ASSERT_NO_FATAL_FAILURE(DrawScreenQuad(*effect, "Shrink", 0));
  const gpu::Image image = ReadTarget();
  EXPECT_TRUE(PixelNear(image, 32, 32, {0, 255, 0, 255}, 1));
  EXPECT_TRUE(PixelNear(image, 4, 4, {0, 0, 0, 255}, 0));  // outside the shrunk quad
}

TEST_F(EffectLoadTest, ProgramFaultsNameTheSourceLine) {
  const std::string stages = "vertex VS\nin vec3 p : POSITION;\nvoid main() { gl_Position = vec4(p, 1.0); }\nend\n";
  const struct {
    std::string source;
    std::string message;
  } cases[] = {
      {"float4 a\n" + stages + "fragment FS\nout vec4 c;\nvoid main() { c = a * b; }\nend\n",
       "bad.fx:8: error:"},
      {stages + "fragment FS\nuniform vec4 hidden;\nout vec4 c;\nvoid main() { c = hidden; }\nend\n",
       "uniform \"hidden\" is not a variable of the effect"},
      {"raw vec4 block size 32\n" + stages + "fragment FS\nout vec4 c;\nvoid main() { c = block; }\nend\n",
       "raw variable \"block\" is declared with 32 bytes but its GLSL block has 16"},
  };
  const auto folder = TemporaryFolder("faults");
  for (const auto& c : cases) {
    // Every case gets the same one-pass technique T and overwrites bad.fx before its load.
    WriteText(folder / "bad.fx", c.source + "technique T\n  pass 0 vertex VS fragment FS\nend\n");
    std::unique_ptr<Effect> effect;
    std::string errors;
    EXPECT_EQ(CreateEffectFromFile((folder / "bad.fx").string(), GetDevice(), effect, &errors), gpu::E_Fail);
    EXPECT_EQ(effect, nullptr);
    EXPECT_THAT(errors, HasSubstr(c.message));
  }
}

}  // namespace
}  // namespace fx::test
