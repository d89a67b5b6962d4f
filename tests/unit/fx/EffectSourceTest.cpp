/*
 * Checks that the effect-source parser turns text into a CompiledEffect of variables, programs and
 * techniques. A fixture parses Effects.fx once per test and asserts on its variable types and
 * sizes, on each technique's vertex inputs, and on how passes share programs and branch on
 * gUseTextures. Small inline sources then pin the generated GLSL text: version line, defines,
 * declarations and #line markers. They also pin the branch programs and the exact "file:line"
 * messages for malformed input, including empty and binary bytes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/fx/EffectSource.h"
#include "tests/support/files/FileBytes.h"

namespace fx {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// SetUp runs before every test, so each test gets a freshly parsed effect; the ASSERT there stops
// the test with the parser's messages when the file does not parse.
class EffectSourceOfEffectsFxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string errors;
    ASSERT_TRUE(ParseEffectSource(FileBytes(EFFECTS_SOURCE), "Effects.fx", mEffect, &errors)) << errors;
  }
  // A linear search that returns the first variable of that name, or nullptr so that callers can
  // ASSERT_NE before dereferencing; the pointer stays valid only while mEffect.variables is not
  // changed.
  const VariableDecl* Variable(const std::string& name) const {
    for (const auto& v : mEffect.variables) {
      if (v.name == name) return &v;
    }
    return nullptr;
  }
  const TechniqueDecl* Technique(const std::string& name) const {
    for (const auto& t : mEffect.techniques) {
      if (t.name == name) return &t;
    }
    return nullptr;
  }
  CompiledEffect mEffect;
};

// The byte sizes follow from the element type, for example float4x4 is 16 floats of 4 bytes, 64,
// and float3 is 12; a bool takes 4 bytes and the texture reports 0.
TEST_F(EffectSourceOfEffectsFxTest, DeclaresTheTwelveVariablesWithTheirTypesAndSizes) {
  const struct {
    const char* name;
    VariableType type;
    unsigned bytes;
  } expected[] = {
      {"gWorldViewProj", VariableType::Float4x4, 64}, {"gWorld", VariableType::Float4x4, 64},
      {"gWorldInvTranspose", VariableType::Float4x4, 64}, {"gTexTransform", VariableType::Float4x4, 64},
      {"gEyePosW", VariableType::Float3, 12},         {"gFogColor", VariableType::Float4, 16},
      {"gFogStart", VariableType::Float, 4},          {"gFogRange", VariableType::Float, 4},
      {"gUseTextures", VariableType::Bool, 4},        {"gDirLights", VariableType::Raw, 192},
      {"gMaterial", VariableType::Raw, 64},           {"gDiffuseMap", VariableType::Texture2D, 0},
  };
  // The count is checked apart from the lookups, so an extra variable fails the test even when
  // every expected name is found.
  EXPECT_EQ(mEffect.variables.size(), std::size(expected));
  for (const auto& e : expected) {
    const VariableDecl* v = Variable(e.name);
    ASSERT_NE(v, nullptr) << e.name;
    EXPECT_EQ(v->type, e.type) << e.name;
    EXPECT_EQ(v->byteSize, e.bytes) << e.name;
  }
}

// Each technique's inputs are read from the vertex program of its single pass, in declaration
// order; PNC, PNCT and PC name the semantics expected, all with index 0.
TEST_F(EffectSourceOfEffectsFxTest, NineTechniquesTakeTheInputsOfTheirSuffix) {
  using Inputs = std::vector<std::pair<std::string, unsigned>>;
  const Inputs pnc = {{"POSITION", 0}, {"NORMAL", 0}, {"COLOR", 0}};
  const Inputs pnct = {{"POSITION", 0}, {"NORMAL", 0}, {"COLOR", 0}, {"TEXCOORD", 0}};
  const Inputs pc = {{"POSITION", 0}, {"COLOR", 0}};
  const std::pair<const char*, Inputs> expected[] = {
      {"Light1PNC", pnc},   {"Light2PNC", pnc},   {"Light3PNC", pnc}, {"Light1PNCT", pnct}, {"Light2PNCT", pnct},
      {"Light3PNCT", pnct}, {"Light1PC", pc},     {"Light2PC", pc},   {"Light3PC", pc},
  };
  EXPECT_EQ(mEffect.techniques.size(), std::size(expected));
  for (const auto& [name, inputs] : expected) {
    const TechniqueDecl* t = Technique(name);
    ASSERT_NE(t, nullptr) << name;
    ASSERT_EQ(t->passes.size(), 1u) << name;
    EXPECT_EQ(t->passes[0].name, "0");
    Inputs actual;
    // programs.at throws on a pass index that points past the program table, which fails the test
    // instead of reading out of range.
    for (const auto& input : mEffect.programs.at(t->passes[0].program).inputs) {
      actual.emplace_back(input.semanticName, input.semanticIndex);
    }
    EXPECT_EQ(actual, inputs) << name;
  }
}

TEST_F(EffectSourceOfEffectsFxTest, PassesOfIdenticalCodeShareOneProgram) {
  // Gives ~0u when the technique is missing or has no pass, so a lookup failure shows up as a
  // mismatched index.
  const auto program = [&](const char* name) {
    const TechniqueDecl* t = Technique(name);
    return t != nullptr && !t->passes.empty() ? t->passes.front().program : ~0u;
  };
  EXPECT_EQ(program("Light1PC"), program("Light3PC"));
  EXPECT_NE(program("Light1PNC"), program("Light3PNC"));
  EXPECT_EQ(mEffect.programs.size(), 10u);  // the textured passes have one program for each gUseTextures
}

// For a branched pass, program is the variant with the bool false and programWhenTrue the variant
// with it true. In both, the bool is a compile-time constant instead of a uniform, so the on
// variant's vertex stage must not declare it as a uniform.
TEST_F(EffectSourceOfEffectsFxTest, TexturedPassesBranchOnUseTexturesAndReadTheUvOnlyWhenItIsOn) {
  for (const char* name : {"Light1PNCT", "Light2PNCT", "Light3PNCT"}) {
    const TechniqueDecl* t = Technique(name);
    ASSERT_NE(t, nullptr);
    const PassDecl& pass = t->passes.at(0);
    EXPECT_EQ(pass.branch, "gUseTextures") << name;
    ASSERT_NE(pass.program, pass.programWhenTrue) << name;
    const ProgramSource& off = mEffect.programs.at(pass.program);
    const ProgramSource& on = mEffect.programs.at(pass.programWhenTrue);
    EXPECT_THAT(off.fragment, HasSubstr("const bool gUseTextures = false;")) << name;
    EXPECT_THAT(on.fragment, HasSubstr("const bool gUseTextures = true;")) << name;
    EXPECT_THAT(on.vertex, Not(HasSubstr("uniform bool gUseTextures"))) << name;
  }
  // Untextured techniques carry an empty branch, meaning only program is used.
  for (const char* name : {"Light3PNC", "Light3PC"}) {
    const TechniqueDecl* t = Technique(name);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->passes.at(0).branch, "") << name;
  }
}

// The source runs declarations first, then vertex and fragment blocks each closed by "end", then
// techniques whose pass lines name the blocks and extra settings. The two passes differ only in
// their defines, which is why two programs come out.
TEST(EffectSource, BuildsStagesWithVersionDefinesDeclarationsAndSourceLines) {
  const std::string source =
      "float4x4 gWorld\n"                       // 1
      "float4 vLightDir[2]\n"                   // 2
      "raw Material gMaterial size 64\n"        // 3
      "Texture2D txDiffuse\n"                   // 4
      "vertex VS\n"                             // 5
      "in vec3 pos : POSITION;\n"               // 6
      "in vec2 uv : texcoord1;\n"               // 7
      "void main() { gl_Position = gWorld * vec4(pos, 1.0); }\n"
      "end\n"
      "fragment FS\n"
      "out vec4 c;\n"
      "void main() { c = vLightDir[1]; }\n"
      "end\n"
      "technique Render\n"
      "  pass 0 vertex VS fragment FS define COUNT=2 define FLAG\n"
      "  pass 1 vertex VS fragment FS\n"
      "end\n";
  CompiledEffect effect;
  std::string errors;
  ASSERT_TRUE(ParseEffectSource(source, "t.fx", effect, &errors)) << errors;
  ASSERT_EQ(effect.programs.size(), 2u);
  const std::string& vertex = effect.programs[0].vertex;
  // rfind with position 0 only matches at the start, so this is a starts-with check: the version
  // line, then the pass's defines in order, with "define FLAG" giving "#define FLAG " and its
  // trailing space.
  EXPECT_EQ(vertex.rfind("#version 330 core\n#define COUNT 2\n#define FLAG \n", 0), 0u) << vertex;
  EXPECT_THAT(vertex, HasSubstr("#line 1 0\nuniform mat4 gWorld;\n"));
  EXPECT_THAT(vertex, HasSubstr("#line 2 0\nuniform vec4 vLightDir[2];\n"));
  // A raw declaration becomes a std140 uniform block named "fx_" plus the variable, holding the
  // declared GLSL type.
  EXPECT_THAT(vertex, HasSubstr("layout(std140) uniform fx_gMaterial { Material gMaterial; };"));
  EXPECT_THAT(vertex, HasSubstr("uniform sampler2D txDiffuse;"));
  // The semantic suffix is stripped from input lines, and the whole run of inputs is marked with
  // the line of the first one, 6.
  EXPECT_THAT(vertex, HasSubstr("#line 6 0\nin vec3 pos;\nin vec2 uv;\n"));
  EXPECT_THAT(effect.programs[0].fragment, HasSubstr("#line 11 0\nout vec4 c;"));
  ASSERT_EQ(effect.programs[0].inputs.size(), 2u);
  // "texcoord1" is split into the upper-case name TEXCOORD and index 1.
  EXPECT_EQ(effect.programs[0].inputs[1].attributeName, "uv");
  EXPECT_EQ(effect.programs[0].inputs[1].semanticName, "TEXCOORD");
  EXPECT_EQ(effect.programs[0].inputs[1].semanticIndex, 1u);
  ASSERT_EQ(effect.techniques.at(0).passes.size(), 2u);
  // vLightDir is float4 with 2 elements: 2 × 16 bytes gives 32.
  EXPECT_EQ(effect.variables.at(1).elements, 2u);
  EXPECT_EQ(effect.variables.at(1).byteSize, 32u);
}

// Pass 0 of T branches on gOn and so yields two programs; pass 1 is plain. U's branched pass has
// the same code as T's pass 0, so it reuses those programs, 3 in all.
TEST(EffectSource, ABranchBuildsOneProgramForEachValueOfItsBool) {
  const std::string source =
      "bool gOn\n"
      "float gScale\n"
      "vertex VS\nin vec3 p : POSITION;\nvoid main() { gl_Position = vec4(p * gScale, 1.0); }\nend\n"
      "fragment FS\nout vec4 c;\nvoid main() { c = gOn ? vec4(1.0) : vec4(0.0); }\nend\n"
      "technique T\n  pass 0 vertex VS fragment FS branch gOn\n  pass 1 vertex VS fragment FS\nend\n"
      "technique U\n  pass 0 vertex VS fragment FS branch gOn\nend\n";
  CompiledEffect effect;
  std::string errors;
  ASSERT_TRUE(ParseEffectSource(source, "b.fx", effect, &errors)) << errors;
  ASSERT_EQ(effect.programs.size(), 3u);  // off, on, and the plain pass; U shares those of T
  const PassDecl& branched = effect.techniques.at(0).passes.at(0);
  EXPECT_EQ(branched.branch, "gOn");
  for (const bool on : {false, true}) {
    const ProgramSource& program = effect.programs.at(on ? branched.programWhenTrue : branched.program);
    const std::string constant = std::string("#line 1 0\nconst bool gOn = ") + (on ? "true" : "false") + ";\n";
    EXPECT_THAT(program.vertex, HasSubstr(constant));
    EXPECT_THAT(program.fragment, HasSubstr(constant));
    EXPECT_THAT(program.fragment, HasSubstr("uniform float gScale;"));
  }
  const PassDecl& plain = effect.techniques.at(0).passes.at(1);
  EXPECT_EQ(plain.branch, "");
  // Without a branch the bool keeps its ordinary uniform declaration.
  EXPECT_THAT(effect.programs.at(plain.program).fragment, HasSubstr("uniform bool gOn;"));
  EXPECT_EQ(effect.techniques.at(1).passes.at(0).program, branched.program);
  EXPECT_EQ(effect.techniques.at(1).passes.at(0).programWhenTrue, branched.programWhenTrue);

  const std::string stages = source.substr(0, source.find("technique"));
  const struct {
    std::string pass;
    std::string message;
  } faults[] = {
      {"branch gOff", "b.fx:12: \"gOff\" is not a bool variable declared above"},
      {"branch gScale", "\"gScale\" is not a bool variable"},
      {"branch gOn branch gOn", "the pass names a branch twice"},
      {"branch", "\"branch\" needs a value"},
  };
  // Each faulty pass line must make parsing fail, and the messages must contain the expected text;
  // it is a substring match, so only part of a message is pinned.
  for (const auto& f : faults) {
    CompiledEffect failed;
    std::string messages;
    EXPECT_FALSE(ParseEffectSource(stages + "technique T\n  pass 0 vertex VS fragment FS " + f.pass + "\nend\n", "b.fx",
                                   failed, &messages))
        << f.pass;
    EXPECT_THAT(messages, HasSubstr(f.message)) << f.pass;
  }
}

TEST(EffectSource, ReportsFaultsWithFileAndLine) {
  const std::string stages =
      "vertex VS\nin vec3 p : POSITION;\nvoid main() { gl_Position = vec4(p, 1.0); }\nend\n"
      "fragment FS\nout vec4 c;\nvoid main() { c = vec4(1.0); }\nend\n";  // lines 1-8
  const std::string pass = "technique T\n  pass 0 vertex VS fragment FS\nend\n";
  const struct {
    std::string source;
    std::string message;
  } cases[] = {
      {"float4 a b\n" + stages + pass, "e.fx:1: expected \"float4 name\""},
      {"float4 a\nfloat b\nfloat3 a\n" + stages + pass, "e.fx:3: \"a\" is already declared on line 1"},
      {"float x[0]\n" + stages + pass, "e.fx:1: array length of \"x\""},
      {"float4 fx_a\n" + stages + pass, "e.fx:1: names starting with \"fx_\""},
      {"raw Material m size 0\n" + stages + pass, "e.fx:1: size of \"m\""},
      {"raw Material m 64\n" + stages + pass, "e.fx:1: expected \"raw GlslType name size bytes\""},
      {"shader X\n" + stages + pass, "e.fx:1: expected a variable"},
      {stages + "technique T\n  pass 0 vertex VS fragment FS\n", "e.fx:9: technique is not closed by \"end\""},
      {stages + "technique T\n  pass 1 vertex VS fragment FS\nend\n", "e.fx:10: passes are numbered 0, 1, 2"},
      {stages + "technique T\n  pass 0 vertex FS fragment FS\nend\n",
       "e.fx:10: \"FS\" is a fragment block, not a vertex block"},
      {stages + "technique T\n  pass 0 vertex VS fragment PS\nend\n", "e.fx:10: no fragment block named \"PS\""},
      {stages + "technique T\n  pass 0 vertex VS\nend\n", "e.fx:10: a pass needs a vertex and a fragment stage"},
      {stages + "technique T\n  pass 0 vertex VS fragment FS blend on\nend\n", "e.fx:10: unknown pass setting"},
      {stages + "technique T\nend\n", "e.fx:9: technique \"T\" has no pass"},
      {stages + pass + pass, "e.fx:12: technique \"T\" is already declared"},
      {stages, "e.fx:1: the effect has no technique"},
      {"vertex V\nin vec3 p;\nvoid main() {}\nend\n" + pass, "e.fx:2: expected \"in type name : SEMANTIC;\""},
      {"vertex V\nin vec3 p : BINORMAL;\nvoid main() {}\nend\n", "e.fx:2: unknown semantic \"BINORMAL\""},
      {"vertex V\nin vec3 p : COLOR;\nin vec4 q : COLOR0;\nvoid main() {}\nend\n",
       "e.fx:3: semantic COLOR0 is used twice"},
      {"vertex V\nlayout(location = 0) in vec3 p;\nend\n", "e.fx:2: vertex inputs take their location"},
      {"common\nfloat f;\n", "e.fx:1: common block is not closed"},
  };
  for (const auto& c : cases) {
    CompiledEffect effect;
    std::string errors;
    EXPECT_FALSE(ParseEffectSource(c.source, "e.fx", effect, &errors)) << c.source;
    EXPECT_THAT(errors, HasSubstr(c.message)) << c.source;
  }
}

// The binary string is built with an explicit length of 6 so its leading NUL is kept. Alongside it
// come an empty source, a 100000-character line and bare keywords with no names. Each must fail
// and still report a location in "b.fx:".
TEST(EffectSource, EmptyAndBinaryInputFailWithoutCrashing) {
  const std::string inputs[] = {"", std::string("\0\xff\xfe\n\n\x01", 6), std::string(100000, 'x'),
                                "technique\n", "vertex\nend\n", "pass 0\n"};
  for (const auto& input : inputs) {
    CompiledEffect effect;
    std::string errors;
    EXPECT_FALSE(ParseEffectSource(input, "b.fx", effect, &errors));
    EXPECT_THAT(errors, HasSubstr("b.fx:"));
  }
}

}  // namespace
}  // namespace fx
