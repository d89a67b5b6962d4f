/*
 * Checks the command that writes model zero to a chosen file. The fixture loads a one-triangle
 * project, then draws one line and one triangle into model zero. Each test answers the scripted
 * dialogs, then checks the dialogs shown and the bytes on disk. The saved text is compared byte
 * for byte and reopened to confirm it reads back as the two drawn items. Cancelling gives one
 * message box and no new file, and with no models SaveModel still creates an empty file.
 */
#include <fstream>
#include <sstream>

#include "MenusFixture.h"
#include "scene/GeometryKind.h"
#include "tests/support/files/FileBytes.h"

namespace velmora_test {
namespace {

using win::DialogAnswer;
using win::DialogKind;

class SaveCommand : public ObjectMenus {
 protected:
  void SetUp() override {
    ObjectMenus::SetUp();
    // New must succeed before drawing, because mModels[0] and the device are used next; the loaded
    // item is named Pit so the save test can show it stays out of the output.
    ASSERT_TRUE(app->New(WriteFile("pit.kvx", TrianglesRecord("Pit", {Triangle(0, 0, 10)}, 255))));
    // The bounds are read once after loading and passed to both draw calls, which also share one
    // counter by reference.
    math::float3 max = app->SceneBoundsMax(), min = app->SceneBoundsMin();
    int count = 0;
    app->mModels[0]->AddDrawnLine({1, 2, 3}, {4, 5, 6}, max, min, *app->GetDevice(), count);
    app->mModels[0]->AddDrawnTriangle({0, 0, 0}, {1, 0, 0}, {0, 0, -0.5f}, max, min, *app->GetDevice(), count);
    // Clearing the list makes Shown()[0] in each test the command's own first dialog.
    script->ClearShown();
  }
};

TEST_F(SaveCommand, SaveWritesModelZeroToTheChosenFile) {
  const std::filesystem::path target = folder / "drawn.kvx";
  // The scripted path is what the command's save dialog returns.
  script->Push(DialogAnswer::Path(target.string()));
  Command(40248);

  ASSERT_GE(script->Shown().size(), 2u);
  EXPECT_EQ(script->Shown()[0].kind, DialogKind::SaveFile);
  EXPECT_EQ(script->Shown()[1].kind, DialogKind::Progress);
  EXPECT_EQ(script->Shown()[1].caption, std::wstring(L"Saving model... Please wait."));
  for (const auto& shown : script->Shown()) EXPECT_NE(shown.kind, DialogKind::MessageBox);

  const std::string text = FileBytes(target);
  // The drawn line (1,2,3)-(4,5,6) is written as 1,3,2 and 4,6,5: each point's y and z swap on the
  // way to file axes.
  const std::string lines =
      "\"Torvek\",\"LIN\",3,4,1,6\r\n65535,2,0,#FALSE#\r\n\"DrawnLines\",0,0,\"\"\r\n"
      "#TRUE#,\"NOTRANS\",\"D3\",\"D4\"\r\n1.000000,3.000000,2.000000,4.000000,6.000000,5.000000\r\n";
  // The same swap turns the corner (0,0,-0.5) into 0,-0.5,0 in the triangle record.
  const std::string triangles =
      "\"Torvek\",\"T3\",2,4,1,12\r\n0,255,0,\"D1\"\r\n\"DrawnTriangles\",\"TRANS\",\"D4\",#TRUE#\r\n"
      "0.000000,0.000000,0.000000,1.000000,0.000000,0.000000,0.000000,-0.500000,0.000000,255,0,\"D1\"\r\n";
  EXPECT_EQ(text, lines + triangles);

  // The file reads back as what was drawn; the loaded model is not written.
  ASSERT_TRUE(app->Open(target.string()));
  // Open appends, so the reopened file is the last model.
  const Model& back = *app->Models().back();
  ASSERT_EQ(back.objectCount, 2u);
  EXPECT_EQ(Item(app->Models().size() - 1, KindLines, 0).name, "DrawnLines");
  EXPECT_EQ(Item(app->Models().size() - 1, KindTriangles, 0).name, "DrawnTriangles");
  // The loaded item's name must not appear anywhere in the saved bytes.
  EXPECT_EQ(text.find("Pit"), std::string::npos);
}

TEST_F(SaveCommand, CancelInTheSaveDialogSaysSoAndWritesNothing) {
  script->Push(DialogAnswer::Cancel());
  Command(40248);
  // Exactly two dialogs: the save dialog and the failure box, with no progress dialog after a
  // cancel.
  ASSERT_EQ(script->Shown().size(), 2u);
  EXPECT_EQ(script->Shown()[0].kind, DialogKind::SaveFile);
  const win::ShownDialog& message = script->Shown()[1];
  EXPECT_EQ(message.kind, DialogKind::MessageBox);
  EXPECT_EQ(message.text, L"Couldn't save on that file.");
  EXPECT_FALSE(message.caption.has_value());
  EXPECT_FALSE(message.hasOwner);
  EXPECT_EQ(message.buttons, win::MessageBoxButtons::Ok);
  std::size_t files = 0;
  // Only pit.kvx, written by SetUp, may be in the folder.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++files;
  EXPECT_EQ(files, 1u);  // the loaded project only
}

TEST_F(SaveCommand, SavingWithoutAnyModelWritesAnEmptyFile) {
  // With every model closed, SaveModel still returns true and creates a zero-byte file.
  app->CloseAll();
  const std::filesystem::path target = folder / "empty.kvx";
  EXPECT_TRUE(app->SaveModel(target.string()));
  EXPECT_TRUE(std::filesystem::exists(target));
  EXPECT_EQ(FileBytes(target), "");
}

}  // namespace
}  // namespace velmora_test
