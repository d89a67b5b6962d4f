/*
 * Thin wrappers over the lenient parsers, plus the unpacking of packed colours.
 */
#include "scene/ProjectNumbers.h"

#include "platform/util/LenientNumbers.h"

namespace projectfile {

double ReadDouble(std::string_view field) { return util::ParseDouble(field); }

std::int32_t ReadInt(std::string_view field) { return util::ParseInt(field); }

math::float4 ColourFromPacked(std::int32_t packed) {
  const auto channel = [](std::int32_t v) { return static_cast<float>(v & 0xFF) / 255.0f; };
  // Each divide shifts the next byte down. 0x00336699 gives red 0x99/255, green 0x66/255 and blue
  // 0x33/255.
  return {channel(packed), channel(packed / 256), channel(packed / 65536), 1.0f};
}

}  // namespace projectfile
