// The viewer's menu bars: no Save, no Tools pop-up, the Axis item after the
// drill-hole names; the Axis command and its tick across a language switch.

#include "LumoraFixture.h"
#include "Others/MenuCommands.h"
#include "Others/MenuResources.h"
#include "platform/win/Menu.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/Window.h"
#include "tests/support/win/QtMenuMirror.h"

namespace lumora_test {
namespace {

// Flattens one menu level into its labels, with separators written as "-", so a whole bar or popup
// can be compared in one check.
std::vector<std::wstring> Texts(const win::Menu& menu) {
  std::vector<std::wstring> texts;
  for (int i = 0; i < menu.ItemCount(); ++i) {
    const win::Menu::Item* item = menu.ItemAt(i);
    texts.push_back(item->kind == win::MenuItemKind::Separator ? L"-" : item->text);
  }
  return texts;
}

// Expected texts for one menu resource. bar is the top level, file is the first popup, and
// collarNames and axis are the last two entries of the Visible objects popup.
struct LanguageCase {
  int resource;
  std::vector<std::wstring> bar;
  std::vector<std::wstring> file;
  std::wstring collarNames;
  std::wstring axis;
};

// Loads the menu resources directly, without starting a viewer.
class LumoraMenus : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(LumoraMenus, HaveNoSaveNoToolsAndEndVisibleObjectsWithAxis) {
  const LanguageCase& c = GetParam();
  const std::unique_ptr<win::Menu> menu = LoadMenuResource(c.resource);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(Texts(*menu), c.bar);
  EXPECT_EQ(Texts(*menu->SubMenu(0)), c.file);
  EXPECT_EQ(menu->FindCommand(cmd::Save), nullptr);
  // Each of these command numbers must be missing from every level of the menu; a failure reports
  // which number was found.
  for (const std::uint32_t tool : {40067u, 40058u, 40059u, 40062u, 40250u, 40078u, 40217u, 40081u, 40215u,
                                   40100u, 40083u, 40244u, 40245u}) {
    EXPECT_EQ(menu->FindCommand(tool), nullptr) << tool;
  }
  // Index 2 of the bar is View ("Ver"), and its first popup holds the visible-object entries.
  const win::Menu* visible = menu->SubMenu(2)->SubMenu(0);
  ASSERT_NE(visible, nullptr);
  const int n = visible->ItemCount();
  // The count is fixed at eight so that the last two positions are the collar names and Axis; both
  // start ticked.
  ASSERT_EQ(n, 8);
  EXPECT_EQ(visible->ItemAt(n - 2)->command, cmd::CollarNames);
  EXPECT_EQ(visible->ItemAt(n - 2)->text, c.collarNames);
  EXPECT_TRUE(visible->ItemAt(n - 2)->checked);
  EXPECT_EQ(visible->ItemAt(n - 1)->command, cmd::Axis);
  EXPECT_EQ(visible->ItemAt(n - 1)->text, c.axis);
  EXPECT_TRUE(visible->ItemAt(n - 1)->checked);
}

INSTANTIATE_TEST_SUITE_P(
    BothLanguages, LumoraMenus,
    ::testing::Values(LanguageCase{MenuResourceSpanish,
                                   {L"Archivo", L"Editar", L"Ver", L"Configuraci\u00f3n", L"Ayuda"},
                                   {L"Nuevo", L"Abrir", L"-", L"Salir"},
                                   L"Nombres de sondeos",
                                   L"Ejes"},
                      LanguageCase{MenuResourceEnglish,
                                   {L"File", L"Edit", L"View", L"Configuration", L"Help"},
                                   {L"New", L"Open", L"-", L"Exit"},
                                   L"DHole Names",
                                   L"Axis"}));

using LumoraMenusActions = LumoraApp;

// The flag and the tick must change together, and the menu rebuilt by a language switch must show
// the flag as it stands, not the resource's default tick.
TEST_F(LumoraMenusActions, AxisTogglesTheFlagAndTheTickAndSurvivesALanguageSwitch) {
  StartUpWith("");
  ASSERT_NE(app->GetMenu(), nullptr);
  EXPECT_TRUE(app->mAxisVisible);
  EXPECT_TRUE(app->GetMenu()->IsChecked(cmd::Axis));
  SendCommand(*app, cmd::Axis);
  EXPECT_FALSE(app->mAxisVisible);
  EXPECT_FALSE(app->GetMenu()->IsChecked(cmd::Axis));

  // Switches to whichever language is not current, and the check that follows proves the language
  // really changed.
  const bool english = app->mSettings.Language() == "EN";
  SendCommand(*app, english ? cmd::Spanish : cmd::English);
  ASSERT_NE(app->GetMenu(), nullptr);
  EXPECT_NE(app->mSettings.Language() == "EN", english);
  EXPECT_FALSE(app->GetMenu()->IsChecked(cmd::Axis));
  EXPECT_FALSE(app->mAxisVisible);
  SendCommand(*app, cmd::Axis);
  EXPECT_TRUE(app->mAxisVisible);
  EXPECT_TRUE(app->GetMenu()->IsChecked(cmd::Axis));
}

TEST_F(LumoraMenusActions, NewAsksWithTheViewersTextAndCancelKeepsTheModels) {
  const std::string path = WriteFile("one.KVX", TrianglesRecord("Pit", {"0,0,0,10,0,0,10,10,0"}, 255));
  StartUpWith(path);
  // Two models means the empty model 0 plus the project.
  ASSERT_EQ(app->Models().size(), 2u);
  script->Push(win::DialogAnswer::Cancel());
  SendCommand(*app, cmd::New);
  ASSERT_EQ(script->Shown().size(), 1u);
  EXPECT_EQ(script->Shown()[0].text, L"Are you sure? Previous models will be closed...");
  EXPECT_EQ(script->Shown()[0].caption, std::optional<std::wstring>(L"Warning"));
  EXPECT_EQ(script->Shown()[0].buttons, win::MessageBoxButtons::OkCancel);
  EXPECT_EQ(script->Shown()[0].icon, win::MessageBoxIcon::Warning);
  EXPECT_EQ(app->Models().size(), 2u);

  // OK closes the models; the Open dialog that follows is cancelled.
  script->ClearShown();
  // Answers are used in order: OK for the warning, then Cancel for the Open dialog that New shows
  // next, which leaves only the empty model.
  script->Push(win::DialogAnswer::Ok());
  script->Push(win::DialogAnswer::Cancel());
  SendCommand(*app, cmd::New);
  EXPECT_EQ(app->Models().size(), 1u);
  EXPECT_EQ(app->NamedItemCount(), 0);
}

TEST_F(LumoraMenusActions, NewEmptiesTheObjectMenusAndTheTransparentPassAndNumbersFromTheStartAgain) {
  // Triangle entries are numbered from 51001. The same item's transparent entry is 10000 higher,
  // so South's is 61002.
  StartUpWith(WriteFile("two.KVX", TrianglesRecord("North", {"0,0,0,10,0,0,10,10,0"}, 255) +
                                       TrianglesRecord("South", {"0,0,0,0,10,0,0,0,10"}, 255)));
  SendCommand(*app, 61002);  // South transparent
  ASSERT_TRUE(app->mAnyItemTransparent);
  ASSERT_EQ(app->mMenuIdRegistry.size(), 2u);

  // File > New, OK, and the Open dialog answered with a file of one item.
  script->Push(win::DialogAnswer::Ok());
  script->Push(win::DialogAnswer::Path(WriteFile("one.KVX", TrianglesRecord("West", {"0,0,0,5,0,0,5,5,0"}, 255))));
  SendCommand(*app, cmd::New);
  ASSERT_EQ(app->Models().size(), 2u);
  EXPECT_FALSE(app->mAnyItemTransparent);
  ASSERT_EQ(app->mMenuIdRegistry.size(), 1u);
  // After New the numbering starts again, so West gets 51001 and not 51003.
  EXPECT_EQ(app->mMenuIdRegistry.begin()->first, 51001u);
  EXPECT_EQ(app->mMenuIdRegistry.begin()->second.name, "West");
  EXPECT_EQ(app->Models().back()->Objects().front()->Items().front()->MenuId(), 51001u);
  for (int group = 0; group < 2; ++group) {
    // Group 0 is the Visible popup and group 1 the Transparent popup. Each kind's popup holds All
    // and None and then one entry per item, so West sits at index 2 with 51001 or 61001.
    const win::Menu* triangles = app->GetMenu()->SubMenu(2)->SubMenu(group)->SubMenu(0);
    ASSERT_EQ(triangles->ItemCount(), 3);
    EXPECT_EQ(triangles->ItemAt(2)->command, 51001u + 10000u * static_cast<std::uint32_t>(group));
    EXPECT_EQ(triangles->ItemAt(2)->text, L"West");
  }
}

TEST_F(LumoraMenusActions, ToolAndSaveNumbersReachNoToolAndWriteNothing) {
  const std::string path = WriteFile("one.KVX", TrianglesRecord("Pit", {"0,0,0,10,0,0,10,10,0"}, 255));
  StartUpWith(path);
  for (const std::uint32_t command : {cmd::Save, cmd::PickTriangles, cmd::DrawLines, cmd::DeleteTriangles}) {
    SendCommand(*app, command);
  }
  EXPECT_TRUE(script->Shown().empty());  // no Save dialog
  EXPECT_EQ(app->Models().size(), 2u);
  // The folder held only one.KVX before these commands, so a count of 1 shows that none of them
  // wrote a file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
}

TEST_F(LumoraMenusActions, ItemEntriesFollowTheItemsThroughTheCopiedLists) {
  const std::string path = WriteFile("two.KVX", TrianglesRecord("North", {"0,0,0,10,0,0,10,10,0"}, 255) +
                                                    TrianglesRecord("South", {"0,0,0,0,10,0,0,0,10"}, 255));
  StartUpWith(path);
  const win::Menu* triangles = app->GetMenu()->SubMenu(2)->SubMenu(0)->SubMenu(0);
  // All, None, North and South.
  ASSERT_EQ(triangles->ItemCount(), 4);
  EXPECT_EQ(triangles->ItemAt(2)->text, L"North");
  EXPECT_EQ(triangles->ItemAt(2)->command, 51001u);
  EXPECT_EQ(triangles->ItemAt(3)->command, 51002u);
  EXPECT_TRUE(app->GetMenu()->IsChecked(51001));
  EXPECT_FALSE(app->GetMenu()->IsChecked(61001));

  ZuGeometryObject* object = app->Models().back()->Objects().front();
  // Hiding one of the two items unticks both All and None, because neither is true any more.
  SendCommand(*app, 51001);
  EXPECT_FALSE(object->Items()[0]->IsVisible());
  EXPECT_FALSE(app->GetMenu()->IsChecked(51001));
  EXPECT_FALSE(app->GetMenu()->IsChecked(cmd::VisibleAllFirst));
  EXPECT_FALSE(app->GetMenu()->IsChecked(cmd::VisibleAllFirst + 1));
  // All shows every triangle item again and ticks All together with the item's own entry.
  SendCommand(*app, cmd::VisibleAllFirst);  // All of the triangles
  EXPECT_TRUE(object->Items()[0]->IsVisible());
  EXPECT_TRUE(app->GetMenu()->IsChecked(51001));
  EXPECT_TRUE(app->GetMenu()->IsChecked(cmd::VisibleAllFirst));

  SendCommand(*app, 61002);
  EXPECT_TRUE(object->Items()[1]->IsTransparent());
  EXPECT_TRUE(app->mAnyItemTransparent);
  // A second toggle clears the scene flag, so the flag follows the items' state and is not only
  // ever set.
  SendCommand(*app, 61002);
  EXPECT_FALSE(app->mAnyItemTransparent);

  // A language switch appends the entries again.
  SendCommand(*app, app->mSettings.Language() == "EN" ? cmd::Spanish : cmd::English);
  // The rebuilt popup keeps four entries, not eight, and keeps the same numbers.
  EXPECT_EQ(app->GetMenu()->SubMenu(2)->SubMenu(0)->SubMenu(0)->ItemCount(), 4);
  EXPECT_EQ(app->GetMenu()->SubMenu(2)->SubMenu(1)->SubMenu(0)->ItemAt(3)->command, 61002u);
}

// The viewer's Qt menu bar follows its menu in place: chosen entries, the language switch
// replacing the whole menu, and New cutting the entries back.
TEST_F(LumoraMenusActions, TheQtMenuBarFollowsEveryChangeOfTheMenuInPlace) {
  StartUpWith(WriteFile("two.KVX", TrianglesRecord("North", {"0,0,0,10,0,0,10,10,0"}, 255) +
                                       TrianglesRecord("South", {"0,0,0,0,10,0,0,0,10"}, 255)));
  win::Window& window = *app->GetMainWindow();
  // The watch compares the window's Qt menu bar with its menu each time ExpectMirrored is called
  // with a label.
  const win::test::QtMenuBarWatch bar(window);
  bar.ExpectMirrored("started");
  bar.Choose(51001);
  bar.ExpectMirrored("one item hidden");
  bar.Choose(61002);
  bar.ExpectMirrored("one item transparent");
  bar.Choose(app->mSettings.Language() == "EN" ? cmd::Spanish : cmd::English);
  bar.ExpectMirrored("language switched");
  bar.Choose(cmd::Axis);
  bar.ExpectMirrored("axis");
  script->Push(win::DialogAnswer::Ok());
  script->Push(win::DialogAnswer::Cancel());
  bar.Choose(cmd::New);
  bar.ExpectMirrored("New");
  // After New, with Open cancelled, only All and None remain in the triangles popup.
  EXPECT_EQ(window.GetMenu()->SubMenu(2)->SubMenu(0)->SubMenu(0)->ItemCount(), 2);
}

// As in the editor: a kind whose 1000 numbers are taken gives its further items no
// number and no entry (the next kind's popup stays its own), and they still follow
// All and None.
TEST_F(LumoraMenusActions, AFullKindSpillsIntoNoOtherKind) {
  std::string project;
  // 1001 triangle items overflow their kind's 1000 numbers by one, and a single lines item follows
  // them.
  for (int i = 1; i <= 1001; ++i) project += TrianglesRecord("T" + std::to_string(i), {"0,0,0,10,0,0,10,10,0"}, 255);
  project += LinesRecord("Contour", {"0,0,0,10,10,0"}, 65280);
  StartUpWith(WriteFile("many.KVX", project));
  const win::Menu* visible = app->GetMenu()->SubMenu(2)->SubMenu(0);
  const win::Menu* transparent = app->GetMenu()->SubMenu(2)->SubMenu(1);
  // All and None plus 1000 entries; the 1001st item gets no entry.
  EXPECT_EQ(visible->SubMenu(0)->ItemCount(), 2 + 1000);
  EXPECT_EQ(transparent->SubMenu(0)->ItemCount(), 2 + 1000);
  ASSERT_EQ(visible->SubMenu(1)->ItemCount(), 3);
  EXPECT_EQ(visible->SubMenu(1)->ItemAt(2)->text, L"Contour");
  EXPECT_EQ(visible->SubMenu(1)->ItemAt(2)->command, 52001u);
  EXPECT_EQ(transparent->SubMenu(1)->ItemCount(), 3);

  std::vector<GeometryItem*> triangles, lines;
  for (ZuGeometryObject* object : app->Models().back()->Objects()) {
    (object->Kind() == 1 ? triangles : lines) = object->Items();
  }
  ASSERT_EQ(triangles.size(), 1001u);
  ASSERT_EQ(lines.size(), 1u);
  // Triangles use 51001..52000, so the last numbered item has 52000, the extra item has 0, and the
  // lines kind starts its own range at 52001.
  EXPECT_EQ(triangles[999]->MenuId(), 52000u);
  EXPECT_EQ(triangles[1000]->MenuId(), 0u);
  EXPECT_EQ(lines[0]->MenuId(), 52001u);

  // None of the triangles reaches the item without an entry; the lines keep their All.
  SendCommand(*app, cmd::VisibleAllFirst + 1);
  EXPECT_FALSE(triangles[1000]->IsVisible());
  EXPECT_TRUE(lines[0]->IsVisible());
  EXPECT_TRUE(app->GetMenu()->IsChecked(cmd::VisibleAllFirst + 2));
  // All of the transparent triangles covers the item without an entry too, and leaves the lines
  // alone.
  SendCommand(*app, cmd::TransparentAllFirst);
  EXPECT_TRUE(triangles[1000]->IsTransparent());
  EXPECT_FALSE(lines[0]->IsTransparent());
  // 52001 is the line's own entry, so it hides only the line. The extra triangle is still hidden
  // from the earlier None.
  SendCommand(*app, 52001);
  EXPECT_FALSE(lines[0]->IsVisible());
  EXPECT_FALSE(triangles[1000]->IsVisible());
}

}  // namespace
}  // namespace lumora_test
