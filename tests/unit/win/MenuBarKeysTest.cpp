// A menu of the bar gives the keys back to the client area as it closes, however it
// closes: Escape leaves no menu bar in its keyboard mode to take them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QWindow>
#include <functional>
#include <string>
#include <vector>

#include "UiTestEnvironment.h"
#include "platform/win/MessageLoop.h"

namespace {

using namespace win;
using win::test::RecordingWindow;

// Two menus: File with commands 40009 and 40014, and View holding the sub-menu Triangles with
// 50000 and 50001.
MenuResource Resource() {
  return {
      MenuPopup(L"File", {MenuCommand(L"Open", 40009), MenuCommand(L"Exit", 40014)}),
      MenuPopup(L"View", {MenuPopup(L"Triangles", {MenuCommand(L"All", 50000), MenuCommand(L"None", 50001)})}),
  };
}

// Null when no popup is open or the active popup is not a QMenu.
QMenu* OpenPopup() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

// Opens the menu at that position of the bar with a click on it.
QMenu* OpenWithClick(QMenuBar& bar, int position) {
  // Clicks the centre of the bar entry and lets events run so the popup is up before it is looked
  // up.
  QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, bar.actionGeometry(bar.actions().value(position)).center());
  ProcessPendingEvents();
  return OpenPopup();
}

void PressEscape(QWidget* menu) {
  // The ASSERT returns only from this helper; the calling case goes on.
  ASSERT_NE(menu, nullptr);
  QTest::keyClick(menu, Qt::Key_Escape);
  ProcessPendingEvents();
}

void ClickAction(QMenu* menu, int position) {
  ASSERT_NE(menu, nullptr);
  QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(menu->actions().value(position)).center());
  ProcessPendingEvents();
}

// Used only in failure messages, to name the class of the widget holding the keys.
std::string FocusName() {
  const QWidget* focus = QApplication::focusWidget();
  return focus ? focus->metaObject()->className() : "nothing";
}

TEST(MenuBarKeys, AClosedMenuLeavesTheKeysWithTheClientArea) {
  struct Case {
    const char* how;
    std::function<void(RecordingWindow&, QMenuBar&)> openAndClose;
  };
  const std::vector<Case> cases = {
      {"Escape", [](RecordingWindow&, QMenuBar& bar) { PressEscape(OpenWithClick(bar, 0)); }},
      {"Escape in a sub-menu, then in its menu",
       [](RecordingWindow&, QMenuBar& bar) {
         QMenu* view = OpenWithClick(bar, 1);
         ASSERT_NE(view, nullptr);
         // Down selects Triangles, the first entry of View, and Right opens its sub-menu.
         QTest::keyClick(view, Qt::Key_Down);
         QTest::keyClick(view, Qt::Key_Right);
         ProcessPendingEvents();
         QMenu* triangles = OpenPopup();
         ASSERT_NE(triangles, view);
         PressEscape(triangles);
         ASSERT_EQ(OpenPopup(), view) << "Escape in the sub-menu closes only the sub-menu";
         PressEscape(view);
       }},
      {"a command chosen with the mouse",
       [](RecordingWindow& w, QMenuBar& bar) {
         ClickAction(OpenWithClick(bar, 0), 0);
         const auto commands = w.Take(WM_COMMAND);
         ASSERT_EQ(commands.size(), 1u);
         EXPECT_EQ(commands[0].command, 40009u);
       }},
      {"a command chosen with the mouse after a menu closed with Escape",
       [](RecordingWindow& w, QMenuBar& bar) {
         // A menu closed with Escape must not keep the next click-opened menu from taking a
         // command: exactly one WM_COMMAND.
         PressEscape(OpenWithClick(bar, 1));
         ClickAction(OpenWithClick(bar, 0), 0);
         EXPECT_EQ(w.Take(WM_COMMAND).size(), 1u);
       }},
      {"a click elsewhere",
       [](RecordingWindow& w, QMenuBar& bar) {
         ASSERT_NE(OpenWithClick(bar, 0), nullptr);
         QWidget* const frame = w.window->FrameWidget();
         const QWidget* const client = w.window->ClientWidget();
         // The click goes to the frame's window handle at the client's centre, mapped into frame
         // coordinates.
         QTest::mouseClick(frame->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                           client->mapTo(frame, client->rect().center()));
         ProcessPendingEvents();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    RecordingWindow w(LoadMenu(Resource()));
    ASSERT_TRUE(w.window);
    w.window->Show();
    ProcessPendingEvents();
    QMenuBar* const bar = w.window->QtMenuBar();
    const QWidget* const client = w.window->ClientWidget();
    // The client has the keys before the menu opens; each case must leave them there.
    ASSERT_TRUE(client->hasFocus());

    c.openAndClose(w, *bar);
    ProcessPendingEvents();
    EXPECT_EQ(OpenPopup(), nullptr);
    EXPECT_EQ(bar->activeAction(), nullptr) << "the bar is left in its keyboard mode";
    EXPECT_TRUE(client->hasFocus()) << "the keys are with " << FocusName();

    // A key of the window system reaches the window's handler.
    w.messages.clear();
    // The Escape goes to the frame's window handle and must come out as exactly one WM_KEYDOWN
    // with VK_ESCAPE.
    QTest::keyClick(w.window->FrameWidget()->windowHandle(), Qt::Key_Escape);
    ProcessPendingEvents();
    const auto keys = w.Take(WM_KEYDOWN);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].virtualKey, VK_ESCAPE);
  }
}

TEST(MenuBarKeys, TheKeysTypedRightAfterTheEscapeThatClosedTheMenuReachTheWindow) {
  RecordingWindow w(LoadMenu(Resource()));
  ASSERT_TRUE(w.window);
  w.window->Show();
  ProcessPendingEvents();
  QMenu* const file = OpenWithClick(*w.window->QtMenuBar(), 0);
  ASSERT_NE(file, nullptr);
  w.messages.clear();
  // No event turn in between: the keys go where they are at once.
  QTest::keyClick(file, Qt::Key_Escape);
  for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Escape}) {
    // Each key goes to whatever has focus at that moment with no event turn between, so the Escape
    // that closed the menu must already have given focus back.
    QWidget* const focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, key);
  }
  EXPECT_EQ(OpenPopup(), nullptr);
  const auto keys = w.Take(WM_KEYDOWN);
  ASSERT_EQ(keys.size(), 2u) << "the keys went to " << FocusName();
  EXPECT_EQ(keys[0].virtualKey, VK_SPACE);
  EXPECT_EQ(keys[1].virtualKey, VK_ESCAPE);
}

}  // namespace
