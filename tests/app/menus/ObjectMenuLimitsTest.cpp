/*
 * Tests the limits of per-item menu numbering. The lines kind fills its numbers 52001 to 53000, so
 * one extra item gets none. The next kind still starts at 53001, and a freed number goes back into
 * use. It also checks two more things. Qt actions carry commands above 65535 and reach the right
 * item when triggered. Item names reach the menus read as Latin-1.
 */
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "MenusFixture.h"
#include "platform/win/MessageLoop.h"
#include "scene/GeometryKind.h"

namespace velmora_test {
namespace {

// The action of the Qt menu bar that sends the command, searched depth first.
QAction* FindAction(const QList<QAction*>& actions, std::uint32_t command) {
  // Depth first: an action with a submenu is never matched itself; only its submenu's actions are
  // searched, before the siblings that follow it.
  for (QAction* action : actions) {
    if (action->menu() != nullptr) {
      if (QAction* found = FindAction(action->menu()->actions(), command)) return found;
    } else if (action->data().toULongLong() == command) {
      return action;
    }
  }
  return nullptr;
}

using ObjectMenuLimits = ObjectMenus;

TEST_F(ObjectMenuLimits, AFullKindGivesNoFurtherEntriesAndLeavesTheNextKindAlone) {
  std::string project;
  // Builds 1001 line items, one more than the 1000 numbers from 52001 to 53000. Each item is one
  // segment from (i,0,0) to (i,1,0).
  for (int i = 0; i < 1001; ++i) {
    const std::string x = std::to_string(i);
    project += LinesRecord("L" + x, {x + ",0,0," + x + ",1,0"}, 65280);
  }
  // Appends, in raw record form, the item that the test later finds as the first surfaces item.
  project += "\"Torvek\",\"SUP\",2,4,1,6\n255,1,0,\"D1\"\n\"Face\",\"D2\",\"D3\",#TRUE#\n0,0,0,1,1,1\n";
  ASSERT_TRUE(app->New(WriteFile("many.kvx", project)));

  const ZuGeometryObject* lines = nullptr;
  // The loaded file's objects are in model 1.
  for (const auto& object : app->Models()[1]->objects) {
    if (object->mKind == KindLines) lines = object.get();
  }
  ASSERT_NE(lines, nullptr);
  ASSERT_EQ(lines->mItems.size(), 1001u);
  EXPECT_EQ(lines->mItems[0]->menuId, 52001u);
  EXPECT_EQ(lines->mItems[999]->menuId, 53000u);
  // Index 1000 is past the full range, so it keeps 0 and gets no entry in either popup, which hold
  // 2 + 1000 items.
  EXPECT_EQ(lines->mItems[1000]->menuId, 0u);
  EXPECT_EQ(KindPopup(0, KindLines)->ItemCount(), 2 + 1000);
  EXPECT_EQ(KindPopup(1, KindLines)->ItemCount(), 2 + 1000);
  // Surfaces start at 53001, so the full lines range does not push into the next kind. The
  // registry holds 1000 lines plus one surface, 1001 in all.
  EXPECT_EQ(Item(1, KindSurfaces, 0).menuId, 53001u);
  EXPECT_EQ(EntryCommands(0, KindSurfaces), (std::vector<std::uint32_t>{53001}));
  EXPECT_EQ(KindPopup(0, KindSurfaces)->ItemAt(2)->text, L"Face");
  EXPECT_EQ(app->mMenuIdRegistry.size(), 1001u);

  // The item without entries still follows All and None.
  Command(50003);
  EXPECT_FALSE(lines->mItems[1000]->visible);
  EXPECT_FALSE(Checked(53000));
  EXPECT_TRUE(Item(1, KindSurfaces, 0).visible);
  EXPECT_TRUE(Checked(53001));

  // A number freed in the full range goes to the next item that has none.
  app->UnregisterMenuId(52500);
  app->RemoveObjectMenuItems(52500);
  // Both index 499 and index 1000 now have no number. The freed 52500 goes to index 499, and index
  // 1000 stays at 0 because the range is full again.
  lines->mItems[499]->menuId = 0;  // as if the item had gone
  const std::vector<std::uint32_t> assigned = app->AssignMenuIds();
  EXPECT_EQ(assigned, (std::vector<std::uint32_t>{52500}));
  EXPECT_EQ(lines->mItems[499]->menuId, 52500u);
  EXPECT_EQ(lines->mItems[1000]->menuId, 0u);
}

TEST_F(ObjectMenuLimits, TransparencyNumbersAbove65535ReachTheirItemFromTheMenuBar) {
  ASSERT_TRUE(app->New(WriteFile(
      "holes.kvx", DrillHoleRecords("DH-1", {"0,0,0,0,0,-100"}, "0,0,0") +
                       DrillHoleRecords("DH-2", {"10,0,0,10,0,-100"}, "10,0,0"))));
  const GeometryItem& second = Item(1, KindDHoles, 1);
  ASSERT_EQ(second.menuId, 56002u);
  // Each transparency command is its visibility number plus 10000. 56002 becomes 66002, which is
  // above 65535.
  ASSERT_EQ(EntryCommands(1, KindDHoles), (std::vector<std::uint32_t>{66001, 66002}));

  QMenuBar* bar = app->GetMainWindow()->QtMenuBar();
  ASSERT_NE(bar, nullptr);
  QAction* transparent = FindAction(bar->actions(), 66002);
  ASSERT_NE(transparent, nullptr);
  EXPECT_EQ(transparent->text(), QString("DH-2"));
  // Processing pending events lets the triggered command be handled before the item and check
  // states are read.
  transparent->trigger();
  win::ProcessPendingEvents();
  EXPECT_TRUE(second.transparent);
  EXPECT_FALSE(Item(1, KindDHoles, 0).transparent);
  EXPECT_TRUE(Checked(66002));
  EXPECT_TRUE(app->mAnyItemTransparent);

  QAction* hide = FindAction(app->GetMainWindow()->QtMenuBar()->actions(), 56002);
  ASSERT_NE(hide, nullptr);
  hide->trigger();
  win::ProcessPendingEvents();
  EXPECT_FALSE(second.visible);
  EXPECT_FALSE(Checked(56002));
}

TEST_F(ObjectMenuLimits, NamesAreShownAsLatin1) {
  // The literal is split after "\xD1" so the hex escape does not also take the following "a". Each
  // name byte is read as the Latin-1 code point with the same value.
  ASSERT_TRUE(app->New(WriteFile("names.kvx", TrianglesRecord("Rampa \xD1" "a\xF1o", {Triangle(0, 0, 5)}, 255))));
  EXPECT_EQ(KindPopup(0, KindTriangles)->ItemAt(2)->text, L"Rampa \u00D1a\u00F1o");
  EXPECT_EQ(KindPopup(1, KindTriangles)->ItemAt(2)->text, L"Rampa \u00D1a\u00F1o");
}

}  // namespace
}  // namespace velmora_test
