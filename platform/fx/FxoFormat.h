#pragma once
// The compiled effect file (.fxo): a little-endian binary image of CompiledEffect.
//
//   "VFXO" u32:version  str:sourceName
//   u32:count { str:name u8:type u32:elements u32:byteSize }            variables
//   u32:count { str:vertex str:geometry str:fragment
//               u32:count { str:attribute str:semantic u32:index } }   programs
//   u32:count { str:name u32:count { str:name u32:program               techniques
//               str:branch [u32:programWhenTrue when branch is not empty] } }
//
// str is a u32 byte count and the bytes. Nothing may follow the last table.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/fx/EffectData.h"

namespace fx {

inline constexpr std::uint32_t FxoVersion = 2;

std::vector<std::uint8_t> SerializeEffect(const CompiledEffect& effect);
// Checks bounds, counts, names and references; on failure returns false with a message.
bool DeserializeEffect(const void* data, std::size_t size, CompiledEffect& out, std::string* error);

}  // namespace fx
