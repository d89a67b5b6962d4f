#pragma once
// Parser of effect source files (format in platform/fx/README.md). It checks the
// grammar and builds the GLSL text of every pass; compiling that GLSL is left to
// the GPU layer.
#include <string>
#include <string_view>

#include "platform/fx/EffectData.h"

namespace fx {

// On failure returns false and appends to *errors one "file:line: message" line per fault.
[[nodiscard]] bool ParseEffectSource(std::string_view text, const std::string& fileName, CompiledEffect& out,
                                     std::string* errors);

}  // namespace fx
