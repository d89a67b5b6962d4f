/*
 * Maps each VariableType to the bytes of one element and to its keyword in effect source. The
 * parser multiplies ElementSize by the array length to fill VariableDecl::byteSize. A value
 * outside the enumeration falls through both switches to 0 or "?".
 */
#include "platform/fx/EffectData.h"

namespace fx {

unsigned ElementSize(VariableType type) {
  switch (type) {
    case VariableType::Float: return 4;
    case VariableType::Float2: return 8;
    case VariableType::Float3: return 12;
    case VariableType::Float4: return 16;
    case VariableType::Float4x4: return 64;
    case VariableType::Int: return 4;
    case VariableType::Bool: return 4;
    // Raw variables carry their block size in byteSize instead, and textures hold no bytes, so
    // multiplying by elements gives 0 for both.
    case VariableType::Raw: return 0;
    case VariableType::Texture2D: return 0;
  }
  return 0;
}

const char* TypeName(VariableType type) {
  switch (type) {
    case VariableType::Float: return "float";
    case VariableType::Float2: return "float2";
    case VariableType::Float3: return "float3";
    case VariableType::Float4: return "float4";
    case VariableType::Float4x4: return "float4x4";
    case VariableType::Int: return "int";
    case VariableType::Bool: return "bool";
    case VariableType::Raw: return "raw";
    case VariableType::Texture2D: return "Texture2D";
  }
  return "?";
}

}  // namespace fx
