/*
 * Tests the text helpers of the project reader: FieldSplitter, DataLine's agreement with it,
 * EqualsIgnoreCase, recognising project file names, building directory and texture paths, and
 * WithoutEnds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/FieldSplitter.h"
#include "scene/ProjectFileReader.h"
#include "scene/ProjectRecordReading.h"

namespace {

// Copies each part into a std::string so the results outlive the splitter.
std::vector<std::string> SplitAtComma(std::string_view text) {
  FieldSplitter splitter(text);
  std::vector<std::string> parts;
  for (const auto part : splitter.Split(',')) parts.emplace_back(part);
  return parts;
}

TEST(TextUtilitiesFieldSplitter, DropsEmptyFieldsAndStopsAtNul) {
  using Parts = std::vector<std::string>;
  // Empty fields are dropped, so field numbers count non-empty fields only.
  EXPECT_EQ(SplitAtComma("a,,b"), (Parts{"a", "b"}));
  EXPECT_EQ(SplitAtComma(",,a,,b,"), (Parts{"a", "b"}));
  EXPECT_EQ(SplitAtComma(",,,"), Parts{});
  EXPECT_EQ(SplitAtComma(""), Parts{});
  // Quotes give no protection: a comma inside them still splits.
  EXPECT_EQ(SplitAtComma("\"my,name\",x"), (Parts{"\"my", "name\"", "x"}));
  // The view is 7 bytes long and holds a NUL; splitting ends there, so "c,d" is never seen.
  EXPECT_EQ(SplitAtComma(std::string_view("a,b\0c,d", 7)), (Parts{"a", "b"}));
}

TEST(TextUtilitiesFieldSplitter, FieldsAreNumberedFromOneAndMissingOnesAreEmpty) {
  FieldSplitter splitter("1,2");
  // Split must run before Field can return anything.
  splitter.Split(',');
  EXPECT_EQ(splitter.Field(1), "1");
  EXPECT_EQ(splitter.Field(2), "2");
  EXPECT_EQ(splitter.Field(3), "");
  EXPECT_EQ(splitter.Field(0), "");
  // SetText reuses the splitter; splitting at backslashes gives "C:", "dir" and "file.kvx".
  splitter.SetText("C:\\dir\\file.kvx");
  EXPECT_EQ(splitter.Split('\\').size(), 3u);
}

TEST(TextUtilitiesDataLine, SplitsLikeTheFieldSplitter) {
  // A string_view made from a literal stops at its first NUL, so the last case is just "p,q".
  for (const std::string_view text : {"a,,b", ",,,", "", "1,2,3,4,5,6,7,8,9,10,11,12", ",x,", "p,q\0r"}) {
    FieldSplitter splitter(text);
    splitter.Split(',');
    const projectfile::DataLine line(text);
    std::size_t fields = 0;
    // One past kFields, where DataLine must give an empty field; the splitter's later fields are
    // not compared.
    for (std::size_t n = 1; n <= projectfile::DataLine::kFields + 1; ++n) {
      const auto expected = n <= projectfile::DataLine::kFields ? splitter.Field(n) : std::string_view{};
      EXPECT_EQ(line.Field(n), expected) << text << " field " << n;
      fields += expected.empty() ? 0 : 1;
    }
    // FieldCount counts only the non-empty fields among the first kFields.
    EXPECT_EQ(line.FieldCount(), fields) << text;
  }
}

TEST(TextUtilitiesEqualsIgnoreCase, ComparesLengthAndAsciiLetters) {
  EXPECT_TRUE(EqualsIgnoreCase("kvx", "KVX"));
  EXPECT_FALSE(EqualsIgnoreCase("KVX", "KVX "));
  EXPECT_TRUE(EqualsIgnoreCase("", ""));
  EXPECT_FALSE(EqualsIgnoreCase("\xC4", "\xE4"));  // only A-Z are mapped
  // '[' and '{' differ by the same bit as upper and lower case letters, yet stay unequal because
  // they are not letters.
  EXPECT_FALSE(EqualsIgnoreCase("[", "{"));
}

TEST(TextUtilitiesProjectFileName, TextAfterTheFirstDotOfTheName) {
  struct Case {
    const char* path;
    bool project;
  };
  // After the first dot, so "a.b.kvx" gives "b.kvx" and fails; a name with no dot is taken whole,
  // so "KVX" passes.
  const Case cases[] = {
      {"a.kvx", true},          {"a.T3", true},         {"a.b.kvx", false},        {"KVX", true},
      {"C:\\p.x\\m.lin", true}, {"/data/p.x/m.Sup", true}, {"m.pts", true},         {"m.tot", true},
      {"m.obj", false},         {"m.kvx.bak", false},    {"m.", false},             {"", false},
      // The loader's rule: empty parts between separators are no name.
      {"C:\\p\\m.kvx\\", true}, {"/data/m.Sup//", true}, {"///", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(projectfile::IsProjectFileName(c.path), c.project) << c.path;
    // Both routes, the whole path and the split extension, must give the same answer.
    EXPECT_EQ(projectfile::IsProjectExtension(SplitModelFileName(c.path).extension), c.project) << c.path;
  }
}

TEST(TextUtilitiesProjectPaths, DirectoryAndTextureNames) {
  using projectfile::ProjectDirectory;
  using projectfile::TexturePath;
  // The directory keeps its trailing separator; a bare file name gives an empty directory.
  EXPECT_EQ(ProjectDirectory("C:\\p\\m.kvx"), "C:\\p\\");
  EXPECT_EQ(ProjectDirectory("/a/b/m.kvx"), "/a/b/");
  EXPECT_EQ(ProjectDirectory("m.kvx"), "");
  // Backslashes become forward slashes; a name with a drive or a leading slash replaces the
  // directory, while "C:" alone is joined as a relative name.
  EXPECT_EQ(TexturePath("C:\\p\\", "a.bmp"), std::filesystem::path("C:/p/a.bmp"));
  EXPECT_EQ(TexturePath("C:\\p\\", "C:\\tex\\a.bmp"), std::filesystem::path("C:/tex/a.bmp"));
  EXPECT_EQ(TexturePath("/data/p/", "/abs/t.bmp"), std::filesystem::path("/abs/t.bmp"));
  EXPECT_EQ(TexturePath("/data/p/", "sub\\t.bmp"), std::filesystem::path("/data/p/sub/t.bmp"));
  EXPECT_EQ(TexturePath("", "a.bmp"), std::filesystem::path("a.bmp"));
  EXPECT_EQ(TexturePath("/d/", "C:"), std::filesystem::path("/d/C:"));
}

TEST(TextUtilitiesWithoutEnds, DropsFirstAndLastCharacter) {
  EXPECT_EQ(projectfile::WithoutEnds("\"name\""), "name");
  EXPECT_EQ(projectfile::WithoutEnds("\"\""), "");
  // Shorter than three characters leaves nothing, with no error for one character.
  EXPECT_EQ(projectfile::WithoutEnds("x"), "");
  EXPECT_EQ(projectfile::WithoutEnds("ab"), "");
  EXPECT_EQ(projectfile::WithoutEnds("abc"), "b");
}

}  // namespace
