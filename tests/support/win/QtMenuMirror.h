#pragma once
// Checks that a window's Qt menu bar mirrors its menu model: every item of the model,
// in order, is the action at the same position of the Qt widget showing its menu.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QWidget>
#include <cstdint>
#include <string>

#include "platform/win/Menu.h"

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

}  // namespace win::test
