#pragma once
// The main window as the reader sees it: sizes, the Open dialog, the object
// items of the menus and the loading popup, on the window layer.
#include "legacy/ViewerState.h"
#include "legacy/ViewerWindow.h"

namespace win {
class Window;
}

namespace pentaro {

class MainWindowView final : public ViewerWindow {
 public:
  MainWindowView(win::Window& window, ViewerState& state) : window_(window), state_(state) {}

  WindowRect ClientRect() const override;
  WindowRect OuterRect() const override;
  std::optional<std::wstring> ShowOpenFileDialog(const OpenFileRequest& request) override;
  void AppendMenuItem(ObjectPopup popup, std::uint32_t command, const std::wstring& caption, bool checked) override;
  std::unique_ptr<ProgressPopup> CreateProgressPopup(const ProgressPopupDesc& desc) override;

  // Screen position of a point given in client coordinates.
  void ClientToScreen(int& x, int& y) const;

 private:
  win::Window& window_;
  ViewerState& state_;
};

}  // namespace pentaro
