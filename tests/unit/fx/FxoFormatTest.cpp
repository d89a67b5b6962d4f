/*
 * Checks the compiled-effect byte format: SerializeEffect turns a CompiledEffect into bytes, and
 * DeserializeEffect reads them back from a pointer and size, filling an effect or an error string.
 * The tests start from the parsed Effects.fx, then compare a round trip table by table. They also
 * rewrite branch fields, cut the bytes at every length, overwrite header and count words, and flip
 * random bytes. Each damaged input must be rejected with a message or yield pass program indexes
 * within the program table.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/fx/EffectSource.h"
#include "platform/fx/FxoFormat.h"
#include "tests/support/files/FileBytes.h"

namespace fx {
namespace {

using ::testing::HasSubstr;

// EXPECT rather than ASSERT because ASSERT can only return from a void function; on a parse
// failure the error is recorded and the partly filled effect is still returned.
CompiledEffect ParsedEffectsFx() {
  CompiledEffect effect;
  std::string errors;
  EXPECT_TRUE(ParseEffectSource(FileBytes(EFFECTS_SOURCE), "Effects.fx", effect, &errors)) << errors;
  return effect;
}

// Writes value little-endian, low byte first: 0x01020304 at position 8 gives bytes 8 to 11 as 04
// 03 02 01. The caller must leave at least 4 bytes after at.
void PutU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

TEST(FxoFormat, RoundTripKeepsEveryTable) {
  const CompiledEffect original = ParsedEffectsFx();
  const auto bytes = SerializeEffect(original);
  CompiledEffect loaded;
  std::string error;
  ASSERT_TRUE(DeserializeEffect(bytes.data(), bytes.size(), loaded, &error)) << error;
  EXPECT_EQ(loaded.sourceName, "Effects.fx");
  ASSERT_EQ(loaded.variables.size(), original.variables.size());
  for (std::size_t i = 0; i < loaded.variables.size(); ++i) {
    EXPECT_EQ(loaded.variables[i].name, original.variables[i].name);
    EXPECT_EQ(loaded.variables[i].type, original.variables[i].type);
    EXPECT_EQ(loaded.variables[i].elements, original.variables[i].elements);
    EXPECT_EQ(loaded.variables[i].byteSize, original.variables[i].byteSize);
  }
  ASSERT_EQ(loaded.programs.size(), original.programs.size());
  for (std::size_t i = 0; i < loaded.programs.size(); ++i) {
    EXPECT_EQ(loaded.programs[i].vertex, original.programs[i].vertex);
    EXPECT_EQ(loaded.programs[i].geometry, original.programs[i].geometry);
    EXPECT_EQ(loaded.programs[i].fragment, original.programs[i].fragment);
    ASSERT_EQ(loaded.programs[i].inputs.size(), original.programs[i].inputs.size());
    for (std::size_t k = 0; k < loaded.programs[i].inputs.size(); ++k) {
      EXPECT_EQ(loaded.programs[i].inputs[k].attributeName, original.programs[i].inputs[k].attributeName);
      EXPECT_EQ(loaded.programs[i].inputs[k].semanticName, original.programs[i].inputs[k].semanticName);
      EXPECT_EQ(loaded.programs[i].inputs[k].semanticIndex, original.programs[i].inputs[k].semanticIndex);
    }
  }
  ASSERT_EQ(loaded.techniques.size(), original.techniques.size());
  for (std::size_t i = 0; i < loaded.techniques.size(); ++i) {
    EXPECT_EQ(loaded.techniques[i].name, original.techniques[i].name);
    ASSERT_EQ(loaded.techniques[i].passes.size(), original.techniques[i].passes.size());
    // Only the first pass is compared; every technique in Effects.fx has exactly one.
    EXPECT_EQ(loaded.techniques[i].passes[0].program, original.techniques[i].passes[0].program);
    EXPECT_EQ(loaded.techniques[i].passes[0].branch, original.techniques[i].passes[0].branch);
    EXPECT_EQ(loaded.techniques[i].passes[0].programWhenTrue, original.techniques[i].passes[0].programWhenTrue);
  }
  // Requires at least one branched pass, so the branch and programWhenTrue fields were actually
  // carried through and not just empty on both sides.
  EXPECT_TRUE(std::any_of(loaded.techniques.begin(), loaded.techniques.end(),
                          [](const TechniqueDecl& t) { return !t.passes[0].branch.empty(); }));
}

// A pass may only branch on a bool variable, into a program that exists.
TEST(FxoFormat, BranchesOnAnythingButABoolOrIntoNoProgramAreRejected) {
  const CompiledEffect good = ParsedEffectsFx();
  // Rewrites only Light3PNCT's pass, serializes, and returns the reader's error, or an empty
  // string when the bytes are accepted.
  const auto branched = [&](const std::string& variable, unsigned programWhenTrue) {
    CompiledEffect effect = good;
    for (auto& t : effect.techniques) {
      if (t.name != "Light3PNCT") continue;
      t.passes[0].branch = variable;
      t.passes[0].programWhenTrue = programWhenTrue;
    }
    const auto bytes = SerializeEffect(effect);
    CompiledEffect loaded;
    std::string error;
    const bool read = DeserializeEffect(bytes.data(), bytes.size(), loaded, &error);
    return read ? std::string() : error;
  };
  EXPECT_EQ(branched("gUseTextures", 0), "");
  EXPECT_THAT(branched("gFogStart", 0), HasSubstr("branches on \"gFogStart\", which is no bool variable"));
  EXPECT_THAT(branched("gNothing", 0), HasSubstr("which is no bool variable"));
  // programs.size() is one past the last valid index, the smallest value that names no program.
  EXPECT_THAT(branched("gUseTextures", static_cast<unsigned>(good.programs.size())), HasSubstr("names no program"));
}

TEST(FxoFormat, EveryTruncationFailsWithAMessage) {
  const auto bytes = SerializeEffect(ParsedEffectsFx());
  // Every prefix shorter than the whole must fail; techniques must stay empty, so a cut-off read
  // leaves no techniques behind.
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    CompiledEffect loaded;
    std::string error;
    ASSERT_FALSE(DeserializeEffect(bytes.data(), size, loaded, &error)) << size;
    ASSERT_THAT(error, HasSubstr("not a valid compiled effect")) << size;
    ASSERT_TRUE(loaded.techniques.empty());
  }
  CompiledEffect loaded;
  std::string error;
  auto longer = bytes;
  // One trailing zero byte is enough to be rejected.
  longer.push_back(0);
  EXPECT_FALSE(DeserializeEffect(longer.data(), longer.size(), loaded, &error));
  EXPECT_THAT(error, HasSubstr("unexpected bytes after"));
}

TEST(FxoFormat, BadHeadersCountsAndReferencesAreRejected) {
  const auto good = SerializeEffect(ParsedEffectsFx());
  // The tests treat the header as a 4-byte word at 0, a version at 4 and the source-name length at
  // 8, followed by the name. That gives 8 + 4 + 10 = 22 as the offset of the variable table's
  // count.
  const std::size_t sourceNameEnd = 8 + 4 + std::string("Effects.fx").size();
  const struct {
    std::size_t offset;
    std::uint32_t value;
    const char* message;
  } cases[] = {
      {0, 0x4f584656u ^ 0x01u, "no effect header"},
      {4, 3, "format version 3"},
      {8, 0xfffffff0u, "truncated in the source name"},
      {sourceNameEnd, 0xffffffffu, "impossible count of the variable table"},
      {sourceNameEnd, 0, "variable table"},  // the bytes of the variables then read as other tables
  };
  for (const auto& c : cases) {
    auto bytes = good;
    PutU32(bytes, c.offset, c.value);
    CompiledEffect loaded;
    std::string error;
    EXPECT_FALSE(DeserializeEffect(bytes.data(), bytes.size(), loaded, &error)) << c.message;
    // A zero count makes the variable bytes read as later tables, so which message comes out is
    // not fixed; only the failure is checked.
    if (c.value != 0) {
      EXPECT_THAT(error, HasSubstr(c.message));
    }
  }
  CompiledEffect loaded;
  std::string error;
  // A null pointer with size 0 must fail rather than be read.
  EXPECT_FALSE(DeserializeEffect(nullptr, 0, loaded, &error));
}

TEST(FxoFormat, RandomDamageNeverCrashes) {
  const auto good = SerializeEffect(ParsedEffectsFx());
  // A fixed seed makes every round's damage the same on each run, so a failure can be reproduced.
  std::mt19937 random(1234);
  for (int round = 0; round < 3000; ++round) {
    auto bytes = good;
    // Rounds cycle through 1 to 4 overwritten bytes; even rounds hit anywhere, odd rounds only the
    // first 400 bytes.
    const int flips = 1 + round % 4;
    for (int f = 0; f < flips; ++f) {
      // Most damage in the tables around the shaders, where counts and references live.
      const std::size_t at = round % 2 == 0 ? random() % bytes.size() : random() % std::min<std::size_t>(bytes.size(), 400);
      bytes[at] = static_cast<std::uint8_t>(random());
    }
    CompiledEffect loaded;
    std::string error;
    // A rejected input must explain itself; an accepted one must still have every pass pointing
    // inside the program table.
    if (!DeserializeEffect(bytes.data(), bytes.size(), loaded, &error)) {
      ASSERT_FALSE(error.empty());
    } else {
      for (const auto& t : loaded.techniques) {
        for (const auto& p : t.passes) ASSERT_LT(p.program, loaded.programs.size());
      }
    }
  }
}

}  // namespace
}  // namespace fx
