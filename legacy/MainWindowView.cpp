/*
 * Adapts the viewer's window interface to the platform window layer: it converts rectangles, fills
 * the platform open-file dialog, routes object menu items to the popup menus held in ViewerState
 * and hands out progress popups. One progress window is created on first use and reused. Each
 * RecordPopup borrows it and asks for deferred hiding when destroyed, while ProgressPopupsDone
 * hides it at once.
 */
#include "legacy/MainWindowView.h"

#include <QPoint>
#include <QWidget>

#include "legacy/Widen.h"
#include "platform/win/Dialogs.h"
#include "platform/win/Menu.h"
#include "platform/win/ProgressWindow.h"
#include "platform/win/Window.h"

namespace pentaro {
namespace {

// One record's use of the view's popup window.
class RecordPopup final : public ProgressPopup {
 public:
  explicit RecordPopup(win::ProgressWindow& window) : mWindow(window) {}
  RecordPopup(const RecordPopup&) = delete;
  RecordPopup& operator=(const RecordPopup&) = delete;
  // Hiding is deferred so the next record's popup can restart the same window.
  ~RecordPopup() override { mWindow.HideLater(); }
  void SetPosition(int position) override { mWindow.SetPos(position); }

 private:
  win::ProgressWindow& mWindow;
};

}  // namespace

MainWindowView::MainWindowView(win::Window& window, ViewerState& state) : mWindow(window), mState(state) {}

MainWindowView::~MainWindowView() = default;

WindowRect MainWindowView::ClientRect() const {
  const win::Size size = mWindow.ClientSize();
  // Client coordinates start at the origin, so right and bottom are the width and height.
  return {0, 0, size.width, size.height};
}

WindowRect MainWindowView::OuterRect() const {
  const win::Rect r = mWindow.OuterRect();
  return {r.left, r.top, r.right, r.bottom};
}

std::optional<std::wstring> MainWindowView::ShowOpenFileDialog(const OpenFileRequest& request) {
  win::FileDialogRequest dialog;
  dialog.owner = &mWindow;
  for (const auto& filter : request.filters) dialog.filters.push_back({filter.text, filter.pattern});
  dialog.filterIndex = static_cast<int>(request.filterIndex);
  // Flags are only added, so both existence checks may combine.
  if (request.pathMustExist) dialog.flags |= win::OFN_PATHMUSTEXIST;
  if (request.fileMustExist) dialog.flags |= win::OFN_FILEMUSTEXIST;
  const win::FileDialogResult result = win::GetOpenFileName(dialog);
  // Cancel or failure gives no path; a chosen UTF-8 path is widened.
  if (!result.ok) return std::nullopt;
  return WidenUtf8(result.path);
}

void MainWindowView::AppendMenuItem(ObjectPopup popup, std::uint32_t command, const std::wstring& caption,
                                    bool checked) {
  win::Menu* menu = nullptr;
  switch (popup) {
    case ObjectPopup::Triangles: menu = mState.menuKindTriangles; break;
    case ObjectPopup::Blocks: menu = mState.menuKindBlocks; break;
    case ObjectPopup::Surfaces: menu = mState.menuKindSurfaces; break;
    case ObjectPopup::Lines: menu = mState.menuKindLines; break;
    case ObjectPopup::Points: menu = mState.menuKindPoints; break;
    case ObjectPopup::DrillHoles: menu = mState.menuKindDrillHoles; break;
    case ObjectPopup::Transparent: menu = mState.menuTransparent; break;
  }
  // A popup menu not yet built (null) makes the append do nothing.
  if (menu) menu->AppendString(command, caption, checked);
}

void MainWindowView::RemoveMenuItem(std::uint32_t command) {
  // Every object popup is asked to delete the command, so the caller need not know which one holds
  // it; null menus are skipped.
  for (win::Menu* menu : {mState.menuKindTriangles, mState.menuKindBlocks, mState.menuKindSurfaces,
                          mState.menuKindLines, mState.menuKindPoints, mState.menuKindDrillHoles,
                          mState.menuTransparent}) {
    if (menu) menu->DeleteByCommand(command);
  }
}

std::unique_ptr<ProgressPopup> MainWindowView::CreateProgressPopup(const ProgressPopupDesc& desc) {
  win::ProgressDesc progress;
  progress.caption = desc.caption;
  progress.x = desc.x;
  progress.y = desc.y;
  progress.width = desc.width;
  progress.height = desc.height;
  progress.minimum = desc.rangeMin;
  progress.maximum = desc.rangeMax;
  progress.step = desc.step;
  progress.barColour = desc.barColour;
  if (mProgressWindow) {
    // The existing window is restarted with the new caption, place, range, step and colour instead
    // of being created again.
    mProgressWindow->Restart(progress);
  } else {
    mProgressWindow = win::ProgressWindow::Create(progress);
    // A failed creation returns null and leaves no window, so the next call tries to create one
    // again.
    if (!mProgressWindow) return nullptr;
  }
  // The popup refers to the member window, so it must be destroyed before this view; Pentaro's
  // destructor resets progressBar before the view for this reason.
  return std::make_unique<RecordPopup>(*mProgressWindow);
}

void MainWindowView::ProgressPopupsDone() {
  if (mProgressWindow) mProgressWindow->Hide();
}

void MainWindowView::ClientToScreen(int& x, int& y) const {
  const QWidget* const client = mWindow.ClientWidget();
  if (!client) return;
  // The client origin in screen coordinates is the offset to add; without a client widget the
  // point stays unchanged.
  const QPoint origin = client->mapToGlobal(QPoint(0, 0));
  x += origin.x();
  y += origin.y();
}

}  // namespace pentaro
