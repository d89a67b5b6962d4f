// The editor's Qt menu bar mirrors its menu model through everything that changes the
// menu: loads appending per-item entries, checks by command from chosen entries, the
// language switch replacing the whole menu, deletions of entries and New.
#include <QAction>
#include <QMenuBar>
#include <QPointer>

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

TEST_F(ObjectMenus, TheQtMenuBarFollowsEveryChangeOfTheMenuInPlace) {
  ASSERT_TRUE(app->New(WriteFile("pits.kvx", TwoPitsAndARoad())));
  win::Window& window = *app->GetMainWindow();
  const QPointer<QMenuBar> bar = window.QtMenuBar();
  ASSERT_TRUE(bar);
  auto expectMirrored = [&](const std::string& step) {
    win::ProcessPendingEvents();
    ASSERT_EQ(window.QtMenuBar(), bar.data()) << step;
    win::test::ExpectQtMenuMirrors(*window.GetMenu(), *bar, step);
  };
  auto choose = [&](std::uint32_t command) {
    QAction* action = win::test::FindQtAction(*bar, command);
    ASSERT_NE(action, nullptr) << command;
    action->trigger();
  };
  expectMirrored("loaded");

  choose(51002);  // hide one pit: its check and the kind's All and None change
  expectMirrored("one item hidden");
  choose(60000);  // all triangles transparent
  expectMirrored("transparent All");
  choose(40011);  // Spanish: the whole menu is replaced, the entries come back
  ASSERT_EQ(window.GetMenu()->ItemAt(0)->text, L"Archivo");
  expectMirrored("Spanish");

  // The triangle deletion tool removes the first pit's only triangle: the item and its entries go.
  ASSERT_EQ(app->mModels[1]->objects.at(0)->mItems.at(0)->menuId, 51001u);
  PickRecord pick;
  pick.modelIndex = 1;
  pick.geometryKind = KindTriangles;
  pick.pickKind = PickTriangle;
  app->DeletePickedTriangle(pick);
  expectMirrored("entry deleted");
  ASSERT_EQ(win::test::FindQtAction(*bar, 51001), nullptr);

  ASSERT_TRUE(app->Open(WriteFile("more.kvx", TwoPitsAndARoad())));
  expectMirrored("second load");
  choose(40012);  // English again
  expectMirrored("English");

  script->Push(win::DialogAnswer::Ok());      // "Are you sure?"
  script->Push(win::DialogAnswer::Cancel());  // the Open dialog
  choose(40008);
  expectMirrored("New");
  EXPECT_TRUE(EntryCommands(0, KindTriangles).empty());
  EXPECT_EQ(KindPopup(0, KindTriangles)->ItemCount(), 2);
}

}  // namespace
}  // namespace velmora_test
