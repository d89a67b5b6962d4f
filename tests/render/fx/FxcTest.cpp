// The effect compiler as the build runs it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/render/fx/EffectTestSupport.h"

namespace fx::test {
namespace {

using ::testing::HasSubstr;

// Runs fxc in the folder of the source, as the build does from the source tree.
int RunFxc(const std::filesystem::path& source, const std::filesystem::path& output, std::string& messages) {
  // Every run uses the same log path in the temporary folder, and each run overwrites it.
  const auto log = std::filesystem::temp_directory_path() / "fx-tests-fxc.log";
  // The command changes to the grandparent folder and names the source as folder/file, so the
  // diagnostics carry that relative path. For example /tmp/fx-tests-fxc/fx/broken.fx runs in
  // /tmp/fx-tests-fxc as "fx/broken.fx". Only stderr is redirected to the log.
  const std::string command = "cd \"" + source.parent_path().parent_path().string() + "\" && \"" + FXC_PATH +
                              "\" \"" + (source.parent_path().filename() / source.filename()).string() + "\" \"" +
                              output.string() + "\" 2> \"" + log.string() + "\"";
  // A nonzero status from std::system means that fxc failed.
  const int status = std::system(command.c_str());
  const auto bytes = ReadBytes(log);
  messages.assign(bytes.begin(), bytes.end());
  return status;
}

TEST(Fxc, BrokenSourcesFailWithFileAndLineAndLeaveNoOutput) {
  const auto folder = TemporaryFolder("fxc") / "fx";
  std::filesystem::create_directories(folder);
  const auto effects = ReadBytes(EFFECTS_SOURCE);
  const std::string good(effects.begin(), effects.end());
  std::string glslBroken = good;
  // 18 is the length of "baseColor = color;". If find returns npos, replace throws
  // std::out_of_range.
  glslBroken.replace(glslBroken.find("baseColor = color;"), 18, "baseColor = colour;");
  std::string grammarBroken = good;
  // 15 is the length of "float gFogRange".
  grammarBroken.replace(grammarBroken.find("float gFogRange"), 15, "float gFogRange[x]");
  const struct {
    std::string source;
    const char* message;
  } cases[] = {
      {glslBroken, "broken.fx:"},
      {grammarBroken, "broken.fx:"},
  };
  // The expected messages are matched to the cases by index.
  const std::string expectedMessages[] = {"error: `colour' undeclared", "array length of \"gFogRange\""};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    WriteText(folder / "broken.fx", cases[i].source);
    // A stale output is written first, so the check below proves that a failed compile removes an
    // existing output file.
    WriteText(folder / "broken.fxo", "stale");
    std::string messages;
    EXPECT_NE(RunFxc(folder / "broken.fx", folder / "broken.fxo", messages), 0);
    // The message must hold the relative path, a colon, a line number, a colon and a space.
    EXPECT_THAT(messages, testing::ContainsRegex("fx/broken\\.fx:[0-9]+: "));
    EXPECT_THAT(messages, HasSubstr(expectedMessages[i]));
    EXPECT_FALSE(std::filesystem::exists(folder / "broken.fxo"));
  }

  std::string messages;
  // Compiling the real source must succeed and give bytes identical to the FX/Effects.fxo in the
  // run folder.
  EXPECT_EQ(RunFxc(EFFECTS_SOURCE, folder / "out" / "Effects.fxo", messages), 0) << messages;
  EXPECT_EQ(ReadBytes(folder / "out" / "Effects.fxo"), ReadBytes("FX/Effects.fxo"));
}

}  // namespace
}  // namespace fx::test
