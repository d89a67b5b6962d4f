#pragma once
// Effects made from parsed or loaded tables; used by the effect compiler too.
#include <memory>
#include <string>

#include "platform/fx/Effect.h"
#include "platform/fx/EffectData.h"

namespace fx {

// Compiles and links every program on the device and maps its reflection onto the
// variables; on failure appends "file:line: message" lines to *errors.
HResult CreateEffectFromTables(const CompiledEffect& tables, gpu::Device& device, std::unique_ptr<Effect>& out,
                               std::string* errors);

// Reads an effect source file whole (at most 16 MiB).
[[nodiscard]] bool ReadSourceFile(const std::string& path, std::string& text, std::string* errors);

}  // namespace fx
