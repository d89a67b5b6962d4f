// fxc: checks an effect source and writes its compiled form.
//   fxc <source.fx> <output.fxo>
// Faults go to stderr as "file:line: message"; the exit code is then 1 and no
// output file is left behind.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "platform/fx/EffectFactory.h"
#include "platform/fx/EffectSource.h"
#include "platform/fx/FxoFormat.h"
#include "platform/gpu/Device.h"

namespace {

// Writes the message to stderr, adding a final newline when it lacks one, and returns exit code 1;
// an empty message prints nothing.
int Fail(const std::string& message) {
  std::cerr << message;
  if (!message.empty() && message.back() != '\n') std::cerr << '\n';
  return 1;
}

// Writes to a sibling ".tmp" file and renames it over path, so the output appears only once it is
// fully written; a failed rename removes the temporary file.
bool WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes, std::string& error) {
  std::error_code ec;
  // An error creating the directories is ignored here; opening the file below then fails and
  // reports it.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  const std::filesystem::path temporary = path.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      error = path.string() + ": cannot write the file";
      return false;
    }
  }
  // The stream's scope has ended, so the file is closed before the rename.
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    std::filesystem::remove(temporary, ec);
    error = path.string() + ": cannot write the file";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Fail("usage: fxc <source.fx> <output.fxo>");
  const std::string sourcePath = argv[1];
  const std::filesystem::path outputPath = argv[2];
  std::error_code ec;
  // The old output is removed first so that any later failure leaves no stale file behind; a
  // missing file is not an error.
  std::filesystem::remove(outputPath, ec);

  std::string text, errors;
  if (!fx::ReadSourceFile(sourcePath, text, &errors)) return Fail(errors);
  fx::CompiledEffect tables;
  if (!fx::ParseEffectSource(text, sourcePath, tables, &errors)) return Fail(errors);

  gpu::DeviceCreation creation = gpu::CreateHeadlessDevice();
  if (!creation.device) {
    return Fail(sourcePath + ": no OpenGL 3.3 context to check the shaders: " + creation.detail);
  }
  std::unique_ptr<fx::Effect> effect;
  // The effect is built only so the driver compiles and links every program. It is released before
  // writing, and only the tables are serialized.
  if (gpu::Failed(fx::CreateEffectFromTables(tables, *creation.device, effect, &errors))) return Fail(errors);
  effect.reset();

  std::string error;
  if (!WriteFile(outputPath, fx::SerializeEffect(tables), error)) return Fail(error);
  return 0;
}
