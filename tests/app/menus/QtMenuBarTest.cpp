// The editor's Qt menu bar mirrors its menu model through everything that changes the
// menu: loads appending per-item entries, checks by command from chosen entries, the
// language switch replacing the whole menu, deletions of entries and New.
#include "MenusFixture.h"
#include "platform/win/DialogScript.h"
#include "platform/win/MessageLoop.h"
#include "scene/GeometryKind.h"
#include "tests/support/win/QtMenuMirror.h"

namespace velmora_test {
namespace {

std::string TwoPitsAndARoad() {
  return TrianglesRecord("North pit", {Triangle(0, 0, 10)}, 255) +
         TrianglesRecord("South pit", {Triangle(20, 0, 10)}, 255) + LinesRecord("Road", {"0,0,5,50,0,5"}, 65280);
}

using QtMenuBar = ObjectMenus;

TEST_F(QtMenuBar, TheQtMenuBarFollowsEveryChangeOfTheMenuInPlace) {
  ASSERT_TRUE(app->New(WriteFile("pits.kvx", TwoPitsAndARoad())));
  win::Window& window = *app->GetMainWindow();
  const win::test::QtMenuBarWatch bar(window);
  bar.ExpectMirrored("loaded");

  bar.Choose(51002);  // hide one pit: its check and the kind's All and None change
  bar.ExpectMirrored("one item hidden");
  bar.Choose(60000);  // all triangles transparent
  bar.ExpectMirrored("transparent All");
  bar.Choose(40011);  // Spanish: the whole menu is replaced, the entries come back
  ASSERT_EQ(window.GetMenu()->ItemAt(0)->text, L"Archivo");
  bar.ExpectMirrored("Spanish");

  // The triangle deletion tool removes the first pit's only triangle: the item and its entries go.
  ASSERT_EQ(app->mModels[1]->objects.at(0)->mItems.at(0)->menuId, 51001u);
  PickRecord pick;
  pick.modelIndex = 1;
  pick.geometryKind = KindTriangles;
  pick.pickKind = PickTriangle;
  app->DeletePickedTriangle(pick);
  bar.ExpectMirrored("entry deleted");
  ASSERT_EQ(win::test::FindQtAction(*window.QtMenuBar(), 51001), nullptr);

  ASSERT_TRUE(app->Open(WriteFile("more.kvx", TwoPitsAndARoad())));
  bar.ExpectMirrored("second load");
  bar.Choose(40012);  // English again
  bar.ExpectMirrored("English");

  script->Push(win::DialogAnswer::Ok());      // "Are you sure?"
  script->Push(win::DialogAnswer::Cancel());  // the Open dialog
  bar.Choose(40008);
  bar.ExpectMirrored("New");
  EXPECT_TRUE(EntryCommands(0, KindTriangles).empty());
  EXPECT_EQ(KindPopup(0, KindTriangles)->ItemCount(), 2);
}

}  // namespace
}  // namespace velmora_test
