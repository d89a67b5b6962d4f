#pragma once
// The Qt side of a window: frame (QMainWindow), client widget, optional GL child
// window, and the translation of Qt events into messages.
#include <QMainWindow>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <memory>

#include "platform/win/Window.h"

class QEvent;
class QInputEvent;

namespace win {

class Window::Impl {
 public:
  explicit Impl(WindowDesc desc);
  ~Impl();

  bool Translate(QObject* source, QEvent* event);  // true when the event is used up
  void EmitSize();
  void MenuChanged();
  void SyncMenuBar();
  void ApplyCursor();

  Window* self = nullptr;
  // What the Qt objects hold of the window: null once it is gone (they may outlive it a little).
  std::shared_ptr<Impl*> handle = std::make_shared<Impl*>(this);
  WindowDesc desc;
  MessageHandler handler;
  QPointer<QMainWindow> frame;
  QPointer<QWidget> client;
  QPointer<QWindow> glWindow;
  std::unique_ptr<Menu> menu;
  bool menuDirty = false;
  bool menuSyncQueued = false;
  bool destroyed = false;
  bool outerSizeFitted = false;
  bool shown = false;
  Cursor cursor = Cursor::Arrow;
  bool haveLastSize = false;
  std::uint32_t lastSizeType = 0;
  int lastWidth = 0, lastHeight = 0;
};

}  // namespace win
