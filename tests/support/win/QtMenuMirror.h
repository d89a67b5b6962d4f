#pragma once
// Checks that a window's Qt menu bar mirrors its menu model: every item of the model,
// in order, is the action at the same position of the Qt widget showing its menu.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/Menu.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/Window.h"

namespace win::test {

inline void ExpectQtMenuMirrors(const Menu& model, const QWidget& qt, const std::string& where) {
  const QList<QAction*> actions = qt.actions();
  ASSERT_EQ(actions.size(), model.ItemCount()) << where;
  for (int i = 0; i < model.ItemCount(); ++i) {
    const Menu::Item& item = *model.ItemAt(i);
    const QAction& action = *actions[i];
    const std::string at = where + "/" + std::to_string(i);
    switch (item.kind) {
      case MenuItemKind::Separator:
        EXPECT_TRUE(action.isSeparator()) << at;
        break;
      case MenuItemKind::Popup:
        ASSERT_NE(action.menu(), nullptr) << at;
        EXPECT_EQ(action.text().toStdWString(), item.text) << at;
        ExpectQtMenuMirrors(*item.popup, *action.menu(), at);
        break;
      case MenuItemKind::Command:
        EXPECT_EQ(action.menu(), nullptr) << at;
        EXPECT_EQ(action.text().toStdWString(), item.text) << at;
        EXPECT_EQ(action.data().toULongLong(), item.command) << at;
        EXPECT_EQ(action.isChecked(), item.checked) << at;
        EXPECT_EQ(action.isEnabled(), !item.grayed) << at;
        break;
    }
  }
}

// The first command action with the number, depth first; null when there is none.
inline QAction* FindQtAction(const QWidget& container, std::uint32_t command) {
  for (QAction* action : container.actions()) {
    if (const QMenu* sub = action->menu()) {
      if (QAction* found = FindQtAction(*sub, command)) return found;
    } else if (!action->isSeparator() && action->data().toULongLong() == command) {
      return action;
    }
  }
  return nullptr;
}

// Every action of a Qt menu tree at one moment. ExpectKept checks later that each is
// still the same object at the same place: the tree was changed in place, not rebuilt.
class QtActionsKept {
 public:
  explicit QtActionsKept(const QWidget& root) { Collect(root); }

  void ExpectKept(const std::string& step) const {
    ASSERT_FALSE(mKept.empty()) << step;
    for (const Kept& kept : mKept) {
      ASSERT_TRUE(kept.container && kept.action) << step << ": an action or its menu was deleted";
      EXPECT_EQ(kept.container->actions().indexOf(kept.action.data()), kept.position)
          << step << ": " << kept.action->text().toStdString();
    }
  }

 private:
  struct Kept {
    QPointer<const QWidget> container;
    QPointer<QAction> action;
    qsizetype position;
  };
  void Collect(const QWidget& container) {
    const QList<QAction*> actions = container.actions();
    for (qsizetype i = 0; i < actions.size(); ++i) {
      mKept.push_back({&container, actions[i], i});
      if (const QMenu* sub = actions[i]->menu()) Collect(*sub);
    }
  }
  std::vector<Kept> mKept;
};

// A program's menu bar through a series of changes: the same Qt bar throughout, mirroring the menu.
class QtMenuBarWatch {
 public:
  explicit QtMenuBarWatch(Window& window) : mWindow(window), mBar(window.QtMenuBar()) {}

  // After an event turn: still the same bar, and it mirrors the menu.
  void ExpectMirrored(const std::string& step) const {
    ProcessPendingEvents();
    ASSERT_TRUE(mBar) << step;
    ASSERT_EQ(mWindow.QtMenuBar(), mBar.data()) << step;
    ExpectQtMenuMirrors(*mWindow.GetMenu(), *mBar, step);
  }
  // Chooses the command on the Qt bar, as a click does.
  void Choose(std::uint32_t command) const {
    ASSERT_TRUE(mBar);
    QAction* action = FindQtAction(*mBar, command);
    ASSERT_NE(action, nullptr) << command;
    action->trigger();
  }

 private:
  Window& mWindow;
  QPointer<QMenuBar> mBar;
};

}  // namespace win::test
