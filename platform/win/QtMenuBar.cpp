// The Qt menu bar of a window, rebuilt from the window's menu model after changes.
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include "platform/win/WindowImpl.h"

namespace win {

void Window::Impl::MenuChanged() {
  menuDirty = true;
  if (menuSyncQueued || !frame) return;
  menuSyncQueued = true;
  QTimer::singleShot(0, frame.data(), [h = handle] {
    if (Window::Impl* owner = *h) {
      owner->menuSyncQueued = false;
      owner->SyncMenuBar();
    }
  });
}

namespace {

void SendCommand(const std::shared_ptr<Window::Impl*>& handle, std::uint32_t command) {
  Window::Impl* owner = *handle;
  if (!owner) return;
  Message message;
  message.kind = WM_COMMAND;
  message.window = owner->self;
  message.command = command;
  owner->self->Send(message);
  // Qt toggles a checkable action on its own: show the model's state again.
  if (Window::Impl* still = *handle) still->MenuChanged();
}

void FillQtMenu(QMenu& target, const Menu& source, const std::shared_ptr<Window::Impl*>& handle) {
  for (int i = 0; i < source.ItemCount(); ++i) {
    const Menu::Item& item = *source.ItemAt(i);
    switch (item.kind) {
      case MenuItemKind::Separator:
        target.addSeparator();
        break;
      case MenuItemKind::Popup: {
        QMenu* sub = target.addMenu(QString::fromStdWString(item.text));
        sub->setEnabled(!item.grayed);
        FillQtMenu(*sub, *item.popup, handle);
        break;
      }
      case MenuItemKind::Command: {
        QAction* action = target.addAction(QString::fromStdWString(item.text));
        action->setEnabled(!item.grayed);
        action->setCheckable(item.checked);
        action->setChecked(item.checked);
        action->setData(static_cast<qulonglong>(item.command));
        const std::uint32_t command = item.command;
        QObject::connect(action, &QAction::triggered, action, [handle, command] { SendCommand(handle, command); });
        break;
      }
    }
  }
}

}  // namespace

void Window::Impl::SyncMenuBar() {
  if (!frame || !menuDirty) return;
  menuDirty = false;
  if (!menu) {
    if (frame->menuWidget()) frame->setMenuWidget(nullptr);
    return;
  }
  auto* bar = new QMenuBar;
  for (int i = 0; i < menu->ItemCount(); ++i) {
    const Menu::Item& item = *menu->ItemAt(i);
    if (item.kind == MenuItemKind::Popup) {
      QMenu* sub = bar->addMenu(QString::fromStdWString(item.text));
      sub->setEnabled(!item.grayed);
      FillQtMenu(*sub, *item.popup, handle);
    } else if (item.kind == MenuItemKind::Command) {
      QAction* action = bar->addAction(QString::fromStdWString(item.text));
      action->setEnabled(!item.grayed);
      const std::uint32_t command = item.command;
      QObject::connect(action, &QAction::triggered, action, [h = handle, command] { SendCommand(h, command); });
    }
  }
  frame->setMenuBar(bar);
}

}  // namespace win
