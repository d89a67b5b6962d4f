#include "MenusFixture.h"
#include "scene/GeometryKind.h"

namespace velmora_test {
namespace {

// Three triangle items and one lines item.
std::string ThreeTrianglesAndALine() {
  return TrianglesRecord("North pit", {Triangle(0, 0, 10)}, 255) +
         TrianglesRecord("South pit", {Triangle(20, 0, 10)}, 255) +
         TrianglesRecord("Dump", {Triangle(40, 0, 10)}, 255) + LinesRecord("Road", {"0,0,5,50,0,5"}, 65280);
}

std::string NumberedTriangles(int count, int first) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += TrianglesRecord("T" + std::to_string(first + i), {Triangle(10.0f * static_cast<float>(i), 0, 5)}, 255);
  }
  return text;
}

TEST_F(ObjectMenus, LoadingTheSameFileTwiceNumbersItsItemsTwice) {
  const std::string path = WriteFile("pits.kvx", ThreeTrianglesAndALine());
  ASSERT_TRUE(app->New(path));
  ASSERT_TRUE(app->Open(path));
  ASSERT_EQ(app->Models().size(), 3u);

  for (std::size_t model : {1u, 2u}) {
    const std::uint32_t first = model == 1 ? 51001 : 51004;
    for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(Item(model, KindTriangles, i).menuId, first + i);
  }
  EXPECT_EQ(Item(1, KindLines, 0).menuId, 52001u);
  EXPECT_EQ(Item(2, KindLines, 0).menuId, 52002u);

  const std::vector<std::uint32_t> triangles{51001, 51002, 51003, 51004, 51005, 51006};
  EXPECT_EQ(EntryCommands(0, KindTriangles), triangles);
  std::vector<std::uint32_t> transparent;
  for (const std::uint32_t n : triangles) transparent.push_back(n + 10000);
  EXPECT_EQ(EntryCommands(1, KindTriangles), transparent);
  EXPECT_EQ(EntryCommands(0, KindLines), (std::vector<std::uint32_t>{52001, 52002}));
  EXPECT_EQ(EntryCommands(1, KindLines), (std::vector<std::uint32_t>{62001, 62002}));
  EXPECT_TRUE(EntryCommands(0, KindSurfaces).empty());

  // Texts are the items' names; visible checked, transparent not.
  EXPECT_EQ(KindPopup(0, KindTriangles)->ItemAt(3)->text, L"South pit");
  EXPECT_EQ(KindPopup(1, KindTriangles)->ItemAt(6)->text, L"South pit");
  EXPECT_EQ(KindPopup(0, KindTriangles)->ItemAt(4)->text, L"Dump");
  for (const std::uint32_t n : triangles) {
    EXPECT_TRUE(Checked(n));
    EXPECT_FALSE(Checked(n + 10000));
  }
  ASSERT_EQ(app->mMenuIdRegistry.size(), 8u);
  EXPECT_EQ(app->mMenuIdRegistry.at(51005).name, "South pit");
  EXPECT_TRUE(app->mMenuIdRegistry.at(51005).visible);
  EXPECT_FALSE(app->mMenuIdRegistry.at(51005).transparent);
  EXPECT_TRUE(Checked(50000));
  EXPECT_FALSE(Checked(50001));
  EXPECT_FALSE(Checked(60000));
  EXPECT_TRUE(Checked(60001));
}

TEST_F(ObjectMenus, OpenKeepsTheEarlierModelsWithTheirEntriesAndStates) {
  ASSERT_TRUE(app->New(WriteFile("pits.kvx", ThreeTrianglesAndALine())));
  // A line drawn between two corners of the first pit: model 0 with its menu entry.
  app->CreateDrawnLine({PickRecord{1, 0, 0, 0, KindTriangles, PickVertex},
                        PickRecord{1, 0, 0, 1, KindTriangles, PickVertex}});
  ASSERT_EQ(app->Models()[0]->objectCount, 1u);
  ASSERT_EQ(Item(0, KindLines, 0).menuId, 52002u);
  Command(51002);  // South pit hidden
  Command(62001);  // Road transparent

  ASSERT_TRUE(app->Open(WriteFile("far.lin", LinesRecord("Far", {"200,0,0,300,100,0"}, 255))));
  ASSERT_EQ(app->Models().size(), 3u);
  // What was drawn and what was loaded stays, with the states the user gave it.
  EXPECT_EQ(Item(0, KindLines, 0).name, "DrawnLines");
  EXPECT_FALSE(Item(1, KindTriangles, 1).visible);
  EXPECT_TRUE(Item(1, KindLines, 0).transparent);
  EXPECT_TRUE(app->mAnyItemTransparent);
  EXPECT_FALSE(app->mMenuIdRegistry.at(51002).visible);
  EXPECT_TRUE(app->mMenuIdRegistry.at(52001).transparent);
  // The earlier entries keep their places and checks; the new item follows them.
  EXPECT_EQ(EntryCommands(0, KindTriangles), (std::vector<std::uint32_t>{51001, 51002, 51003}));
  EXPECT_EQ(EntryCommands(0, KindLines), (std::vector<std::uint32_t>{52001, 52002, 52003}));
  EXPECT_EQ(EntryCommands(1, KindLines), (std::vector<std::uint32_t>{62001, 62002, 62003}));
  EXPECT_FALSE(Checked(51002));
  EXPECT_TRUE(Checked(62001));
  EXPECT_EQ(Item(2, KindLines, 0).menuId, 52003u);
  EXPECT_TRUE(Checked(52003));
  EXPECT_FALSE(Checked(62003));
  EXPECT_EQ(app->NamedItemCount(), 6);
}

TEST_F(ObjectMenus, AFreedNumberIsHandedOutAgain) {
  ASSERT_TRUE(app->New(WriteFile("five.kvx", NumberedTriangles(5, 1))));
  // A deletion tool removing the item numbered 51002, in the order it does it.
  ZuGeometryObject& object = *app->mModels[1]->objects.at(0);
  ASSERT_EQ(object.mItems.at(1)->menuId, 51002u);
  object.RemoveItem(1);
  app->UnregisterMenuId(51002);
  app->RemoveObjectMenuItems(51002);
  app->SyncAllNoneChecks(51002);
  EXPECT_EQ(EntryCommands(0, KindTriangles), (std::vector<std::uint32_t>{51001, 51003, 51004, 51005}));
  EXPECT_EQ(EntryCommands(1, KindTriangles), (std::vector<std::uint32_t>{61001, 61003, 61004, 61005}));
  EXPECT_FALSE(app->mMenuIdRegistry.contains(51002));

  ASSERT_TRUE(app->Open(WriteFile("two.kvx", NumberedTriangles(2, 6))));
  EXPECT_EQ(Item(2, KindTriangles, 0).menuId, 51002u);
  EXPECT_EQ(Item(2, KindTriangles, 1).menuId, 51006u);
  EXPECT_EQ(EntryCommands(0, KindTriangles), (std::vector<std::uint32_t>{51001, 51003, 51004, 51005, 51002, 51006}));
  EXPECT_EQ(app->mMenuIdRegistry.at(51002).name, "T6");
  EXPECT_EQ(KindPopup(0, KindTriangles)->ItemAt(6)->text, L"T6");

  // Numbers that are not registered, or belong to no kind, change nothing.
  const std::string before = MenuSnapshot() + ItemsSnapshot();
  app->AppendObjectMenuItems(51999);
  app->UnregisterMenuId(51999);
  app->RemoveObjectMenuItems(0);
  app->RemoveObjectMenuItems(40008);
  app->SyncAllNoneChecks(40017);
  EXPECT_EQ(MenuSnapshot() + ItemsSnapshot(), before);
}

TEST_F(ObjectMenus, AllAndNoneOnAKindWithoutItemsOnlyMoveTheirChecks) {
  ASSERT_TRUE(app->New(WriteFile("pits.kvx", NumberedTriangles(2, 1))));
  const std::string items = ItemsSnapshot();
  Command(50003);  // None of the lines
  EXPECT_FALSE(Checked(50002));
  EXPECT_TRUE(Checked(50003));
  Command(50002);
  EXPECT_TRUE(Checked(50002));
  EXPECT_FALSE(Checked(50003));
  Command(60002);  // transparent All of the lines
  EXPECT_TRUE(Checked(60002));
  EXPECT_FALSE(Checked(60003));
  EXPECT_EQ(ItemsSnapshot(), items);
  EXPECT_FALSE(app->mAnyItemTransparent);
  // The triangles' own pairs stay.
  EXPECT_TRUE(Checked(50000));
  EXPECT_TRUE(Checked(60001));
}

TEST_F(ObjectMenus, HidingItemsOneByOneMovesTheAllAndNoneChecks) {
  ASSERT_TRUE(app->New(WriteFile("pits.kvx", ThreeTrianglesAndALine())));
  struct Step {
    std::uint32_t command;
    bool all, none;
  };
  const Step steps[] = {
      {51001, false, false},  // one of three hidden: neither
      {51002, false, false},
      {51003, false, true},  // the last visible one hidden: None
      {51002, false, false},
      {50000, true, false},  // All shows every item again
      {50001, false, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.command);
    Command(step.command);
    EXPECT_EQ(Checked(50000), step.all);
    EXPECT_EQ(Checked(50001), step.none);
    for (std::uint32_t i = 0; i < 3; ++i) {
      const GeometryItem& item = Item(1, KindTriangles, i);
      EXPECT_EQ(Checked(item.menuId), item.visible);
      EXPECT_EQ(app->mMenuIdRegistry.at(item.menuId).visible, item.visible);
    }
  }
  EXPECT_FALSE(Item(1, KindTriangles, 1).visible);
  // The lines were never touched.
  EXPECT_TRUE(Item(1, KindLines, 0).visible);
  EXPECT_TRUE(Checked(52001));
  EXPECT_TRUE(Checked(50002));
}

TEST_F(ObjectMenus, TheOnlyTransparentItemMadeOpaqueClearsTheTransparentPass) {
  ASSERT_TRUE(app->New(WriteFile("pits.kvx", ThreeTrianglesAndALine())));
  Command(61002);
  EXPECT_TRUE(Item(1, KindTriangles, 1).transparent);
  EXPECT_TRUE(app->mMenuIdRegistry.at(51002).transparent);
  EXPECT_TRUE(Checked(61002));
  EXPECT_TRUE(app->mAnyItemTransparent);
  EXPECT_FALSE(Checked(60000));
  EXPECT_FALSE(Checked(60001));

  Command(61002);
  EXPECT_FALSE(Item(1, KindTriangles, 1).transparent);
  EXPECT_FALSE(Checked(61002));
  EXPECT_FALSE(app->mAnyItemTransparent);
  EXPECT_TRUE(Checked(60001));

  // All of the transparent lines, then None of them: the pass goes with the last one.
  Command(60002);
  EXPECT_TRUE(Item(1, KindLines, 0).transparent);
  EXPECT_TRUE(Checked(62001));
  EXPECT_TRUE(app->mAnyItemTransparent);
  Command(60003);
  EXPECT_FALSE(Item(1, KindLines, 0).transparent);
  EXPECT_FALSE(Checked(62001));
  EXPECT_FALSE(app->mAnyItemTransparent);

  // Two transparent items: making one opaque keeps the pass.
  Command(61001);
  Command(61003);
  Command(61001);
  EXPECT_TRUE(app->mAnyItemTransparent);
  EXPECT_FALSE(Checked(60000));
  EXPECT_FALSE(Checked(60001));
}

TEST_F(ObjectMenus, AfterALanguageSwitchTheEntriesAndChecksComeFromTheRegistry) {
  ASSERT_EQ(app->mSettings.Language(), "EN");
  ASSERT_TRUE(app->New(WriteFile("pits.kvx", ThreeTrianglesAndALine())));
  Command(51002);
  Command(61003);
  Command(50003);  // None of the lines
  // The entries keep the name the item had when it was numbered.
  Item(1, KindTriangles, 0).name = "Renamed";
  const std::string items = ItemsSnapshot();
  const std::string english = MenuSnapshot();

  Command(40011);  // Spanish
  ASSERT_EQ(app->mSettings.Language(), "SP");
  EXPECT_EQ(Menu().ItemAt(2)->text, L"Ver");
  EXPECT_EQ(EntryCommands(0, KindTriangles), (std::vector<std::uint32_t>{51001, 51002, 51003}));
  EXPECT_EQ(EntryCommands(1, KindTriangles), (std::vector<std::uint32_t>{61001, 61002, 61003}));
  EXPECT_EQ(EntryCommands(0, KindLines), (std::vector<std::uint32_t>{52001}));
  EXPECT_EQ(KindPopup(0, KindTriangles)->ItemAt(2)->text, L"North pit");
  EXPECT_EQ(KindPopup(1, KindLines)->ItemAt(2)->text, L"Road");
  EXPECT_TRUE(Checked(51001));
  EXPECT_FALSE(Checked(51002));
  EXPECT_TRUE(Checked(61003));
  EXPECT_FALSE(Checked(61001));
  EXPECT_FALSE(Checked(52001));
  // Kinds with items: from the items; kinds without: as the resource has them.
  EXPECT_FALSE(Checked(50000));
  EXPECT_FALSE(Checked(50001));
  EXPECT_FALSE(Checked(60000));
  EXPECT_FALSE(Checked(60001));
  EXPECT_FALSE(Checked(50002));
  EXPECT_TRUE(Checked(50003));
  EXPECT_TRUE(Checked(60003));
  for (const std::uint32_t all : {50004u, 50006u, 50008u, 50010u}) {
    EXPECT_TRUE(Checked(all));
    EXPECT_FALSE(Checked(all + 1));
    EXPECT_FALSE(Checked(all + 10000));
    EXPECT_TRUE(Checked(all + 10001));
  }
  EXPECT_EQ(ItemsSnapshot(), items);

  // And back: the English menu bar as it was, entries and checks included.
  Command(40012);
  EXPECT_EQ(MenuSnapshot(), english);
  EXPECT_EQ(ItemsSnapshot(), items);
}

TEST_F(ObjectMenus, AnItemDeletedByItsLastElementTakesItsEntriesAndResyncsAllAndNone) {
  ASSERT_TRUE(app->New(WriteFile("pits.kvx", NumberedTriangles(3, 1))));
  Command(51001);  // T1 hidden
  Command(61003);  // T3 transparent
  ASSERT_FALSE(Checked(50000) || Checked(50001) || Checked(60000) || Checked(60001));

  // The deletion tool on the only triangle of the first item left, step by step.
  const auto deleteFirstItem = [this] {
    const GeometryItem& first = Item(1, KindTriangles, 0);
    app->DeletePickedTriangle(PickRecord{1, 0, 0, first.elementStarts.at(0), KindTriangles, PickTriangle});
  };
  struct Step {
    std::vector<std::uint32_t> entries;  // visible entries left
    bool visibleAll, visibleNone, transparentAll, transparentNone;
  };
  const Step steps[] = {
      {{51002, 51003}, true, false, false, false},  // T2 and T3 are visible, only T3 transparent
      {{51003}, true, false, true, false},          // T3 alone: visible and transparent
      {{}, true, false, true, false},               // no triangle left: the checks stay as they were
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.entries.size());
    deleteFirstItem();
    EXPECT_EQ(EntryCommands(0, KindTriangles), step.entries);
    std::vector<std::uint32_t> transparent;
    for (const std::uint32_t n : step.entries) transparent.push_back(n + 10000);
    EXPECT_EQ(EntryCommands(1, KindTriangles), transparent);
    EXPECT_EQ(app->mMenuIdRegistry.size(), step.entries.size());
    EXPECT_EQ(Checked(50000), step.visibleAll);
    EXPECT_EQ(Checked(50001), step.visibleNone);
    EXPECT_EQ(Checked(60000), step.transparentAll);
    EXPECT_EQ(Checked(60001), step.transparentNone);
  }
  EXPECT_EQ(app->Models().size(), 1u);  // the emptied model went
}

TEST_F(ObjectMenus, KeysAndNumbersOfNoKindChangeNothing) {
  ASSERT_TRUE(app->New(WriteFile("pits.kvx", ThreeTrianglesAndALine())));
  Command(51002);
  Command(61001);
  const std::string before = MenuSnapshot() + ItemsSnapshot();
  for (const std::uint32_t key : {std::uint32_t{'A'}, std::uint32_t{'Z'}, std::uint32_t{'5'}, win::VK_SPACE,
                                  win::VK_DELETE, win::VK_F1}) {
    Key(key);
  }
  for (const std::uint32_t command : {40013u, 50012u, 57001u, 59999u, 60012u, 67001u, 70000u, 0xFFFFFFFFu}) {
    Command(command);
  }
  // Called directly, numbers that are menu commands of their own leave their checks.
  app->VisibilityCommand(40017);
  app->TransparencyCommand(40017);
  app->VisibilityCommand(0);
  EXPECT_EQ(MenuSnapshot() + ItemsSnapshot(), before);
}

TEST_F(ObjectMenus, NewEmptiesTheRegistryAndTheNextLoadStartsAgain) {
  ASSERT_TRUE(app->New(WriteFile("a.kvx", ThreeTrianglesAndALine())));
  Command(61001);
  ASSERT_TRUE(app->mAnyItemTransparent);
  Command(50003);  // None of the lines
  Command(62001);  // the road transparent: transparent All of the lines
  ASSERT_TRUE(Checked(50003) && Checked(60002));
  ASSERT_TRUE(app->New(WriteFile("b.kvx", NumberedTriangles(2, 1))));
  EXPECT_FALSE(app->mAnyItemTransparent);
  EXPECT_EQ(app->mMenuIdRegistry.size(), 2u);
  EXPECT_EQ(EntryCommands(0, KindTriangles), (std::vector<std::uint32_t>{51001, 51002}));
  EXPECT_TRUE(EntryCommands(0, KindLines).empty());
  EXPECT_FALSE(Checked(61001));
  // New leaves the All and None checks of a kind that now has no item as they were.
  EXPECT_FALSE(Checked(50002));
  EXPECT_TRUE(Checked(50003));
  EXPECT_TRUE(Checked(60002));
  EXPECT_FALSE(Checked(60003));
}

}  // namespace
}  // namespace velmora_test
