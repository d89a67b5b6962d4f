#pragma once
// GL compiler and linker logs in the "file:line: message" form of the effect source.
#include <string>

namespace fx {

// Lines of the form "0:12(5): error: text" (Mesa) or "0(12) : error C0000: text"
// become "file:12: error: text"; the shaders carry #line directives of the source,
// so the numbers are source lines. Any other non-empty line becomes
// "file:fallbackLine: context: text".
std::string MapShaderLog(const std::string& log, const std::string& fileName, unsigned fallbackLine,
                         const std::string& context);

}  // namespace fx
