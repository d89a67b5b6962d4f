// A small program on the window layer for the end-to-end test: a window with a
// two-level menu and a GL client area cleared to a fixed colour. Chosen command
// numbers go to <out>/commands.txt; the places of the menu items (screen
// coordinates) to <out>/layout.txt, rewritten whenever a popup opens; key-down
// codes, button presses (kind, client x, y, flags), activations ("activate 1" / "activate 0")
// and the message boxes shown from the menu ("box shown", "box closed") to <out>/input.txt. With
// --device the client area is cleared through the GPU device made on the
// window instead of plain GL calls.
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QWidget>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/gpu/Surface.h"
#ifdef DEMO_HAS_GPU
#include "platform/gpu/Context.h"
#include "platform/win/WindowDevice.h"
#endif
#include "platform/win/Application.h"
#include "platform/win/Dialogs.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/Window.h"

namespace {

constexpr std::uint32_t CheckMe = 40001;
constexpr std::uint32_t ShowBox = 40003;
constexpr std::uint32_t SwitchMenu = 40004;  // replaces the menu, then shows a box
constexpr std::uint32_t Switched = 40005;    // only in the menu after the switch
constexpr std::uint32_t DeepItem = 70001;    // above 16 bits
constexpr std::uint32_t Exit = 40014;

win::MenuResource DemoMenu(bool switched = false) {
  using namespace win;
  std::vector<MenuResourceItem> file = {MenuCommand(L"Check me", CheckMe),
                                        MenuPopup(L"Sub", {MenuCommand(L"Deep item", DeepItem)}),
                                        MenuCommand(L"Show box", ShowBox), MenuCommand(L"Switch menu", SwitchMenu)};
  if (switched) file.push_back(MenuCommand(L"Switched", Switched));
  file.push_back(MenuSeparator());
  file.push_back(MenuCommand(L"Exit", Exit));
  return {MenuPopup(L"File", std::move(file)), MenuPopup(L"View", {MenuCommand(L"Toggle", 40002, true)})};
}

// The text goes to a ".tmp" file first and is then renamed over the target, so a reader polling
// the target sees a whole layout rather than a partly written one.
void WriteAtomically(const std::filesystem::path& path, const std::string& text) {
  const std::filesystem::path temporary = path.string() + ".tmp";
  std::ofstream(temporary) << text;
  std::filesystem::rename(temporary, path);
}

// Each result is one line of six blank-separated fields, "tag name x y width height". Blanks in
// the text become underscores so that they cannot split the name. For example, "Show box" at (100,
// 50), sized 80 x 20, gives "item Show_box 100 50 80 20".
std::string Place(const std::string& tag, const QString& text, const QRect& r) {
  QString name = text;
  name.replace(QLatin1Char(' '), QLatin1Char('_'));
  return tag + " " + name.toStdString() + " " + std::to_string(r.x()) + " " + std::to_string(r.y()) + " " +
         std::to_string(r.width()) + " " + std::to_string(r.height()) + "\n";
}

// The client area comes first, then each menu bar title, then the items of every visible popup.
// All rectangles are mapped to screen coordinates, and separators are left out.
std::string Layout(win::Window& window) {
  std::string text;
  QWidget* client = window.ClientWidget();
  text += Place("client", "area", QRect(client->mapToGlobal(QPoint(0, 0)), client->size()));
  if (QMenuBar* bar = window.QtMenuBar()) {
    for (QAction* action : bar->actions()) {
      text += Place("bar", action->text(), QRect(bar->mapToGlobal(bar->actionGeometry(action).topLeft()),
                                                 bar->actionGeometry(action).size()));
    }
  }
  // Open popups are top-level widgets, so scanning all of them also finds the second level (the
  // items of "Sub") while it is open.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* menu = qobject_cast<QMenu*>(widget);
    if (!menu || !menu->isVisible()) continue;
    for (QAction* action : menu->actions()) {
      if (action->isSeparator()) continue;
      const QRect r = menu->actionGeometry(action);
      text += Place("item", action->text(), QRect(menu->mapToGlobal(r.topLeft()), r.size()));
    }
  }
  return text;
}

}  // namespace

// argv[1] is the output folder. Each failure point returns its own code from 2 to 7 so the test
// can tell them apart.
int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::filesystem::path out = argv[1];
  const bool useDevice = argc > 2 && std::string(argv[2]) == "--device";
  win::Application application(argc, argv);
  if (!win::RegisterWindowClass(L"demoWindow")) return 3;

  // The streams are declared before the window, so the window is destroyed first and the handler
  // never writes to a closed stream.
  std::ofstream commands(out / "commands.txt");
  std::ofstream input(out / "input.txt");
  win::WindowDesc desc;
  desc.className = L"demoWindow";
  desc.caption = L"Menu demo";
  desc.width = 640;
  desc.height = 480;
  desc.menu = win::LoadMenu(DemoMenu());
  desc.handler = [&commands, &input](const win::Message& m) -> win::MessageResult {
    switch (m.kind) {
      case win::WM_COMMAND:
        // std::endl flushes every line, so the test can read the files while the program is still
        // running.
        commands << m.command << std::endl;
        if (m.command == CheckMe) {
          win::Menu* menu = m.window->GetMenu();
          menu->Check(CheckMe, !menu->IsChecked(CheckMe));
        }
        if (m.command == ShowBox || m.command == SwitchMenu) {
          // The menu is replaced before the box opens, so the new menu is already in place while
          // the box is shown.
          if (m.command == SwitchMenu) m.window->SetMenu(win::LoadMenu(DemoMenu(true)));
          // MessageBox blocks until the box is closed, so "box shown" must be written before the
          // call and "box closed" after it returns.
          input << "box shown" << std::endl;
          win::MessageBox(m.window, L"A box from the menu.", std::wstring(L"Demo box"));
          input << "box closed" << std::endl;
        }
        if (m.command == Exit) m.window->Destroy();
        return 0;
      case win::WM_ACTIVATE:
        // WA_INACTIVE is logged as 0, and every other activation state as 1.
        input << "activate " << (m.activation == win::WA_INACTIVE ? 0 : 1) << std::endl;
        return 0;
      case win::WM_KEYDOWN:
        input << "key " << m.virtualKey << std::endl;
        // Escape ends the program just as Exit does: Destroy leads to WM_DESTROY, which posts the
        // quit message that ends the loop.
        if (m.virtualKey == win::VK_ESCAPE) m.window->Destroy();
        return 0;
      case win::WM_LBUTTONDOWN:
      case win::WM_RBUTTONDOWN:
        input << "button " << m.kind << " " << m.x << " " << m.y << " " << m.keyFlags << std::endl;
        return 0;
      case win::WM_DESTROY:
        win::PostQuitMessage(0);
        return 0;
      default:
        return win::DefaultHandling(m);
    }
  };
  auto window = win::Window::Create(std::move(desc));
  if (!window) return 4;
  window->Show();
  // Pending events are handled so the window is shown before any surface or device is made on it.
  win::ProcessPendingEvents();

  // Either a plain GL clear on the window's surface, or a clear through the device.
  std::unique_ptr<gpu::Surface> plainSurface;
  std::function<void()> drawFrame;
#ifdef DEMO_HAS_GPU
  std::unique_ptr<gpu::Device> device;
  std::unique_ptr<gpu::SwapChain> swapChain;
  std::unique_ptr<gpu::RenderTargetView> target;
#endif
  if (useDevice) {
#ifdef DEMO_HAS_GPU
    gpu::DeviceCreation creation = win::CreateWindowDevice(*window);
    if (!creation.device) {
      std::ofstream(out / "error.txt") << creation.detail << "\n";
      return 5;
    }
    device = std::move(creation.device);
    gpu::SwapChainDesc chainDesc;
    // The swap chain takes the client size as it is at creation.
    chainDesc.width = static_cast<unsigned>(window->ClientSize().width);
    chainDesc.height = static_cast<unsigned>(window->ClientSize().height);
    if (device->CreateSwapChain(chainDesc, swapChain) != gpu::S_Ok ||
        device->CreateRenderTargetView(swapChain->GetBuffer(), target) != gpu::S_Ok) {
      std::ofstream(out / "error.txt") << "no swap chain\n";
      return 6;
    }
    // The lambda captures device, swapChain and target by reference. All three live in main's
    // scope for as long as the loop runs.
    drawFrame = [&] {
      const float orange[4] = {1.0f, 0.5f, 0.0f, 1.0f};
      device->ImmediateContext().OMSetRenderTargets(target.get(), nullptr);
      device->ImmediateContext().ClearRenderTargetView(target.get(), orange);
      gpu::IgnoreResult(swapChain->Present(0, 0));  // the demo only needs the window to show
    };
#else
    std::ofstream(out / "error.txt") << "built without the GPU layer\n";
    return 7;
#endif
  } else {
    win::GlSurfaceCreation gl = window->CreateGlSurface();
    if (!gl.surface) {
      std::ofstream(out / "error.txt") << gl.detail << "\n";
      return 5;
    }
    plainSurface = std::move(gl.surface);
    drawFrame = [&] {
      gpu::Surface& surface = *plainSurface;
      surface.MakeCurrent();
      // The function table comes from the current context, so it is valid only after MakeCurrent.
      QOpenGLFunctions* gl33 = QOpenGLContext::currentContext()->functions();
      gl33->glBindFramebuffer(GL_FRAMEBUFFER, surface.DisplayFramebuffer());
      const win::Size size = window->ClientSize();
      // The client size is read again on each frame, so the viewport follows any resize.
      gl33->glViewport(0, 0, size.width, size.height);
      gl33->glClearColor(0.0f, 0.5f, 1.0f, 1.0f);
      gl33->glClear(GL_COLOR_BUFFER_BIT);
      surface.SwapBuffers();
    };
  }

  int sequence = 0;
  std::string lastLayout;
  win::Message message;
  // Every queued message is dispatched before anything is drawn. A frame is drawn and the layout
  // checked only when the queue is empty, then the loop sleeps for 10 ms.
  for (;;) {
    if (win::PeekMessage(message)) {
      if (message.kind == win::WM_QUIT) break;
      win::DispatchMessage(message);
      continue;
    }
    drawFrame();

    std::string layout = Layout(*window);
    // The file is rewritten only when the layout changes. The rising sequence number, "sequence 1"
    // on the first write, lets a reader tell a new layout from the one it last read.
    if (layout != lastLayout) {
      lastLayout = layout;
      WriteAtomically(out / "layout.txt", "sequence " + std::to_string(++sequence) + "\n" + layout);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The loop breaks only on WM_QUIT, so message still holds it, and its exit code is the one
  // passed to PostQuitMessage.
  return message.exitCode;
}
