/*
 * Loads the compiled effect file, looks up its techniques and variables by name, and builds the
 * vertex input layouts of three formats from it. CreateBasicEffect must succeed before
 * CreateInputLayouts, which reads MainEffect's techniques. Both functions reset their globals
 * first, so nothing from an earlier call survives a new attempt. Effect's constructor reports file
 * and compile problems by throwing EffectLoadError, and CreateBasicEffect turns that into false
 * and a message. An effect that loads but lacks names is rejected through MissingNames.
 */
#include "scene/Effects.h"

#include <cstdint>
#include <string>

#include "platform/files/RegularFile.h"

std::unique_ptr<BasicEffect> MainEffect;
std::unique_ptr<gpu::InputLayout> InputLayoutPNC;
std::unique_ptr<gpu::InputLayout> InputLayoutPNCT;
std::unique_ptr<gpu::InputLayout> InputLayoutPC;

namespace {

// A compiled effect is a few tens of kilobytes; anything near this is not one.
constexpr std::uint32_t MaxEffectFileBytes = 64u << 20;

}  // namespace

Effect::Effect(gpu::Device& device, const std::filesystem::path& fileName) {
  const std::string name = fileName.string();
  std::string bytes;
  // Every outcome other than Read throws, so after this switch bytes holds the whole file, which
  // is at most MaxEffectFileBytes.
  switch (files::ReadWholeFile(fileName, MaxEffectFileBytes, bytes)) {
    case files::WholeFile::Read: break;
    case files::WholeFile::NotOpened: {
      std::error_code ec;
      // The message names the current folder because a relative name such as "FX/Effects.fxo" is
      // found under it. The error_code form keeps a failure here from throwing some other
      // exception.
      const auto folder = std::filesystem::current_path(ec);
      throw EffectLoadError("\"" + name + "\" cannot be opened (current folder: " + folder.string() + ").");
    }
    case files::WholeFile::TooLarge: throw EffectLoadError("\"" + name + "\" is too large to be a compiled effect.");
    case files::WholeFile::NotRead: throw EffectLoadError("\"" + name + "\" cannot be read.");
  }
  std::string errors;
  // A success code that leaves mFX empty is also treated as an invalid effect.
  if (gpu::Failed(fx::CreateEffectFromMemory(bytes.data(), bytes.size(), 0, device, mFX, &errors)) || !mFX) {
    while (!errors.empty() && errors.back() == '\n') errors.pop_back();
    throw EffectLoadError("\"" + name + "\" is not a valid compiled effect:\n" + errors);
  }
}

Effect::~Effect() { mFX.reset(); }

// These lookups run only after Effect's constructor has returned with mFX set; when that
// constructor throws, none of them run.
BasicEffect::BasicEffect(gpu::Device& device, const std::filesystem::path& fileName)
    : Effect(device, fileName),
      Light1PNC(mFX->GetTechniqueByName("Light1PNC")),
      Light2PNC(mFX->GetTechniqueByName("Light2PNC")),
      Light3PNC(mFX->GetTechniqueByName("Light3PNC")),
      Light1PNCT(mFX->GetTechniqueByName("Light1PNCT")),
      Light2PNCT(mFX->GetTechniqueByName("Light2PNCT")),
      Light3PNCT(mFX->GetTechniqueByName("Light3PNCT")),
      Light1PC(mFX->GetTechniqueByName("Light1PC")),
      Light2PC(mFX->GetTechniqueByName("Light2PC")),
      Light3PC(mFX->GetTechniqueByName("Light3PC")),
      gWorldViewProj(mFX->GetVariableByName("gWorldViewProj")->AsMatrix()),
      gWorld(mFX->GetVariableByName("gWorld")->AsMatrix()),
      gWorldInvTranspose(mFX->GetVariableByName("gWorldInvTranspose")->AsMatrix()),
      gTexTransform(mFX->GetVariableByName("gTexTransform")->AsMatrix()),
      gEyePosW(mFX->GetVariableByName("gEyePosW")->AsVector()),
      gFogColor(mFX->GetVariableByName("gFogColor")->AsVector()),
      gFogStart(mFX->GetVariableByName("gFogStart")->AsScalar()),
      gFogRange(mFX->GetVariableByName("gFogRange")->AsScalar()),
      gUseTextures(nullptr),
      gDirLights(mFX->GetVariableByName("gDirLights")),
      gMaterial(nullptr),
      gDiffuseMap(nullptr) {
  // The lookup order of the last four differs from the member order.
  gUseTextures = mFX->GetVariableByName("gUseTextures")->AsScalar();
  gMaterial = mFX->GetVariableByName("gMaterial");
  gDiffuseMap = mFX->GetVariableByName("gDiffuseMap")->AsShaderResource();
}

// Names whose handle reports IsValid false are joined in member order, each quoted and separated
// by ", ", for example "gFogStart", "gMaterial".
std::string BasicEffect::MissingNames() const {
  const std::pair<const char*, bool> handles[] = {
      {"Light1PNC", Light1PNC->IsValid()},
      {"Light2PNC", Light2PNC->IsValid()},
      {"Light3PNC", Light3PNC->IsValid()},
      {"Light1PNCT", Light1PNCT->IsValid()},
      {"Light2PNCT", Light2PNCT->IsValid()},
      {"Light3PNCT", Light3PNCT->IsValid()},
      {"Light1PC", Light1PC->IsValid()},
      {"Light2PC", Light2PC->IsValid()},
      {"Light3PC", Light3PC->IsValid()},
      {"gWorldViewProj", gWorldViewProj->IsValid()},
      {"gWorld", gWorld->IsValid()},
      {"gWorldInvTranspose", gWorldInvTranspose->IsValid()},
      {"gTexTransform", gTexTransform->IsValid()},
      {"gEyePosW", gEyePosW->IsValid()},
      {"gFogColor", gFogColor->IsValid()},
      {"gFogStart", gFogStart->IsValid()},
      {"gFogRange", gFogRange->IsValid()},
      {"gUseTextures", gUseTextures->IsValid()},
      {"gDirLights", gDirLights->IsValid()},
      {"gMaterial", gMaterial->IsValid()},
      {"gDiffuseMap", gDiffuseMap->IsValid()},
  };
  std::string missing;
  for (const auto& [name, valid] : handles) {
    if (valid) continue;
    if (!missing.empty()) missing += ", ";
    (missing += '"') += name;
    missing += '"';
  }
  return missing;
}

bool CreateBasicEffect(gpu::Device& device, std::string* error) {
  // The name is relative, so the file is looked up under whatever folder is current at the time of
  // the call.
  static const std::filesystem::path fileName = "FX/Effects.fxo";
  // The old effect is dropped before loading. The new one is moved in only after every name checks
  // out, so any failure leaves MainEffect empty.
  MainEffect.reset();
  try {
    auto effect = std::make_unique<BasicEffect>(device, fileName);
    // An effect that loads but lacks a technique or variable is freed by its unique_ptr when this
    // branch returns.
    if (const std::string missing = effect->MissingNames(); !missing.empty()) {
      if (error) {
        *error = "\"" + fileName.string() + "\" is not the effect of this program: it lacks " + missing +
                 " (or has them with other types).";
      }
      return false;
    }
    MainEffect = std::move(effect);
    return true;
  } catch (const EffectLoadError& e) {
    if (error) *error = e.what();
    return false;
  }
}

bool CreateInputLayouts(gpu::Device& device, std::string* error) {
  const auto fail = [&](const std::string& message) {
    if (error) *error = message;
    return false;
  };
  InputLayoutPNC.reset();
  InputLayoutPNCT.reset();
  InputLayoutPC.reset();
  // Each layout is checked against an input signature of MainEffect, so none can be made without
  // the effect.
  if (!MainEffect) return fail("The input layouts need the effect \"FX/Effects.fxo\".");

  // The byte offsets follow the element sizes: position is 3 floats (0 to 12), normal 3 floats (12
  // to 24) and colour 4 floats (24 to 40), with PNCT's texture coordinate at 40.
  const gpu::InputElementDesc pnc[] = {
      {"POSITION", 0, gpu::Format::R32G32B32_Float, 0, 0},
      {"NORMAL", 0, gpu::Format::R32G32B32_Float, 0, 12},
      {"COLOR", 0, gpu::Format::R32G32B32A32_Float, 0, 24},
  };
  const gpu::InputElementDesc pnct[] = {
      {"POSITION", 0, gpu::Format::R32G32B32_Float, 0, 0},
      {"NORMAL", 0, gpu::Format::R32G32B32_Float, 0, 12},
      {"COLOR", 0, gpu::Format::R32G32B32A32_Float, 0, 24},
      {"TEXCOORD", 0, gpu::Format::R32G32_Float, 0, 40},
  };
  // PC has no normal, so its colour starts right after the position, at byte 12.
  const gpu::InputElementDesc pc[] = {
      {"POSITION", 0, gpu::Format::R32G32B32_Float, 0, 0},
      {"COLOR", 0, gpu::Format::R32G32B32A32_Float, 0, 12},
  };
  struct Layout {
    const char* technique;
    fx::Technique* handle;
    const gpu::InputElementDesc* elements;
    unsigned count;
    std::unique_ptr<gpu::InputLayout>* target;
  };
  // One technique per format is used: the input signature of pass 0 of its Light1 technique. Each
  // count gives the length of the element array above it (3, 4 and 2).
  const Layout layouts[] = {
      {"Light1PNC", MainEffect->Light1PNC, pnc, 3, &InputLayoutPNC},
      {"Light1PNCT", MainEffect->Light1PNCT, pnct, 4, &InputLayoutPNCT},
      {"Light1PC", MainEffect->Light1PC, pc, 2, &InputLayoutPC},
  };
  for (const Layout& layout : layouts) {
    fx::PassDesc desc;
    // The handles are valid here because MissingNames already rejected an effect with any invalid
    // technique. A pass that has no input signature fails the same way.
    if (gpu::Failed(layout.handle->GetPassByIndex(0)->GetDesc(&desc)) || desc.inputSignature == nullptr) {
      return fail(std::string("\"FX/Effects.fxo\": technique \"") + layout.technique + "\" has no pass 0.");
    }
    // An early return here leaves in place the layouts that were made earlier in this loop.
    if (gpu::Failed(device.CreateInputLayout(layout.elements, layout.count, *desc.inputSignature, *layout.target))) {
      return fail(std::string("\"FX/Effects.fxo\": the vertex inputs of technique \"") + layout.technique +
                  "\" do not fit its vertex format.");
    }
  }
  return true;
}
