/*
 * Tests the window menu model on its own, without Qt. A nested resource is loaded into Menu
 * objects, whose items are then queried, checked, grayed, appended and deleted by command number
 * or by position. Check and Enable return the previous state as 1 or 0, or -1 when the number is
 * not found. Called on the bar, they reach items in popups at any depth, while a popup reaches
 * only its own items. A change observer set on a root menu counts the changes made in popups below
 * it.
 */
#include <gtest/gtest.h>

#include "platform/win/Menu.h"

namespace {

using namespace win;

// File | View > (Visible > (Triangles > All, None), DHole Names) | Help
MenuResource SampleResource() {
  // Check marks sit at different depths, 50000 three popups down and 40221 two down, so searches
  // by number must descend through every level to find both.
  return {
      MenuPopup(L"File", {MenuCommand(L"New", 40008), MenuSeparator(), MenuCommand(L"Exit", 40014)}),
      MenuPopup(L"View", {MenuPopup(L"Visible Objects",
                                    {MenuPopup(L"Triangles", {MenuCommand(L"All", 50000, true),
                                                              MenuCommand(L"None", 50001)}),
                                     MenuCommand(L"DHole Names", 40221, true)})}),
      MenuPopup(L"Help", {MenuCommand(L"About...", 40013)}),
  };
}

TEST(Menu, LoadsNestingTextsNumbersSeparatorsAndChecks) {
  const auto bar = LoadMenu(SampleResource());
  ASSERT_EQ(bar->ItemCount(), 3);
  EXPECT_EQ(bar->ItemAt(0)->text, L"File");
  EXPECT_EQ(bar->ItemAt(0)->kind, MenuItemKind::Popup);
  const Menu* file = bar->SubMenu(0);
  ASSERT_EQ(file->ItemCount(), 3);
  EXPECT_EQ(file->ItemAt(1)->kind, MenuItemKind::Separator);
  EXPECT_EQ(file->ItemAt(2)->command, 40014u);
  // SubMenu counts positions in the item list, and View > Visible Objects > Triangles is position
  // 0 at each of the three levels below View.
  const Menu* triangles = bar->SubMenu(1)->SubMenu(0)->SubMenu(0);
  ASSERT_NE(triangles, nullptr);
  EXPECT_EQ(triangles->ItemAt(0)->text, L"All");
  EXPECT_TRUE(triangles->ItemAt(0)->checked);
  EXPECT_FALSE(triangles->ItemAt(1)->checked);
  EXPECT_TRUE(bar->IsChecked(40221));
  EXPECT_EQ(bar->SubMenu(2)->ItemAt(0)->text, L"About...");
  // SubMenu on a position that holds a command yields nullptr rather than a menu.
  EXPECT_EQ(bar->SubMenu(0)->SubMenu(0), nullptr);  // a command, not a popup
  // Position 3 is one past the three top-level popups, so ItemAt yields nullptr.
  EXPECT_EQ(bar->ItemAt(3), nullptr);
}

TEST(Menu, ChecksAndGraysByNumberOverTheWholeBar) {
  auto bar = LoadMenu(SampleResource());
  // Check returns the state before the call, 0 for unchecked and 1 for checked, and the two lines
  // after it show the new state is stored.
  EXPECT_EQ(bar->Check(50001, true), 0);   // was unchecked
  EXPECT_EQ(bar->Check(50000, false), 1);  // was checked
  EXPECT_TRUE(bar->SubMenu(1)->SubMenu(0)->SubMenu(0)->ItemAt(1)->checked);
  EXPECT_FALSE(bar->IsChecked(50000));
  EXPECT_EQ(bar->Check(12345, true), -1);
  // Enable returns the previous grayed flag, not the enabled one: 0 here because Exit was enabled,
  // and 1 two lines down because it had just been grayed.
  EXPECT_EQ(bar->Enable(40014, false), 0);
  EXPECT_TRUE(bar->IsGrayed(40014));
  EXPECT_EQ(bar->Enable(40014, true), 1);
  EXPECT_FALSE(bar->IsGrayed(40014));
  EXPECT_EQ(bar->Enable(99999, false), -1);
  // Through a popup only its own items are reached.
  EXPECT_EQ(bar->SubMenu(0)->Check(50000, true), -1);
}

TEST(Menu, AppendsAndDeletesByCommandAndByPosition) {
  auto bar = LoadMenu(SampleResource());
  Menu* triangles = bar->SubMenu(1)->SubMenu(0)->SubMenu(0);
  // Appended items go after the two existing entries, so pit_A lands at position 2, pit_B at 3 and
  // the big number at 4.
  triangles->AppendString(51001, L"pit_A");
  triangles->AppendString(51002, L"pit_B", true);
  // 4000000000 lies beyond the signed 32-bit range yet is still found from the bar, so command
  // numbers are kept as unsigned values.
  triangles->AppendString(4000000000u, L"big number");
  ASSERT_EQ(triangles->ItemCount(), 5);
  EXPECT_EQ(triangles->ItemAt(3)->text, L"pit_B");
  EXPECT_TRUE(bar->IsChecked(51002));
  EXPECT_NE(bar->FindCommand(4000000000u), nullptr);

  EXPECT_TRUE(bar->DeleteByCommand(51001));  // found deep down from the bar
  // A second delete of the same number returns false because the item is already gone.
  EXPECT_FALSE(bar->DeleteByCommand(51001));
  ASSERT_EQ(triangles->ItemCount(), 4);
  // With pit_A removed from position 2, pit_B moves down into that position.
  EXPECT_EQ(triangles->ItemAt(2)->command, 51002u);

  // Cut back to the first two entries, as New does.
  while (triangles->ItemCount() > 2) triangles->DeleteByPosition(2);
  EXPECT_EQ(triangles->ItemCount(), 2);
  // After the cut, position 2 is past the end and -1 is below the start, and both are refused with
  // false.
  EXPECT_FALSE(triangles->DeleteByPosition(2));
  EXPECT_FALSE(triangles->DeleteByPosition(-1));

  // Deleting a popup takes its items along.
  EXPECT_TRUE(bar->SubMenu(1)->SubMenu(0)->DeleteByPosition(0));
  EXPECT_EQ(bar->FindCommand(50000), nullptr);
  EXPECT_NE(bar->FindCommand(40221), nullptr);
}

// The menus here are built in code with make_unique and AppendPopup instead of being loaded from a
// resource.
TEST(Menu, MenusBuiltInCodeReportChangesToTheObserverOfTheirRoot) {
  auto bar = std::make_unique<Menu>();
  int changes = 0;
  // The observer is set only on the root, yet an append in a popup two levels down still reaches
  // it.
  bar->SetChangeObserver([&changes](const MenuChange&) { ++changes; });
  Menu* objects = bar->AppendPopup(L"Objects");
  Menu* kind = objects->AppendPopup(L"T3");
  // Building the popups already reports changes whose number the test does not fix, so later
  // counts are taken relative to this snapshot.
  const int afterBuild = changes;
  EXPECT_GT(afterBuild, 0);
  kind->AppendString(5000, L"topo", true);
  EXPECT_EQ(changes, afterBuild + 1);
  // Checking an item that is already checked reports nothing, so only an actual flip counts as a
  // change.
  bar->Check(5000, true);  // no change: already checked
  EXPECT_EQ(changes, afterBuild + 1);
  bar->Check(5000, false);
  EXPECT_EQ(changes, afterBuild + 2);
  EXPECT_EQ(bar->SubMenu(0)->SubMenu(0)->ItemAt(0)->text, L"topo");
}

}  // namespace
