#pragma once
// The one effect of the scene drawing ("FX/Effects.fxo"), its technique and
// variable handles, and the input layouts of the three vertex formats.
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/fx/Effect.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Resources.h"
#include "platform/math/Vector.h"

// Four float4, 64 bytes; the specular power is specular.w.
struct Material {
  math::float4 ambient;
  math::float4 diffuse;
  math::float4 specular;
  math::float4 reflect;
};
static_assert(sizeof(Material) == 64, "Material is one 64-byte record of the effect");

struct DirectionalLight {
  math::float4 ambient;
  math::float4 diffuse;
  math::float4 specular;
  math::float3 direction;
  float pad = 0.0f;
};
static_assert(sizeof(DirectionalLight) == 64, "DirectionalLight is one 64-byte record of the effect");

// Why an effect file could not be loaded; the message names the file.
class EffectLoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Owns a compiled effect read whole from a file. Throws EffectLoadError when the
// file cannot be read or is not a valid compiled effect.
class Effect {
 public:
  Effect(gpu::Device& device, const std::filesystem::path& fileName);
  Effect(const Effect&) = delete;
  Effect& operator=(const Effect&) = delete;
  virtual ~Effect();

 protected:
  std::unique_ptr<fx::Effect> mFX;
};

// Handles into the effect, looked up by name once; they live as long as the effect.
// A name the effect lacks gives an invalid handle (see IsValid).
class BasicEffect : public Effect {
 public:
  BasicEffect(gpu::Device& device, const std::filesystem::path& fileName);

  fx::Technique* Light1PNC;
  fx::Technique* Light2PNC;
  fx::Technique* Light3PNC;
  fx::Technique* Light1PNCT;
  fx::Technique* Light2PNCT;
  fx::Technique* Light3PNCT;
  fx::Technique* Light1PC;
  fx::Technique* Light2PC;
  fx::Technique* Light3PC;

  fx::MatrixVariable* gWorldViewProj;
  fx::MatrixVariable* gWorld;
  fx::MatrixVariable* gWorldInvTranspose;
  fx::MatrixVariable* gTexTransform;
  fx::VectorVariable* gEyePosW;
  fx::VectorVariable* gFogColor;
  fx::ScalarVariable* gFogStart;
  fx::ScalarVariable* gFogRange;
  fx::ScalarVariable* gUseTextures;
  fx::Variable* gDirLights;
  fx::Variable* gMaterial;
  fx::ShaderResourceVariable* gDiffuseMap;

  // Empty when every technique and variable above is valid, else what is missing.
  std::string MissingNames() const;
};

// The effect and the input layouts, made at start-up and owned here; the
// application resets them in its destructor while the device still exists.
extern std::unique_ptr<BasicEffect> MainEffect;
extern std::unique_ptr<gpu::InputLayout> InputLayoutPNC;
extern std::unique_ptr<gpu::InputLayout> InputLayoutPNCT;
extern std::unique_ptr<gpu::InputLayout> InputLayoutPC;

// Loads "FX/Effects.fxo" from the current directory into MainEffect. On failure
// returns false, leaves MainEffect empty and puts into *error a message naming
// the file and what is wrong, for the caller to show.
[[nodiscard]] bool CreateBasicEffect(gpu::Device& device, std::string* error = nullptr);

// Makes the three input layouts from pass 0 of "Light1PNC", "Light1PNCT" and
// "Light1PC". Needs MainEffect; on failure returns false with a message.
[[nodiscard]] bool CreateInputLayouts(gpu::Device& device, std::string* error = nullptr);
