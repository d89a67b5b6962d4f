// Shader programs: errors name their stage, reflection of uniforms and blocks,
// uniform values and constant buffers reach the pixels.
#include <string>
#include <vector>

#include "tests/render/gpu/ColourFixture.h"

namespace gpu::test {
namespace {

using gpuShaders = ColourFixture;

TEST_F(gpuShaders, BrokenProgramReportsStageAndLog) {
  const std::string goodVertex = kColourVertexShader;
  const std::string goodFragment = kColourFragmentShader;
  // Fails to compile in whichever stage it is put.
  const std::string badSyntax = "#version 330 core\nvoid main() { this is not glsl; }\n";
  // The same uniform with another type in the vertex shader: fails at link time.
  const std::string clashingVertex = R"(#version 330 core
in vec4 position;
in vec4 colour;
uniform float shade;
out vec4 vColour;
void main() { gl_Position = position; vColour = colour * shade; }
)";
  const std::string clashingFragment = R"(#version 330 core
in vec4 vColour;
uniform vec4 shade;
out vec4 fragColour;
void main() { fragColour = vColour * shade; }
)";
  // Each case breaks one stage and gives the prefix the error text must start with.
  struct Case {
    std::string vertex, geometry, fragment, stage;
  };
  const Case cases[] = {
      {badSyntax, "", goodFragment, "vertex shader: "},
      {goodVertex, "", badSyntax, "fragment shader: "},
      {goodVertex, badSyntax, goodFragment, "geometry shader: "},
      {clashingVertex, "", clashingFragment, "link: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage);
    // Starting from ColourSources keeps the input semantics valid; an empty geometry source means
    // no geometry stage.
    ShaderSources sources = ColourSources();
    sources.vertex = c.vertex;
    sources.geometry = c.geometry;
    sources.fragment = c.fragment;
    std::unique_ptr<ShaderProgram> program;
    std::string errors;
    // A failed creation leaves the program null and writes the errors.
    EXPECT_TRUE(Failed(GetDevice().CreateShaderProgram(sources, program, &errors)));
    EXPECT_EQ(program, nullptr);
    // rfind from position 0 can only match at the start, so this checks that the errors begin with
    // the stage prefix.
    EXPECT_EQ(errors.rfind(c.stage, 0), 0u) << errors;
    // More than the prefix plus two characters means some GL log text follows it.
    EXPECT_GT(errors.size(), c.stage.size() + 2) << "no GL log";
  }
}

TEST_F(gpuShaders, InputWithoutSemanticIsAnError) {
  ShaderSources sources = ColourSources();
  // Removes the last input's semantic, which the check below expects to be the one for colour.
  sources.inputs.pop_back();
  std::unique_ptr<ShaderProgram> program;
  std::string errors;
  EXPECT_TRUE(Failed(GetDevice().CreateShaderProgram(sources, program, &errors)));
  // The error names the input left without a semantic.
  EXPECT_NE(errors.find("'colour'"), std::string::npos) << errors;
}

constexpr const char* kUniformVertexShader = R"(#version 330 core
uniform mat4 transform;
in vec4 position;
void main() { gl_Position = transform * position; }
)";

// Both samplers feed the discard condition, so the GLSL linker keeps them active and they appear
// in reflection.
constexpr const char* kUniformFragmentShader = R"(#version 330 core
layout(std140) uniform Material {
  vec4 diffuse;
  vec4 unused;
};
uniform vec4 tint[2];
uniform bool useTint;
uniform sampler2D first;
uniform sampler2D second;
out vec4 fragColour;
void main() {
  vec4 colour = useTint ? diffuse * tint[1] : diffuse;
  // Unbound samplers read (0, 0, 0, 1): never discarded.
  if (texture(first, vec2(0)).a + texture(second, vec2(0)).a > 3.0) discard;
  fragColour = colour;
}
)";

TEST_F(gpuShaders, UniformsAndBlocksAreReflectedAndReachThePixels) {
  ShaderSources sources;
  sources.vertex = kUniformVertexShader;
  sources.fragment = kUniformFragmentShader;
  sources.inputs = {{"position", "POSITION", 0}};
  auto program = MakeProgram(sources);
  ASSERT_NE(program, nullptr);

  // Only position is an input here, so the signature has one entry, at location 0.
  ASSERT_EQ(program->Signature().size(), 1u);
  EXPECT_EQ(program->Signature()[0].semanticName, "POSITION");
  EXPECT_EQ(program->Signature()[0].location, 0u);
  struct Expected {
    const char* name;
    UniformType type;
    int arraySize;
  };
  const Expected expected[] = {{"transform", UniformType::Float4x4, 1},
                               {"tint", UniformType::Float4, 2},
                               {"useTint", UniformType::Bool, 1},
                               {"first", UniformType::Sampler2D, 1},
                               {"second", UniformType::Sampler2D, 1}};
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.name);
    const UniformInfo* uniform = program->FindUniform(e.name);
    ASSERT_NE(uniform, nullptr);
    EXPECT_EQ(uniform->type, e.type);
    EXPECT_EQ(uniform->arraySize, e.arraySize);
    EXPECT_GE(uniform->location, 0);
  }
  // Members of a uniform block are not reflected as plain uniforms.
  EXPECT_EQ(program->FindUniform("diffuse"), nullptr);  // a block member
  const UniformBlockInfo* block = program->FindUniformBlock("Material");
  ASSERT_NE(block, nullptr);
  // The block's binding point equals its index, so a buffer set on that binding reaches the block.
  EXPECT_EQ(block->binding, block->index);
  // Two vec4 members of 16 bytes each under std140.
  EXPECT_EQ(block->dataSize, 32u);

  // A quad over the left half, moved right by a row-vector translation (elements 12..14).
  const float quad[] = {-1, 1, 0.5f, 1, 0, 1, 0.5f, 1, 0, -1, 0.5f, 1,
                        -1, 1, 0.5f, 1, 0, -1, 0.5f, 1, -1, -1, 0.5f, 1};
  // Six vertices of four floats over x from -1 to 0, hence the stride of 16 set below.
  auto vertices = MakeBuffer(BindVertexBuffer, quad, sizeof(quad));
  const InputElementDesc element{"POSITION", 0, Format::R32G32B32A32_Float, 0, 0};
  std::unique_ptr<InputLayout> layout;
  ASSERT_EQ(GetDevice().CreateInputLayout(&element, 1, program->Signature(), layout), S_Ok);
  BufferDesc materialDesc{32, Usage::Default, BindConstantBuffer};
  std::unique_ptr<Buffer> material;
  ASSERT_EQ(GetDevice().CreateBuffer(materialDesc, nullptr, material), S_Ok);

  Context& context = GetContext();
  context.SetProgram(program.get());
  // Elements 12 to 14 hold the shift (1, 0, 0), moving x by 1. The quad then covers x from 0 to 1,
  // the right half.
  const float translate[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1};
  context.SetUniform(program->FindUniform("transform")->location, UniformType::Float4x4, 1, translate);
  // Only tint[1] is read by the shader. tint[0] is all zeros, so reading the wrong element would
  // turn the quad black.
  const float tint[8] = {0, 0, 0, 0, 0.5f, 1, 1, 1};
  context.SetUniform(program->FindUniform("tint")->location, UniformType::Float4, 2, tint);
  // The bool is passed as a 32-bit integer.
  const std::int32_t useTint = 1;
  context.SetUniform(program->FindUniform("useTint")->location, UniformType::Bool, 1, &useTint);
  // diffuse is (1, 1, 0, 1); the 9s fill the unused member.
  const float materialData[8] = {1, 1, 0, 1, 9, 9, 9, 9};
  context.UpdateSubresource(material.get(), materialData, sizeof(materialData));
  context.SetConstantBuffer(block->binding, material.get());
  context.IASetInputLayout(layout.get());
  context.IASetVertexBuffer(0, vertices.get(), 16, 0);
  context.IASetPrimitiveTopology(Topology::TriangleList);
  context.Draw(6, 0);
  const Image image = ReadTarget();
  // diffuse times tint[1] is (1 x 0.5, 1 x 1, 0 x 1, 1 x 1) = (0.5, 1, 0, 1), about (128, 255, 0,
  // 255) in bytes.
  EXPECT_TRUE(PixelNear(image, 48, 32, {128, 255, 0, 255}));
  // The left half, where the quad no longer is, stays dark.
  EXPECT_TRUE(PixelNear(image, 16, 32, kDark));
}

}  // namespace
}  // namespace gpu::test
