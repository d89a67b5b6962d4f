#pragma once
// The main window as the reader sees it: sizes, the Open dialog, the object
// items of the menus and the loading popup, on the window layer.
#include "legacy/ViewerState.h"
#include "legacy/ViewerWindow.h"

namespace win {
class ProgressWindow;
class Window;
}

namespace pentaro {

class MainWindowView final : public ViewerWindow {
 public:
  MainWindowView(win::Window& window, ViewerState& state);
  ~MainWindowView() override;

  WindowRect ClientRect() const override;
  WindowRect OuterRect() const override;
  std::optional<std::wstring> ShowOpenFileDialog(const OpenFileRequest& request) override;
  void AppendMenuItem(ObjectPopup popup, std::uint32_t command, const std::wstring& caption, bool checked) override;
  void RemoveMenuItem(std::uint32_t command) override;
  // One window serves the popups of every record: restarted with the next caption, it
  // is not made and mapped again, and it goes only when no record follows.
  std::unique_ptr<ProgressPopup> CreateProgressPopup(const ProgressPopupDesc& desc) override;
  void ProgressPopupsDone() override;
  // That window; null before the first popup.
  const win::ProgressWindow* ProgressPopupWindow() const { return mProgressWindow.get(); }

  // Screen position of a point given in client coordinates.
  void ClientToScreen(int& x, int& y) const;

 private:
  win::Window& mWindow;
  ViewerState& mState;
  std::unique_ptr<win::ProgressWindow> mProgressWindow;
};

}  // namespace pentaro
