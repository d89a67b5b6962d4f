// The window's GL surface: a native child window filling the client area, with
// an OpenGL 3.3 core context. When the window is gone the context stays usable
// on an offscreen surface, so that the device can still release its objects.
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QVBoxLayout>
#include <QWindow>
#include <string>

#include "platform/gpu/Surface.h"
#include "platform/win/Application.h"
#include "platform/win/WindowImpl.h"

namespace win {

namespace {

// A native OpenGL window that offers each event first to the owner read from the shared slot; when
// the slot holds null or Translate declines the event, QWindow handles it.
class GlClientWindow final : public QWindow {
 public:
  explicit GlClientWindow(std::shared_ptr<Window::Impl*> owner) : mOwner(std::move(owner)) {
    setSurfaceType(QSurface::OpenGLSurface);
  }

 protected:
  bool event(QEvent* event) override {
    if (Window::Impl* owner = *mOwner; owner && owner->Translate(this, event)) return true;
    return QWindow::event(event);
  }

 private:
  std::shared_ptr<Window::Impl*> mOwner;
};

// Requests a 3.3 core context whose default framebuffer is colour only, with no depth, stencil or
// multisampling; a swap interval of 0 turns off waiting for vertical sync.
QSurfaceFormat CoreFormat() {
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setVersion(3, 3);
  format.setProfile(QSurfaceFormat::CoreProfile);
  format.setSwapInterval(0);
  format.setDepthBufferSize(0);
  format.setStencilBufferSize(0);
  format.setSamples(0);
  return format;
}

// QPointer guards on the GL window and the frame turn null when those are deleted. The offscreen
// fallback shares the context's format, so the context can move between the two surfaces.
class WindowGlSurface final : public gpu::Surface {
 public:
  WindowGlSurface(QWindow* window, QMainWindow* frame, std::unique_ptr<QOpenGLContext> context,
                  std::unique_ptr<QOffscreenSurface> fallback)
      : mWindow(window), mFrame(frame), mContext(std::move(context)), mFallback(std::move(fallback)) {}

  // Releases the context before the members, the context among them, are destroyed.
  ~WindowGlSurface() override {
    if (mContext) mContext->doneCurrent();
  }

  // The window is used only while it exists and has a native handle. Otherwise, or when making the
  // window current fails, the fallback becomes current, so GL calls still have a context.
  void MakeCurrent() override {
    QWindow* const window = mWindow.data();
    if (window && window->handle() && mContext->makeCurrent(window)) return;
    mContext->makeCurrent(mFallback.get());
  }

  unsigned DisplayFramebuffer() const override {
    return mWindow ? static_cast<unsigned>(mContext->defaultFramebufferObject()) : 0u;
  }

  bool HasDisplay() const override { return !mWindow.isNull(); }

  void SwapBuffers() override {
    QWindow* const window = mWindow.data();
    // Hidden or minimized windows are not exposed and get no swap.
    if (window && window->isExposed()) mContext->swapBuffers(window);
  }

  bool IsFullscreen() const override {
    const QMainWindow* const frame = mFrame.data();
    return frame && frame->isFullScreen();
  }

  bool SetFullscreen(bool fullscreen) override {
    QMainWindow* const frame = mFrame.data();
    // While the frame is gone or hidden, nothing changes and false is returned.
    if (!frame || !frame->isVisible()) return false;
    if (fullscreen) {
      frame->showFullScreen();
    } else {
      frame->showNormal();
    }
    return true;
  }

 private:
  QPointer<QWindow> mWindow;
  QPointer<QMainWindow> mFrame;
  std::unique_ptr<QOpenGLContext> mContext;
  std::unique_ptr<QOffscreenSurface> mFallback;
};

}  // namespace

// Each failure returns at once with only detail set. tooOld is set only when a context was made
// but falls short of 3.3 core.
GlSurfaceCreation Window::CreateGlSurface() {
  GlSurfaceCreation creation;
  Impl& impl = *mImpl;
  QWidget* const client = impl.client.data();
  if (!UiAvailable() || impl.destroyed || !client) {
    creation.detail = "no window";
    return creation;
  }
  if (OffscreenPlatform()) {
    creation.detail = "the offscreen platform has no windowed OpenGL";
    return creation;
  }
  if (impl.glWindow) {
    creation.detail = "the window has a GL surface already";
    return creation;
  }
  auto context = std::make_unique<QOpenGLContext>();
  context->setFormat(CoreFormat());
  if (!context->create()) {
    creation.detail = "no OpenGL context could be made";
    return creation;
  }
  // The driver may return another version than the one requested, so the made format is checked.
  // For example, a 3.0 context sets tooOld with detail "OpenGL 3.0 without the 3.3 core profile".
  const QSurfaceFormat made = context->format();
  if (made.version() < qMakePair(3, 3) || made.profile() != QSurfaceFormat::CoreProfile) {
    creation.tooOld = true;
    creation.detail = "OpenGL " + std::to_string(made.majorVersion()) + "." + std::to_string(made.minorVersion()) +
                      " without the 3.3 core profile";
    return creation;
  }

  auto* glWindow = new GlClientWindow(impl.handle);
  glWindow->setFormat(context->format());
  // The container is a child of the client and fills it through a layout with no margins. As the
  // client's focus proxy, it receives the keyboard focus given to the client.
  QWidget* container = QWidget::createWindowContainer(glWindow, client);
  container->setFocusPolicy(Qt::StrongFocus);
  client->setFocusProxy(container);
  auto* layout = new QVBoxLayout(client);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(container);
  // Creating the native window now gives it a handle, so MakeCurrent can use the window straight
  // away.
  glWindow->create();
  impl.glWindow = glWindow;
  impl.ApplyCursor();
  if (client->isVisible()) container->setFocus();

  auto fallback = std::make_unique<QOffscreenSurface>();
  fallback->setFormat(context->format());
  fallback->create();

  creation.surface = std::make_unique<WindowGlSurface>(glWindow, impl.frame.data(), std::move(context),
                                                        std::move(fallback));
  return creation;
}

}  // namespace win
