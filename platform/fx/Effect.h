#pragma once
// Effects: techniques of numbered passes over GLSL programs, and typed variables
// whose values a pass uploads when it is applied. Shaped after Effects 11: handles
// are owned by the effect and live as long as it; a name that is not in the effect
// gives an invalid handle whose calls do nothing and return E_Fail.
#include <cstddef>
#include <memory>
#include <string>

#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Resources.h"
#include "platform/gpu/Types.h"

namespace fx {

using gpu::HResult;

struct TechniqueDesc {
  const char* name = nullptr;
  unsigned passes = 0;
};

struct PassDesc {
  const char* name = nullptr;
  // The vertex inputs of the pass; input layouts are made against it.
  const gpu::InputSignature* inputSignature = nullptr;
};

class Pass {
 public:
  virtual ~Pass() = default;
  virtual bool IsValid() const = 0;
  virtual HResult GetDesc(PassDesc* desc) const = 0;
  // Binds the program and uploads the current values of every variable it uses.
  virtual HResult Apply(unsigned flags, gpu::Context& context) const = 0;
};

class Technique {
 public:
  virtual ~Technique() = default;
  virtual bool IsValid() const = 0;
  virtual HResult GetDesc(TechniqueDesc* desc) const = 0;
  virtual Pass* GetPassByIndex(unsigned index) = 0;
};

class MatrixVariable;
class VectorVariable;
class ScalarVariable;
class ShaderResourceVariable;

class Variable {
 public:
  virtual ~Variable() = default;
  virtual bool IsValid() const = 0;
  // Invalid handles when the variable is not of that type.
  virtual MatrixVariable* AsMatrix() = 0;
  virtual VectorVariable* AsVector() = 0;
  virtual ScalarVariable* AsScalar() = 0;
  virtual ShaderResourceVariable* AsShaderResource() = 0;
  // Bytes into the variable's storage; fails when they do not fit.
  virtual HResult SetRawValue(const void* data, unsigned byteOffset, unsigned byteCount) = 0;
};

class MatrixVariable : public virtual Variable {
 public:
  // 16 floats, row-vector convention (the translation in elements 12..14).
  virtual HResult SetMatrix(const float* matrix) = 0;
};

class VectorVariable : public virtual Variable {
 public:
  virtual HResult SetFloatVector(const float* vector) = 0;  // 4 floats
  virtual HResult SetFloatVectorArray(const float* vectors, unsigned offset, unsigned count) = 0;
};

class ScalarVariable : public virtual Variable {
 public:
  virtual HResult SetFloat(float value) = 0;
  virtual HResult SetBool(bool value) = 0;
  virtual HResult SetInt(int value) = 0;
};

class ShaderResourceVariable : public virtual Variable {
 public:
  // None unbinds.
  virtual HResult SetResource(const gpu::ShaderResourceView* view) = 0;
};

class Effect {
 public:
  virtual ~Effect() = default;
  virtual bool IsValid() const = 0;
  virtual Technique* GetTechniqueByName(const char* name) = 0;
  virtual Variable* GetVariableByName(const char* name) = 0;
};

// From the bytes of a compiled effect file; on failure errors says what is wrong.
HResult CreateEffectFromMemory(const void* data, std::size_t size, unsigned flags, gpu::Device& device,
                               std::unique_ptr<Effect>& out, std::string* errors = nullptr);
// From an effect source file, compiled now (the legacy viewer's "Pentaro.fx").
HResult CreateEffectFromFile(const std::string& path, gpu::Device& device, std::unique_ptr<Effect>& out,
                             std::string* errors = nullptr);

}  // namespace fx
