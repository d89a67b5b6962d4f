#pragma once
// The Qt side of a window: frame (QMainWindow), client widget, optional GL child
// window, and the translation of Qt events into messages.
#include <QMainWindow>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <memory>
#include <unordered_map>

#include "platform/win/Window.h"

class QAction;
class QEvent;
class QInputEvent;
class QMenuBar;

namespace win {

class Window::Impl {
 public:
  explicit Impl(WindowDesc desc);
  ~Impl();

  bool Translate(QObject* source, QEvent* event);  // true when the event is used up
  void EmitSize();
  // The Qt menu bar follows the menu model change by change (QtMenuBar.cpp); Qt objects that
  // leave it are deleted only once no handler runs, since a menu command may be running in them.
  void MirrorMenu();  // the whole bar, after another menu was attached
  void MirrorChange(const MenuChange& change);
  void ShowModelState(QAction& action);  // again, after Qt toggled a check on its own
  void ApplyCursor();
  // The keys go to the view: to the GL surface's window when there is one, else the client.
  void GiveKeysToView();
  // After a menu of the bar closed, or the command chosen in it ended: the keys go back to the
  // view, unless a menu, a modal window or another window of the program has them by now.
  void KeysBackFromMenu();

  Window* self = nullptr;
  // What the Qt objects hold of the window: null once it is gone (they may outlive it a little).
  std::shared_ptr<Impl*> handle = std::make_shared<Impl*>(this);
  WindowDesc desc;
  MessageHandler handler;
  QPointer<QMainWindow> frame;
  QPointer<QWidget> client;
  QPointer<QWindow> glWindow;
  std::unique_ptr<Menu> menu;
  QPointer<QMenuBar> menuBar;
  // The Qt widget showing each menu of the model (the bar for the root, a QMenu per popup), and back.
  std::unordered_map<const Menu*, QPointer<QWidget>> qtMenuOf;
  std::unordered_map<const QWidget*, const Menu*> modelMenuOf;
  bool destroyed = false;
  bool outerSizeFitted = false;
  bool shown = false;
  Cursor cursor = Cursor::Arrow;
  bool haveLastSize = false;
  std::uint32_t lastSizeType = 0;
  int lastWidth = 0, lastHeight = 0;
};

}  // namespace win
