#pragma once
// The tables of a compiled effect: what a .fxo holds and what an effect is made
// from. Shader texts are complete GLSL stages, ready to compile.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gpu/Resources.h"

namespace fx {

enum class VariableType : std::uint8_t { Float, Float2, Float3, Float4, Float4x4, Int, Bool, Raw, Texture2D };

// Bytes of one element of a typed variable (bool and int are 32-bit); 0 for raw and textures.
unsigned ElementSize(VariableType type);
const char* TypeName(VariableType type);

struct VariableDecl {
  std::string name;
  VariableType type = VariableType::Float;
  unsigned elements = 1;  // array length; 1 for a plain value
  unsigned byteSize = 0;  // typed: elements x element size, tightly packed; raw: the block size
  unsigned line = 0;      // in the source; 0 when loaded from a compiled file
};

struct ProgramSource {
  std::string vertex;
  std::string geometry;  // empty: none
  std::string fragment;
  std::vector<gpu::ShaderSources::Input> inputs;  // the vertex inputs with their semantics
};

struct PassDecl {
  std::string name;
  unsigned program = 0;  // index into CompiledEffect::programs
  // A bool variable the pass branches on: program is built with it false and
  // programWhenTrue with it true, each with the value as a constant. Empty: none.
  std::string branch;
  unsigned programWhenTrue = 0;
  unsigned line = 0;
};

struct TechniqueDecl {
  std::string name;
  std::vector<PassDecl> passes;
  unsigned line = 0;
};

struct CompiledEffect {
  std::string sourceName;  // file name of the source, for messages
  std::vector<VariableDecl> variables;
  std::vector<ProgramSource> programs;
  std::vector<TechniqueDecl> techniques;
};

// Limits that keep a hostile file from asking for unbounded memory.
inline constexpr unsigned MaxArrayElements = 4096;
inline constexpr unsigned MaxRawBytes = 65536;

}  // namespace fx
