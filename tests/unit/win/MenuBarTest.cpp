// The Qt menu bar mirrors the window's menu model; its items send WM_COMMAND.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "UiTestEnvironment.h"
#include "platform/win/MessageLoop.h"

namespace {

using namespace win;
using win::test::RecordingWindow;

MenuResource TwoLevelResource() {
  return {
      MenuPopup(L"File", {MenuCommand(L"Open", 40009), MenuSeparator(), MenuCommand(L"Exit", 40014)}),
      MenuPopup(L"View", {MenuPopup(L"Triangles", {MenuCommand(L"All", 50000, true), MenuCommand(L"None", 50001)}),
                          MenuCommand(L"Cámara", 40067)}),
  };
}

QMenu* TopMenu(QMenuBar& bar, int position) { return bar.actions().value(position)->menu(); }

QAction* FindAction(QMenu& menu, const QString& text) {
  for (QAction* action : menu.actions()) {
    if (action->text() == text) return action;
    if (action->menu()) {
      if (QAction* found = FindAction(*action->menu(), text)) return found;
    }
  }
  return nullptr;
}

TEST(MenuBar, MirrorsTextsNestingSeparatorsChecksAndGrayState) {
  RecordingWindow w(LoadMenu(TwoLevelResource()));
  ASSERT_TRUE(w.window);
  QMenuBar* bar = w.window->QtMenuBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->actions().size(), 2);
  EXPECT_EQ(bar->actions()[0]->text(), "File");
  QMenu* file = TopMenu(*bar, 0);
  ASSERT_EQ(file->actions().size(), 3);
  EXPECT_TRUE(file->actions()[1]->isSeparator());
  QMenu* view = TopMenu(*bar, 1);
  EXPECT_EQ(view->actions()[1]->text(), QString::fromUtf8("Cámara"));
  QAction* all = FindAction(*view, "All");
  ASSERT_NE(all, nullptr);
  EXPECT_TRUE(all->isChecked());

  // Model changes show at the next event turn.
  w.window->GetMenu()->Check(50000, false);
  w.window->GetMenu()->Check(50001, true);
  w.window->GetMenu()->Enable(40014, false);
  w.window->GetMenu()->SubMenu(1)->SubMenu(0)->AppendString(51001, L"pit");
  ProcessPendingEvents();
  bar = w.window->QtMenuBar();
  view = TopMenu(*bar, 1);
  EXPECT_FALSE(FindAction(*view, "All")->isChecked());
  EXPECT_TRUE(FindAction(*view, "None")->isChecked());
  ASSERT_NE(FindAction(*view, "pit"), nullptr);
  EXPECT_FALSE(FindAction(*TopMenu(*bar, 0), "Exit")->isEnabled());
}

TEST(MenuBar, ChoosingAnItemSendsItsThirtyTwoBitCommandNumber) {
  auto menu = LoadMenu(TwoLevelResource());
  menu->SubMenu(1)->SubMenu(0)->AppendString(66001, L"hole");
  RecordingWindow w(std::move(menu));
  QMenu* view = TopMenu(*w.window->QtMenuBar(), 1);
  FindAction(*view, "None")->trigger();
  FindAction(*view, "hole")->trigger();
  const auto commands = w.Take(WM_COMMAND);
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].command, 50001u);
  EXPECT_EQ(commands[1].command, 66001u);
  EXPECT_EQ(commands[1].window, w.window.get());

  // Qt toggles a checkable action itself; the model's state is what shows afterwards.
  QAction* all = FindAction(*TopMenu(*w.window->QtMenuBar(), 1), "All");
  all->trigger();
  ProcessPendingEvents();
  EXPECT_TRUE(FindAction(*TopMenu(*w.window->QtMenuBar(), 1), "All")->isChecked());
}

TEST(MenuBar, ReplacingTheBarShowsTheNewOneAndReturnsTheOld) {
  RecordingWindow w(LoadMenu(TwoLevelResource()));
  MenuResource spanish = {MenuPopup(L"Archivo", {MenuCommand(L"Abrir", 40009)}),
                          MenuPopup(L"Editar", {}), MenuPopup(L"Ver", {})};
  std::unique_ptr<Menu> old = w.window->SetMenu(LoadMenu(spanish));
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(old->ItemAt(0)->text, L"File");
  w.window->DrawMenuBar();
  QMenuBar* bar = w.window->QtMenuBar();
  ASSERT_EQ(bar->actions().size(), 3);
  EXPECT_EQ(bar->actions()[0]->text(), "Archivo");
  old->Check(40009, true);  // a detached bar changes nothing on the window
  EXPECT_FALSE(w.window->GetMenu()->IsChecked(40009));

  w.window->SetMenu(nullptr);
  EXPECT_EQ(w.window->QtMenuBar(), nullptr);
}

}  // namespace
