// Lumora::StartUp: its steps in order, the stop at the first failing one, and
// the resources it leaves behind.
#include <filesystem>

#include "LumoraFixture.h"
#include "Others/MenuCommands.h"
#include "tests/support/files/TemporaryFolder.h"

namespace lumora_test {
namespace {

using LumoraStartUp = LumoraApp;

// Runs in a folder without "appconfig.xml"; the run folder is current again afterwards.
using InFolderWithoutSettings = CurrentFolder;

TEST_F(LumoraStartUp, OpensTheCommandLineFileWithFontsAndTheNamesFormat) {
  const std::string path = WriteFile("pit.KVX", TrianglesRecord("Pit", {"0,0,0,10,0,0,10,10,0"}, 255));
  StartUpWith(path);
  ASSERT_NE(app->GetMainWindow(), nullptr);
  ASSERT_NE(app->GetDevice(), nullptr);
  EXPECT_EQ(app->GetMainWindow()->Title(), L"Lumora 2014");
  EXPECT_EQ(app->Models().size(), 2u);
  EXPECT_EQ(app->NamedItemCount(), 1);
  ASSERT_NE(app->mFontWrapper, nullptr);
  EXPECT_EQ(app->mFontWrapper->FamilyName(), L"Arial");
  ASSERT_NE(app->mDWriteFactory, nullptr);
  ASSERT_NE(app->LabelTextFormat, nullptr);
  EXPECT_EQ(app->LabelTextFormat->FamilyName(), FontFamilyName);
  EXPECT_EQ(FontFamilyName, L"Arial");
  EXPECT_FLOAT_EQ(app->LabelTextFormat->FontSize(), 12.5f);
  EXPECT_EQ(app->LabelTextFormat->Query().weight, 400u);
  EXPECT_EQ(app->LabelTextFormat->Query().stretch, 5u);
  EXPECT_TRUE(app->LabelTextFormat->Locale().empty());
  EXPECT_TRUE(app->GetMenu()->IsChecked(cmd::CollarNames));
  EXPECT_TRUE(app->GetMenu()->IsChecked(cmd::Axis));
}

TEST_F(LumoraStartUp, AnEmptyCommandLineOffersTheOpenDialog) {
  script->Push(win::DialogAnswer::Cancel());
  ASSERT_TRUE(app->StartUp(""));
  ASSERT_FALSE(script->Shown().empty());
  bool opened = false;
  for (const win::ShownDialog& shown : script->Shown()) opened |= shown.kind == win::DialogKind::OpenFile;
  EXPECT_TRUE(opened);
  EXPECT_EQ(app->Models().size(), 1u);  // the empty model of New
}

TEST_F(LumoraStartUp, ACommandLineThatNamesNoRegularFileSaysSoAndLeavesTheEmptyScene) {
  std::filesystem::create_directory(folder / "folder.kvx");
  ASSERT_TRUE(app->StartUp((folder / "folder.kvx").string()));
  ASSERT_EQ(script->Shown().size(), 1u);  // no progress bar
  EXPECT_EQ(script->Shown()[0].text, L"Model's archive not found.");
  EXPECT_EQ(app->Models().size(), 1u);  // the empty model of New
  EXPECT_EQ(app->mRadius, 0.0f);
}

TEST_F(LumoraStartUp, StopsAtMissingSettingsBeforeTheWindowAndTheDevice) {
  const InFolderWithoutSettings scope(folder);
  EXPECT_FALSE(app->StartUp(WriteFile("pit.KVX", TrianglesRecord("Pit", {"0,0,0,1,0,0,1,1,0"}, 255))));
  EXPECT_EQ(app->GetMainWindow(), nullptr);
  EXPECT_EQ(app->GetDevice(), nullptr);
  EXPECT_TRUE(app->Models().empty());
}

// As the editor: no settings file, or settings but no effect file, end the program
// with the failure code before the loop, and the settings file is not rewritten.
TEST_F(LumoraStartUp, TheProgramEndsWithTheFailureCodeWhenStartUpFails) {
  app.reset();
  ASSERT_NE(StartUpFailureExitCode, 0);
  const std::filesystem::path settings = std::filesystem::current_path() / "appconfig.xml";
  for (const bool withSettings : {false, true}) {
    SCOPED_TRACE(withSettings ? "no effect file" : "no settings file");
    const std::filesystem::path runIn = folder / (withSettings ? "settings only" : "empty");
    std::filesystem::create_directories(runIn);
    if (withSettings) std::filesystem::copy_file(settings, runIn / "appconfig.xml");
    const auto written = withSettings ? std::filesystem::last_write_time(runIn / "appconfig.xml")
                                      : std::filesystem::file_time_type{};
    script->ClearShown();
    const InFolderWithoutSettings scope(runIn);
    EXPECT_EQ(RunLumora(""), StartUpFailureExitCode);
    if (withSettings) {
      EXPECT_EQ(std::filesystem::last_write_time(runIn / "appconfig.xml"), written);
      ASSERT_EQ(script->Shown().size(), 1u);
      EXPECT_NE(script->Shown()[0].text.find(L"FX/Effects.fxo"), std::wstring::npos);
    }
  }
}

}  // namespace
}  // namespace lumora_test
