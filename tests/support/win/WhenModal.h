#pragma once
// In-process tests of the real dialogs: the modal widget that runs next is worked by
// a timer as soon as its modal loop turns.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

namespace win::test {

template <typename Widget, typename Action>
void WhenModal(Action action) {
  QTimer::singleShot(0, [action] {
    auto* widget = qobject_cast<Widget*>(QApplication::activeModalWidget());
    ASSERT_NE(widget, nullptr);
    action(*widget);
  });
}

}  // namespace win::test
