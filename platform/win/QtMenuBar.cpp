// The Qt menu bar of a window, kept equal to the window's menu model change by change.
// Position i of a model menu is action i of the Qt widget that shows it.
#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

#include "platform/win/UiState.h"
#include "platform/win/WindowImpl.h"

namespace win {

namespace {

void SendCommand(const std::shared_ptr<Window::Impl*>& handle, const QPointer<QAction>& action,
                 std::uint32_t command) {
  Window::Impl* owner = *handle;
  if (!owner) return;
  Message message;
  message.kind = WM_COMMAND;
  message.window = owner->self;
  message.command = command;
  owner->self->Send(message);
  Window::Impl* const still = *handle;
  if (!still) return;
  if (action) still->ShowModelState(*action);
  still->KeysBackFromMenu();
}

// A menu of the bar gives the keys back to the view as it closes. Escape closes it here, not
// in Qt, which would leave the bar holding the keys in its keyboard mode.
class BarMenuKeys final : public QObject {
 public:
  BarMenuKeys(std::shared_ptr<Window::Impl*> handle, QMenu& menu) : QObject(&menu), mHandle(std::move(handle)) {
    menu.installEventFilter(this);
    // Closed by a click elsewhere or by a command: once the event that closed it is handled.
    connect(&menu, &QMenu::aboutToHide, this, [this] {
      const Window::Impl* const owner = *mHandle;
      if (!owner || !owner->frame) return;
      QMetaObject::invokeMethod(
          owner->frame.data(),
          [handle = mHandle] {
            if (Window::Impl* const still = *handle) still->KeysBackFromMenu();
          },
          Qt::QueuedConnection);
    });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) return false;
    static_cast<QMenu*>(watched)->hide();
    if (Window::Impl* const owner = *mHandle) owner->GiveKeysToView();
    return true;
  }

 private:
  std::shared_ptr<Window::Impl*> mHandle;
};

void ShowItem(QAction& action, const Menu::Item& item) {
  const QString text = QString::fromStdWString(item.text);
  switch (item.kind) {
    case MenuItemKind::Separator:
      break;
    case MenuItemKind::Popup:
      if (QMenu* sub = action.menu(); sub && sub->title() != text) sub->setTitle(text);
      if (QMenu* sub = action.menu()) sub->setEnabled(!item.grayed);
      break;
    case MenuItemKind::Command:
      if (action.text() != text) action.setText(text);
      action.setEnabled(!item.grayed);
      // Only checked items are checkable, so that unchecked ones keep no room for a mark.
      action.setCheckable(item.checked);
      action.setChecked(item.checked);
      break;
  }
}

// The Qt menus shown under an action, its own first.
void CollectMenus(const QAction& action, std::vector<QMenu*>& menus) {
  QMenu* sub = action.menu();
  if (!sub) return;
  menus.push_back(sub);
  for (const QAction* child : sub->actions()) CollectMenus(*child, menus);
}

class Mirror {
 public:
  explicit Mirror(Window::Impl& impl) : mImpl(impl) {}

  void Fill(QWidget& container, const Menu& source) {
    mImpl.qtMenuOf[&source] = &container;
    mImpl.modelMenuOf[&container] = &source;
    for (int i = 0; i < source.ItemCount(); ++i) Insert(container, source, i);
  }

  void Insert(QWidget& container, const Menu& source, int position) {
    const Menu::Item* item = source.ItemAt(position);
    if (!item) return;
    QAction* action = nullptr;
    switch (item->kind) {
      case MenuItemKind::Separator:
        action = new QAction(&container);
        action->setSeparator(true);
        break;
      case MenuItemKind::Popup: {
        auto* sub = new QMenu(&container);
        if (qobject_cast<QMenuBar*>(&container)) new BarMenuKeys(mImpl.handle, *sub);
        Fill(*sub, *item->popup);
        action = sub->menuAction();
        break;
      }
      case MenuItemKind::Command: {
        action = new QAction(&container);
        action->setData(static_cast<qulonglong>(item->command));
        const std::uint32_t command = item->command;
        const QPointer<QAction> guard(action);
        QObject::connect(action, &QAction::triggered, action,
                         [h = mImpl.handle, guard, command] { SendCommand(h, guard, command); });
        break;
      }
    }
    ShowItem(*action, *item);
    // A statement of its own: a copy of the list alive during the insert would copy it all again.
    QAction* const before = container.actions().value(position, nullptr);
    container.insertAction(before, action);
  }

  // Takes an action out of its container; it and its menus go once no command runs in them.
  void Remove(QWidget& container, QAction& action) {
    container.removeAction(&action);
    std::vector<QMenu*> menus;
    CollectMenus(action, menus);
    for (QMenu* menu : menus) {
      if (const auto found = mImpl.modelMenuOf.find(menu); found != mImpl.modelMenuOf.end()) {
        mImpl.qtMenuOf.erase(found->second);
        mImpl.modelMenuOf.erase(found);
      }
    }
    if (menus.empty()) {
      detail::Retire(&action);
    } else {
      if (menus.front()->isVisible()) menus.front()->hide();
      detail::Retire(menus.front());  // owns its menu action
    }
  }

 private:
  Window::Impl& mImpl;
};

}  // namespace

void Window::Impl::MirrorMenu() {
  if (!frame) return;
  Mirror mirror(*this);
  if (menuBar) {
    for (QAction* action : menuBar->actions()) mirror.Remove(*menuBar, *action);
  }
  qtMenuOf.clear();
  modelMenuOf.clear();
  if (!menu) {
    if (menuBar) menuBar->hide();
    return;
  }
  if (!menuBar) {
    menuBar = new QMenuBar;
    frame->setMenuBar(menuBar);  // the frame owns it from here on
  }
  mirror.Fill(*menuBar, *menu);
  menuBar->show();
}

void Window::Impl::MirrorChange(const MenuChange& change) {
  const auto found = qtMenuOf.find(change.menu);
  if (found == qtMenuOf.end() || !found->second) return;
  QWidget& container = *found->second;
  Mirror mirror(*this);
  switch (change.kind) {
    case MenuChange::Kind::Inserted:
      mirror.Insert(container, *change.menu, change.position);
      break;
    case MenuChange::Kind::Removed:
      if (QAction* action = container.actions().value(change.position, nullptr)) mirror.Remove(container, *action);
      break;
    case MenuChange::Kind::Updated: {
      QAction* action = container.actions().value(change.position, nullptr);
      const Menu::Item* item = change.menu->ItemAt(change.position);
      if (action && item) ShowItem(*action, *item);
      break;
    }
  }
}

void Window::Impl::ShowModelState(QAction& action) {
  for (const QObject* object : action.associatedObjects()) {
    const auto* container = qobject_cast<const QWidget*>(object);
    const auto found = modelMenuOf.find(container);
    if (found == modelMenuOf.end()) continue;
    const int position = static_cast<int>(container->actions().indexOf(&action));
    if (const Menu::Item* item = found->second->ItemAt(position)) ShowItem(action, *item);
    return;
  }
}

}  // namespace win
