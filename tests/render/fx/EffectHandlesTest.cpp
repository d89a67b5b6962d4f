// Handles of the compiled scene effect: valid ones, invalid ones, casts and bounds.
#include <gtest/gtest.h>

#include "tests/render/fx/EffectTestSupport.h"

namespace fx::test {
namespace {

// EffectFixture supplies the compiled effect as mEffect and the device context.
class EffectHandlesTest : public EffectFixture {};

// Nine techniques, one for each of Light1 to Light3 with each of the PNC, PNCT and PC layouts;
// each reports its own name and one pass, and the pass handle past the end is invalid and refuses
// Apply.
TEST_F(EffectHandlesTest, NineTechniquesWithOnePassEach) {
  for (const char* name : {"Light1PNC", "Light2PNC", "Light3PNC", "Light1PNCT", "Light2PNCT", "Light3PNCT",
                           "Light1PC", "Light2PC", "Light3PC"}) {
    Technique* technique = mEffect->GetTechniqueByName(name);
    ASSERT_TRUE(technique->IsValid()) << name;
    TechniqueDesc desc;
    ASSERT_EQ(technique->GetDesc(&desc), gpu::S_Ok);
    EXPECT_STREQ(desc.name, name);
    EXPECT_EQ(desc.passes, 1u);
    EXPECT_TRUE(technique->GetPassByIndex(0)->IsValid());
    EXPECT_FALSE(technique->GetPassByIndex(1)->IsValid());
    EXPECT_EQ(technique->GetPassByIndex(1)->Apply(0, GetContext()), gpu::E_Fail);
  }
}

// Each of the twelve variables is valid as a plain variable, but a typed cast is valid only for
// its own kind; gDirLights and gMaterial are raw and valid under none of the four casts.
TEST_F(EffectHandlesTest, TwelveVariablesCastOnlyToTheirOwnType) {
  enum Kind { Matrix, Vector, Scalar, Resource, Raw };
  const std::pair<const char*, Kind> variables[] = {
      {"gWorldViewProj", Matrix}, {"gWorld", Matrix},     {"gWorldInvTranspose", Matrix}, {"gTexTransform", Matrix},
      {"gEyePosW", Vector},       {"gFogColor", Vector},  {"gFogStart", Scalar},          {"gFogRange", Scalar},
      {"gUseTextures", Scalar},   {"gDirLights", Raw},    {"gMaterial", Raw},             {"gDiffuseMap", Resource},
  };
  for (const auto& [name, kind] : variables) {
    Variable* variable = mEffect->GetVariableByName(name);
    ASSERT_TRUE(variable->IsValid()) << name;
    EXPECT_EQ(variable->AsMatrix()->IsValid(), kind == Matrix) << name;
    EXPECT_EQ(variable->AsVector()->IsValid(), kind == Vector) << name;
    EXPECT_EQ(variable->AsScalar()->IsValid(), kind == Scalar) << name;
    EXPECT_EQ(variable->AsShaderResource()->IsValid(), kind == Resource) << name;
  }
}

// Unknown or null names and wrong casts still yield handles that the calls below use without
// checks, and each call on an invalid handle, a further cast included, fails with E_Fail.
TEST_F(EffectHandlesTest, UnknownNamesAndWrongCastsAreHarmless) {
  Technique* technique = mEffect->GetTechniqueByName("Light4PNC");
  EXPECT_FALSE(technique->IsValid());
  TechniqueDesc techniqueDesc;
  EXPECT_EQ(technique->GetDesc(&techniqueDesc), gpu::E_Fail);
  Pass* pass = technique->GetPassByIndex(0);
  EXPECT_FALSE(pass->IsValid());
  PassDesc passDesc;
  EXPECT_EQ(pass->GetDesc(&passDesc), gpu::E_Fail);
  EXPECT_EQ(pass->Apply(0, GetContext()), gpu::E_Fail);
  EXPECT_FALSE(mEffect->GetTechniqueByName(nullptr)->IsValid());

  const float values[16] = {};
  // The five invalid handles: an unknown name, a null name, and three casts to the wrong type.
  for (Variable* variable : std::initializer_list<Variable*>{
           mEffect->GetVariableByName("gNothing"), mEffect->GetVariableByName(nullptr),
                             mEffect->GetVariableByName("gWorld")->AsVector(),
                             mEffect->GetVariableByName("gMaterial")->AsMatrix(),
                             mEffect->GetVariableByName("gUseTextures")->AsShaderResource()}) {
    EXPECT_FALSE(variable->IsValid());
    EXPECT_EQ(variable->SetRawValue(values, 0, 4), gpu::E_Fail);
    EXPECT_EQ(variable->AsMatrix()->SetMatrix(values), gpu::E_Fail);
    EXPECT_EQ(variable->AsVector()->SetFloatVector(values), gpu::E_Fail);
    EXPECT_EQ(variable->AsVector()->SetFloatVectorArray(values, 0, 1), gpu::E_Fail);
    EXPECT_EQ(variable->AsScalar()->SetFloat(1.0f), gpu::E_Fail);
    EXPECT_EQ(variable->AsScalar()->SetBool(true), gpu::E_Fail);
    EXPECT_EQ(variable->AsScalar()->SetInt(1), gpu::E_Fail);
    EXPECT_EQ(variable->AsShaderResource()->SetResource(nullptr), gpu::E_Fail);
    EXPECT_FALSE(variable->AsMatrix()->AsScalar()->IsValid());
  }
  // The effect still draws after all that.
  EXPECT_EQ(mEffect->GetTechniqueByName("Light3PC")->GetPassByIndex(0)->Apply(0, GetContext()), gpu::S_Ok);
}

// Raw writes must fit the variable's size: gMaterial's is 64, so 48 + 16 fits but 60 + 8 and an
// offset of 65, even with count 0, do not; gDirLights' is 192, gEyePosW's 12, gFogStart's 4. The
// last case's 0xfffffff0 + 32 wraps in 32 bits to 16, inside 64, and must still be refused.
TEST_F(EffectHandlesTest, ValuesOutsideAVariableAreRefused) {
  const float bytes[64] = {};
  const struct {
    const char* name;
    unsigned offset, count;
    bool fits;
  } cases[] = {
      {"gMaterial", 0, 64, true},   {"gMaterial", 48, 16, true},  {"gMaterial", 0, 65, false},
      {"gMaterial", 60, 8, false},  {"gMaterial", 65, 0, false},  {"gDirLights", 0, 192, true},
      {"gDirLights", 64, 129, false}, {"gEyePosW", 0, 12, true},  {"gEyePosW", 0, 16, false},
      {"gWorld", 0, 64, true},      {"gUseTextures", 0, 4, true}, {"gFogStart", 4, 4, false},
      {"gMaterial", 0xfffffff0u, 32, false},
  };
  for (const auto& c : cases) {
    // The source holds 256 floats, more than any count, so only the variable's size decides.
    std::vector<float> data(256);
    EXPECT_EQ(gpu::Succeeded(mEffect->GetVariableByName(c.name)->SetRawValue(data.data(), c.offset, c.count)), c.fits)
        << c.name << " " << c.offset << " " << c.count;
  }
  // A shader-resource variable takes no raw value.
  EXPECT_EQ(mEffect->GetVariableByName("gDiffuseMap")->SetRawValue(bytes, 0, 4), gpu::E_Fail);
  VectorVariable* fog = mEffect->GetVariableByName("gFogColor")->AsVector();
  // gFogColor is a single vector: an array write of one from index 0 fits, one from index 1 or one
  // of two does not.
  EXPECT_EQ(fog->SetFloatVectorArray(bytes, 0, 1), gpu::S_Ok);
  EXPECT_NE(fog->SetFloatVectorArray(bytes, 1, 1), gpu::S_Ok);
  EXPECT_NE(fog->SetFloatVectorArray(bytes, 0, 2), gpu::S_Ok);
  // Null sources are refused.
  EXPECT_EQ(fog->SetFloatVector(nullptr), gpu::E_Fail);
  EXPECT_EQ(mEffect->GetVariableByName("gWorld")->AsMatrix()->SetMatrix(nullptr), gpu::E_Fail);
}

// Each layout's single pass, named "0", lists its input semantics in order, and each element's
// location is the one gpu::SemanticLocation gives for that semantic and index.
TEST_F(EffectHandlesTest, PassSignaturesListTheVertexInputs) {
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"Light2PNC", {"POSITION0", "NORMAL0", "COLOR0"}},
      {"Light2PNCT", {"POSITION0", "NORMAL0", "COLOR0", "TEXCOORD0"}},
      {"Light2PC", {"POSITION0", "COLOR0"}},
  };
  for (const auto& [technique, expected] : cases) {
    PassDesc desc;
    ASSERT_EQ(mEffect->GetTechniqueByName(technique)->GetPassByIndex(0)->GetDesc(&desc), gpu::S_Ok);
    ASSERT_NE(desc.inputSignature, nullptr);
    EXPECT_STREQ(desc.name, "0");
    std::vector<std::string> actual;
    for (const auto& element : *desc.inputSignature) {
      actual.push_back(element.semanticName + std::to_string(element.semanticIndex));
      EXPECT_EQ(static_cast<int>(element.location), gpu::SemanticLocation(element.semanticName, element.semanticIndex));
    }
    EXPECT_EQ(actual, expected) << technique;
  }
}

}  // namespace
}  // namespace fx::test
