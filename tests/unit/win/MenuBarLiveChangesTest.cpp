// The Qt menu bar follows each change of the menu model in place: menus and actions that
// stay are the same Qt objects, removed ones live on until no command runs in them, and
// a command that replaces the menu and runs a modal loop leaves its own menu alive.
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "UiTestEnvironment.h"
#include "platform/win/MessageLoop.h"
#include "tests/support/win/QtMenuMirror.h"

namespace {

using namespace win;
using win::test::RecordingWindow;

// The menu of the two languages: the same numbers, nesting and checks, other texts.
MenuResource LanguageResource(bool spanish) {
  auto t = [spanish](const wchar_t* english, const wchar_t* translated) {
    return std::wstring(spanish ? translated : english);
  };
  const MenuResourceItem triangles =
      MenuPopup(t(L"Triangles", L"Triángulos"),
                {MenuCommand(t(L"All", L"Todos"), 50000, true), MenuCommand(t(L"None", L"Ninguno"), 50001)});
  const MenuResourceItem lines =
      MenuPopup(t(L"Lines", L"Líneas"),
                {MenuCommand(t(L"All", L"Todas"), 50002, true), MenuCommand(t(L"None", L"Ninguna"), 50003)});
  return {
      MenuPopup(t(L"File", L"Archivo"),
                {MenuCommand(t(L"New", L"Nuevo"), 40008), MenuSeparator(), MenuCommand(t(L"Exit", L"Salir"), 40014)}),
      MenuPopup(t(L"View", L"Ver"), {MenuPopup(t(L"Visible Objects", L"Objetos visibles"), {triangles, lines}),
                                     MenuCommand(t(L"Solid", L"Sólida"), 40017, true)}),
      MenuPopup(t(L"Configuration", L"Configuración"),
                {MenuPopup(t(L"Language", L"Idioma"), {MenuCommand(t(L"Spanish", L"Español"), 40011, spanish),
                                                      MenuCommand(t(L"English", L"Inglés"), 40012, !spanish)})}),
  };
}
MenuResource EnglishResource() { return LanguageResource(false); }

QMenu* QtPopup(const QWidget& container, int position) {
  QAction* action = container.actions().value(position, nullptr);
  return action ? action->menu() : nullptr;
}

// Opens the Qt menus leading to the action and clicks it with the mouse, as a user does.
void ClickMenuItem(QAction& action) {
  std::vector<QMenu*> chain;  // from the bar's popup down to the menu holding the action
  for (const QAction* step = &action;;) {
    const QList<QObject*> owners = step->associatedObjects();
    auto* menu = owners.empty() ? nullptr : qobject_cast<QMenu*>(owners.front());
    if (!menu) break;
    chain.push_back(menu);
    step = menu->menuAction();
  }
  std::reverse(chain.begin(), chain.end());
  ASSERT_FALSE(chain.empty());
  QPoint at(0, 0);
  for (QMenu* menu : chain) {
    menu->popup(at);
    QCoreApplication::processEvents();
    at = menu->pos() + QPoint(menu->width(), 0);
  }
  QMenu& last = *chain.back();
  QTest::mouseClick(&last, Qt::LeftButton, Qt::NoModifier, last.actionGeometry(&action).center());
}

TEST(MenuBarLiveChanges, EachKindOfChangeShowsAtOnceAndKeepsTheQtObjectsThatStay) {
  RecordingWindow w(LoadMenu(EnglishResource()));
  ASSERT_TRUE(w.window);
  const QPointer<QMenuBar> bar = w.window->QtMenuBar();
  ASSERT_TRUE(bar);
  Menu& menu = *w.window->GetMenu();
  test::ExpectQtMenuMirrors(menu, *bar, "start");
  Menu& triangles = *menu.SubMenu(1)->SubMenu(0)->SubMenu(0);
  Menu& lines = *menu.SubMenu(1)->SubMenu(0)->SubMenu(1);

  const QPointer<QMenu> view = QtPopup(*bar, 1);
  const QPointer<QMenu> trianglesQt = QtPopup(*QtPopup(*view, 0), 0);
  const QPointer<QAction> solid = test::FindQtAction(*bar, 40017);
  ASSERT_TRUE(view && trianglesQt && solid);

  struct Step {
    const char* name;
    std::function<void()> change;
  };
  const std::vector<Step> steps = {
      {"append per-item entries", [&] {
         triangles.AppendString(51001, L"pit", true);
         triangles.AppendString(51002, L"dump");
         lines.AppendString(52001, L"road", true);
       }},
      {"check by command anywhere", [&] { menu.Check(51002, true); }},
      {"uncheck by command", [&] { menu.Check(50000, false); }},
      {"gray", [&] { menu.Enable(40014, false); }},
      {"enable again", [&] { menu.Enable(40014, true); }},
      {"delete one entry by command", [&] { menu.DeleteByCommand(51001); }},
      {"delete entries after the first two by position", [&] {
         while (triangles.ItemCount() > 2) triangles.DeleteByPosition(2);
       }},
      {"append a popup built beforehand", [&] {
         auto extra = std::make_unique<Menu>();
         extra->AppendString(40100, L"Delete Lines");
         extra->AppendSeparator();
         extra->AppendString(40083, L"Delete Triangles", true);
         menu.AppendPopup(L"Tools", std::move(extra));
       }},
      {"append to a popup after it is attached", [&] { menu.SubMenu(3)->AppendString(40244, L"Colour"); }},
      {"delete a whole popup", [&] { menu.DeleteByPosition(2); }},
  };
  for (const Step& step : steps) {
    step.change();
    test::ExpectQtMenuMirrors(menu, *w.window->QtMenuBar(), step.name);  // without an event turn
    ProcessPendingEvents();
    test::ExpectQtMenuMirrors(menu, *w.window->QtMenuBar(), step.name);
  }
  // Changed in place: the bar, the popups that stayed and their unchanged actions are the same objects.
  ASSERT_EQ(w.window->QtMenuBar(), bar.data());
  ASSERT_TRUE(view);
  EXPECT_EQ(QtPopup(*bar, 1), view.data());
  EXPECT_EQ(QtPopup(*QtPopup(*view, 0), 0), trianglesQt.data());
  EXPECT_EQ(test::FindQtAction(*bar, 40017), solid.data());
}

TEST(MenuBarLiveChanges, RemovedEntriesStayAliveWhileAHandlerRunsAndGoAtTheNextEventTurn) {
  RecordingWindow w(LoadMenu(EnglishResource()));
  Menu& menu = *w.window->GetMenu();
  menu.SubMenu(1)->SubMenu(0)->SubMenu(0)->AppendString(51001, L"pit");
  const QPointer<QAction> pit = test::FindQtAction(*w.window->QtMenuBar(), 51001);
  const QPointer<QMenu> configuration = QtPopup(*w.window->QtMenuBar(), 2);
  const QPointer<QMenu> language = QtPopup(*configuration, 0);
  ASSERT_TRUE(pit && configuration && language);

  bool aliveAfterEventsInHandler = false;
  w.onMessage = [&](const Message& message) {
    if (message.kind != WM_COMMAND) return;
    menu.DeleteByCommand(51001);
    menu.DeleteByPosition(2);  // the popup holding the chosen item
    ProcessPendingEvents();    // as a progress bar or a box does inside a command
    aliveAfterEventsInHandler = pit && configuration && language;
  };
  test::FindQtAction(*w.window->QtMenuBar(), 40011)->trigger();
  EXPECT_TRUE(aliveAfterEventsInHandler);
  test::ExpectQtMenuMirrors(menu, *w.window->QtMenuBar(), "after deletions");
  ProcessPendingEvents();
  EXPECT_FALSE(pit);
  EXPECT_FALSE(configuration);
  EXPECT_FALSE(language);
}

// What the language switches of the programs do from a mouse click on the bar: replace
// the menu, append per-item entries, set checks, then show a box (a modal loop).
TEST(MenuBarLiveChanges, AClickWhoseCommandReplacesTheMenuAndRunsAModalLoopLeavesTheMenuUsable) {
  RecordingWindow w(LoadMenu(EnglishResource()));
  ASSERT_TRUE(w.window);
  const QPointer<QMenuBar> bar = w.window->QtMenuBar();
  Window* const window = w.window.get();
  std::vector<std::unique_ptr<Menu>> replaced;
  QPointer<QAction> clicked;
  QPointer<QMenu> clickedMenu;
  int modalLoops = 0;
  bool clickedAliveAfterModalLoop = false;
  w.onMessage = [&](const Message& message) {
    if (message.kind != WM_COMMAND || (message.command != 40011 && message.command != 40012)) return;
    const bool spanish = message.command == 40011;
    replaced.push_back(window->SetMenu(LoadMenu(LanguageResource(spanish))));
    window->GetMenu()->SubMenu(1)->SubMenu(0)->SubMenu(0)->AppendString(51001, L"pit", true);
    window->GetMenu()->Check(50000, false);
    window->DrawMenuBar();
    QDialog box(window->FrameWidget());
    QTimer::singleShot(0, &box, &QDialog::accept);
    box.exec();
    ++modalLoops;
    clickedAliveAfterModalLoop = clicked && clickedMenu;
  };

  for (const std::uint32_t command : {40011u, 40012u, 40011u}) {
    SCOPED_TRACE(command);
    ASSERT_TRUE(bar);
    clicked = test::FindQtAction(*bar, command);
    ASSERT_TRUE(clicked);
    clickedMenu = qobject_cast<QMenu*>(clicked->associatedObjects().front());
    const int loopsBefore = modalLoops;
    ClickMenuItem(*clicked);
    EXPECT_EQ(modalLoops, loopsBefore + 1);
    EXPECT_TRUE(clickedAliveAfterModalLoop);
    ProcessPendingEvents();
    EXPECT_FALSE(clicked);  // the old menu goes once the command is over
    ASSERT_EQ(w.window->QtMenuBar(), bar.data());
    test::ExpectQtMenuMirrors(*w.window->GetMenu(), *bar, "after switch");
  }
  const auto commands = w.Take(WM_COMMAND);
  ASSERT_EQ(commands.size(), 3u);
  EXPECT_EQ(commands[1].command, 40012u);
  EXPECT_EQ(w.window->GetMenu()->ItemAt(0)->text, L"Archivo");
}

// Appending per-item entries one at a time, with events between them as a loading program
// lets them run, adds each in place: the bar is not rebuilt for each entry.
TEST(MenuBarLiveChanges, AppendingEntriesChangesTheBarInPlace) {
  RecordingWindow w(LoadMenu(EnglishResource()));
  Menu& triangles = *w.window->GetMenu()->SubMenu(1)->SubMenu(0)->SubMenu(0);
  triangles.AppendString(5000, L"record 0", true);
  ProcessPendingEvents();
  const test::QtActionsKept kept(*w.window->QtMenuBar());
  for (int i = 1; i < 2000; ++i) {
    triangles.AppendString(static_cast<std::uint32_t>(5000 + 2 * i), L"record " + std::to_wstring(i), true);
    ProcessPendingEvents();
  }
  kept.ExpectKept("after loading");
  test::ExpectQtMenuMirrors(*w.window->GetMenu(), *w.window->QtMenuBar(), "after loading");
}

}  // namespace
