/*
 * Builds top-level windows on Qt: a MainFrame with a ClientArea as its central widget, both of
 * which pass each event first to the Impl's Translate through a shared handle that the Impl clears
 * as it goes, so later events reach only Qt. Create sets up the frame, sends WM_GETMINMAXINFO to
 * take a minimum size, mirrors the menu and then sends WM_CREATE. Send counts dispatches and
 * tracks how deeply handlers nest in the shared UiState, which ~Impl and KeysBackFromMenu read to
 * put off deletion and focus changes while a handler runs. Destroy sends WM_DESTROY and then marks
 * the window destroyed, after which Send delivers nothing.
 */
#include "platform/win/Window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QMenuBar>
#include <QStyle>
#include <algorithm>

#include "platform/win/Activation.h"
#include "platform/win/Application.h"
#include "platform/win/Input.h"
#include "platform/win/UiState.h"
#include "platform/win/WindowImpl.h"

namespace win {

namespace {

class MainFrame final : public QMainWindow {
 public:
  explicit MainFrame(std::shared_ptr<Window::Impl*> owner) : mOwner(std::move(owner)) {}

 protected:
  bool event(QEvent* event) override {
    // When Translate takes the event Qt never sees it; otherwise the frame's normal handling runs.
    if (Window::Impl* owner = *mOwner; owner && owner->Translate(this, event)) return true;
    return QMainWindow::event(event);
  }

 private:
  std::shared_ptr<Window::Impl*> mOwner;
};

class ClientArea final : public QWidget {
 public:
  ClientArea(std::shared_ptr<Window::Impl*> owner, QWidget* parent) : QWidget(parent), mOwner(std::move(owner)) {
    // Mouse tracking brings move events without a button held; StrongFocus lets the area take the
    // keys by click and by tab.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
  }

 protected:
  bool event(QEvent* event) override {
    if (Window::Impl* owner = *mOwner; owner && owner->Translate(this, event)) return true;
    return QWidget::event(event);
  }

 private:
  std::shared_ptr<Window::Impl*> mOwner;
};

}  // namespace

Window::Impl::Impl(WindowDesc windowDesc) : desc(std::move(windowDesc)) {
  // Handler and menu are moved out of desc into their own members; the rest of desc stays for
  // Create to read.
  handler = std::move(desc.handler);
  menu = std::move(desc.menu);
}

// The handle is cleared first, so events and queued menu calls that arrive from here on find no
// owner.
Window::Impl::~Impl() {
  *handle = nullptr;
  detail::ForgetWindow(self);
  // Stops the menu from calling MirrorChange on this Impl, which its observer captures.
  if (menu) menu->SetChangeObserver(nullptr);
  if (frame) {
    frame->hide();
    // While a handler runs, the frame may be on the call stack, so the event loop deletes it
    // later; otherwise it is deleted at once.
    if (detail::State().dispatchDepth > 0) {
      frame->deleteLater();
    } else {
      delete frame.data();
    }
  }
}

void Window::Impl::ApplyCursor() {
  // Only SizeAll is told apart; every other value shows the arrow. It is set on both the area and
  // the GL surface that fills it.
  const Qt::CursorShape shape = cursor == Cursor::SizeAll ? Qt::SizeAllCursor : Qt::ArrowCursor;
  if (client) client->setCursor(shape);
  if (glWindow) glWindow->setCursor(shape);
}

void Window::Impl::GiveKeysToView() {
  QWidget* const area = client.data();
  // Nothing to do for a destroyed window or a missing or hidden area, or when the surface already
  // holds the keys.
  if (destroyed || !area || !area->isVisible()) return;
  QWindow* const surface = glWindow.data();
  if (surface && QGuiApplication::focusWindow() == surface) return;
  if (!area->hasFocus()) area->setFocus(Qt::OtherFocusReason);
  // Asked for directly: the focus of the surface's container reaches the surface only when
  // another window had the keys last, and else passes on to the next widget.
  if (surface) surface->requestActivate();
}

void Window::Impl::KeysBackFromMenu() {
  QMainWindow* const mainFrame = frame.data();
  // Only the visible, not minimized frame of a live window takes the keys back.
  if (destroyed || !mainFrame || !mainFrame->isVisible() || mainFrame->isMinimized()) return;
  const auto& state = detail::State();
  if (state.dispatchDepth > 0) return;  // a command runs: they go back when it ends
  // While a popup or a modal dialog is open, the keys stay where they are.
  if (QApplication::activePopupWidget() || QApplication::activeModalWidget()) return;
  // The frame is active, or is about to be again: a dialog of the command handed it back.
  const QWidget* const active = QApplication::activeWindow();
  // Either the frame is the active window, or it was the last one asked for while no window, or
  // only a hidden one, is active; any other active window keeps the keys.
  if (active == mainFrame || (state.activationAskedFor == mainFrame && (!active || !active->isVisible()))) {
    GiveKeysToView();
  }
}

// The back pointer lets the Impl put this Window into the messages it builds.
Window::Window(std::unique_ptr<Impl> impl) : mImpl(std::move(impl)) { mImpl->self = this; }

// Destroying the Impl clears the handle, hides the frame and deletes it, without any message.
Window::~Window() = default;

std::unique_ptr<Window> Window::Create(WindowDesc desc) {
  // No Qt object is made when there is no session or the class is not registered.
  if (!UiAvailable() || !WindowClassRegistered(desc.className)) return nullptr;
  std::unique_ptr<Window> window(new Window(std::make_unique<Impl>(std::move(desc))));
  Impl& impl = *window->mImpl;
  auto* frame = new MainFrame(impl.handle);
  impl.frame = frame;
  frame->setObjectName(QString::fromStdWString(impl.desc.className));
  frame->setWindowTitle(QString::fromStdWString(impl.desc.caption));
  frame->setWindowIcon(impl.desc.iconFile.empty()
                           ? QApplication::style()->standardIcon(QStyle::SP_ComputerIcon)
                           : QIcon(QString::fromStdString(impl.desc.iconFile)));
  auto* client = new ClientArea(impl.handle, frame);
  impl.client = client;
  frame->setCentralWidget(client);
  frame->move(impl.desc.x, impl.desc.y);
  // Sizes below 1 are raised to 1; e.g. a width of 0 gives a frame 1 pixel wide.
  frame->resize(std::max(1, impl.desc.width), std::max(1, impl.desc.height));

  MinMaxInfo minMax;
  Message message;
  message.kind = WM_GETMINMAXINFO;
  message.window = window.get();
  message.minMaxInfo = &minMax;
  window->Send(message);
  // A minimum is set only when one of the two values is positive, and a negative one of the pair
  // becomes 0; e.g. 200 and -5 give a minimum of 200 by 0.
  if (minMax.minTrackWidth > 0 || minMax.minTrackHeight > 0) {
    frame->setMinimumSize(std::max(0, minMax.minTrackWidth), std::max(0, minMax.minTrackHeight));
  }

  if (impl.menu) {
    // The observer captures the Impl by reference; SetMenu and ~Impl clear it before the menu
    // leaves the Impl.
    impl.menu->SetChangeObserver([&impl](const MenuChange& change) { impl.MirrorChange(change); });
    impl.MirrorMenu();
  }

  // Reset so that no WM_GETMINMAXINFO field, such as the pointer to the local MinMaxInfo, is
  // carried into WM_CREATE.
  message = Message{};
  message.kind = WM_CREATE;
  message.window = window.get();
  window->Send(message);
  return window;
}

void Window::Show() {
  if (mImpl->destroyed || !mImpl->frame) return;
  mImpl->shown = true;
  mImpl->frame->show();
  detail::Activate(mImpl->frame);
  // After the frame is shown and activated, the client area takes the focus so that keys go to the
  // view rather than the frame.
  if (mImpl->client) mImpl->client->setFocus();
}

void Window::SetTitle(std::wstring_view title) {
  if (mImpl->frame) mImpl->frame->setWindowTitle(QString::fromStdWString(std::wstring(title)));
}

std::wstring Window::Title() const {
  return mImpl->frame ? mImpl->frame->windowTitle().toStdWString() : std::wstring();
}

Rect Window::OuterRect() const {
  const QMainWindow* const frame = mImpl->frame.data();
  if (!frame) return {};
  const QRect r = frame->frameGeometry();
  return Rect{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}

Size Window::ClientSize() const {
  const QWidget* const area = mImpl->client.data();
  if (!area) return {};
  return Size{area->width(), area->height()};
}

void Window::Destroy() {
  if (mImpl->destroyed) return;
  // A capture held by this window is released before the handler learns of the destroy.
  if (detail::State().capture == this) ReleaseCapture();
  Message message;
  message.kind = WM_DESTROY;
  message.window = this;
  // The handle is copied because the handler may free this Window during Send; the copy stays
  // valid and reads null when it did.
  const std::shared_ptr<Impl*> handle = mImpl->handle;
  Send(message);
  if (!*handle) return;  // the handler released the window
  // From here Send returns 0 without calling the handler; the frame is only hidden and goes with
  // the Impl.
  mImpl->destroyed = true;
  mImpl->handler = nullptr;
  if (mImpl->frame) mImpl->frame->hide();
  detail::ForgetWindow(this);
}

bool Window::IsDestroyed() const { return mImpl->destroyed; }

MessageResult Window::Send(const Message& message) {
  // A destroyed or handler-less window gets 0 and leaves both counters unchanged.
  if (mImpl->destroyed || !mImpl->handler) return 0;
  auto& state = detail::State();
  ++state.dispatchedCount;
  ++state.dispatchDepth;
  // The guard brings dispatchDepth back to its value before the call on every way out, a thrown
  // exception included.
  struct DepthGuard {
    int& depth;
    ~DepthGuard() { --depth; }
  } guard{state.dispatchDepth};
  MessageHandler handler = mImpl->handler;  // the handler may replace itself
  return handler(message);
}

Menu* Window::GetMenu() const { return mImpl->menu.get(); }

std::unique_ptr<Menu> Window::SetMenu(std::unique_ptr<Menu> menu) {
  // The old menu stops notifying this Impl before it is handed back; MirrorMenu then rebuilds the
  // Qt bar from scratch, or hides it when the new menu is null.
  std::unique_ptr<Menu> previous = std::move(mImpl->menu);
  if (previous) previous->SetChangeObserver(nullptr);
  mImpl->menu = std::move(menu);
  if (mImpl->menu) {
    Impl* impl = mImpl.get();
    mImpl->menu->SetChangeObserver([impl](const MenuChange& change) { impl->MirrorChange(change); });
  }
  mImpl->MirrorMenu();
  return previous;
}

void Window::DrawMenuBar() {
  // Only schedules a repaint; the items already follow the model through the change observer.
  if (mImpl->menuBar) mImpl->menuBar->update();
}

bool Window::IsFullscreen() const { return mImpl->frame && mImpl->frame->isFullScreen(); }

void Window::SetFullscreen(bool fullscreen) {
  // A destroyed window keeps its state; showFullScreen and showNormal also show a hidden frame.
  if (!mImpl->frame || mImpl->destroyed) return;
  if (fullscreen) {
    mImpl->frame->showFullScreen();
  } else {
    mImpl->frame->showNormal();
  }
}

void Window::SetClientCursor(Cursor cursor) {
  mImpl->cursor = cursor;
  mImpl->ApplyCursor();
}

QWidget* Window::FrameWidget() const { return mImpl->frame.data(); }
QWidget* Window::ClientWidget() const { return mImpl->client.data(); }

// Null whenever there is no menu, even while a hidden Qt bar remains from an earlier one.
QMenuBar* Window::QtMenuBar() const { return mImpl->menu ? mImpl->menuBar.data() : nullptr; }

MessageResult DefaultHandling(const Message& message) {
  // Only WM_CLOSE has a default action, destroying its window; every message gets 0.
  if (message.kind == WM_CLOSE && message.window) message.window->Destroy();
  return 0;
}

}  // namespace win
