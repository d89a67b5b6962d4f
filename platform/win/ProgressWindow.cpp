/*
 * Shows a progress task in a popup widget holding one QProgressBar. Create and Restart apply a
 * ProgressDesc. Later calls change the stored position, range, step or colour, and Refresh decides
 * what reaches the screen. What Refresh cannot show at once is left to a zero-delay timer, and
 * HideLater defers hiding the same way. The stored caption and position can differ from those
 * displayed until a refresh runs.
 */
#include "platform/win/ProgressWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPalette>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/win/Application.h"
#include "platform/win/DialogScript.h"

namespace win {

namespace {

// In milliseconds.
constexpr std::int64_t RefreshIntervalMs = 30;

std::int64_t NowMs() {
  // The steady clock keeps the throttle unaffected by wall-clock changes.
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The owner decides when the popup goes; the close button does nothing.
class ProgressPopup final : public QWidget {
 public:
  ProgressPopup() : QWidget(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {}

 protected:
  // The close request is refused, so only Hide or destruction removes the popup.
  void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

}  // namespace

// Returns null without a UI. Restart performs the first Apply and Show.
std::unique_ptr<ProgressWindow> ProgressWindow::Create(const ProgressDesc& desc) {
  if (!UiAvailable()) return nullptr;
  std::unique_ptr<ProgressWindow> progress(new ProgressWindow);
  progress->mWidget = std::make_unique<ProgressPopup>();
  auto* layout = new QVBoxLayout(progress->mWidget.get());
  layout->setContentsMargins(4, 4, 4, 4);
  progress->mBar = new QProgressBar(progress->mWidget.get());
  progress->mBar->setTextVisible(false);
  layout->addWidget(progress->mBar);
  progress->Restart(desc);
  return progress;
}

ProgressWindow::~ProgressWindow() {
  if (mWidget) mWidget->hide();
}

void ProgressWindow::Restart(const ProgressDesc& desc) {
  // Each restart is recorded as a Progress dialog with its caption while a dialog script is
  // active.
  if (DialogScript* script = ActiveDialogScript()) {
    ShownDialog shown;
    shown.kind = DialogKind::Progress;
    shown.caption = desc.caption;
    script->Record(std::move(shown));
  }
  // Cancels an earlier HideLater, so its queued timer cannot hide the new task.
  mHidePending = false;
  Apply(desc);
  if (mWidget->isVisible()) {
    // Not forced, with no bar movement: the caption waits for the throttle, and the bar keeps its
    // old image until the caller moves it.
    Refresh(false, false);
  } else {
    Show();
  }
}

// Only what differs from the task before is handed to the window system; the
// caption of a window already shown goes with its next paint.
void ProgressWindow::Apply(const ProgressDesc& desc) {
  mCaption = desc.caption;
  if (mWidget->isVisible()) {
    mRecaptioned = true;
  } else {
    mWidget->setWindowTitle(QString::fromStdWString(mCaption));
    mRecaptioned = false;
  }
  // Sizes are at least 1.
  const int width = std::max(1, desc.width), height = std::max(1, desc.height);
  if (!mPlaced || desc.x != mX || desc.y != mY) mWidget->move(desc.x, desc.y);
  if (!mPlaced || width != mWidth || height != mHeight) mWidget->resize(width, height);
  mPlaced = true;
  mX = desc.x;
  mY = desc.y;
  mWidth = width;
  mHeight = height;
  mMinimum = desc.minimum;
  // Maximum is kept at or above minimum; for example, min 10 and max 5 give the range 10..10.
  mMaximum = std::max(desc.minimum, desc.maximum);
  // The position restarts at 0 clamped into the range: 10..50 gives 10, and -5..5 gives 0.
  mPosition = std::clamp(0, mMinimum, mMaximum);
  mStep = desc.step;
  if (mBar->minimum() != mMinimum || mBar->maximum() != mMaximum) {
    mBar->setRange(mMinimum, mMaximum);
    // mRestyled makes the next PaintBar repaint the bar for its new range.
    mRestyled = true;
  }
  if (desc.barColour != mBarColour) ApplyBarColour(desc.barColour);
}

void ProgressWindow::Show() {
  // The value is set before showing, so the first frame shows the start position.
  mBar->setValue(mPosition);
  mRestyled = false;
  mWidget->show();
  // Let the window system map it, so that repaints reach the screen.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  // Both throttles start at the moment of showing.
  mLastCaption = mLastBar = NowMs();
}

void ProgressWindow::Hide() {
  mHidePending = false;
  mWidget->hide();
}

void ProgressWindow::HideLater() {
  mHidePending = true;
  // Repeated calls before the timer fires share one timer. It hides only if no Restart or Hide has
  // cleared the pending flag.
  if (mHideQueued) return;
  mHideQueued = true;
  // With the widget as context, the timer is dropped if the widget is destroyed first.
  QTimer::singleShot(0, mWidget.get(), [this] {
    mHideQueued = false;
    if (mHidePending) Hide();
  });
}

int ProgressWindow::SetRange(int minimum, int maximum) {
  const int previous = mPosition;
  mMinimum = minimum;
  mMaximum = std::max(minimum, maximum);
  // Clamps the stored position into the new range and forces a refresh. Returns the position
  // before.
  mPosition = std::clamp(mPosition, mMinimum, mMaximum);
  mBar->setRange(mMinimum, mMaximum);
  mRestyled = true;
  Refresh(true, true);
  return previous;
}

int ProgressWindow::SetPos(int position) {
  const int previous = mPosition;
  mPosition = std::clamp(position, mMinimum, mMaximum);
  // No refresh when clamping leaves the position unchanged.
  if (mPosition != previous) Refresh(false, true);
  return previous;
}

int ProgressWindow::StepIt() {
  const int previous = mPosition;
  const long long next = static_cast<long long>(mPosition) + mStep;
  // Overshooting the maximum wraps past the minimum: range 0..100 at 95 with step 10 gives next
  // 105, so the position becomes 0 + 5 = 5.
  mPosition = next > mMaximum ? mMinimum + static_cast<int>(next - mMaximum) : static_cast<int>(next);
  mPosition = std::clamp(mPosition, mMinimum, mMaximum);
  Refresh(false, true);
  return previous;
}

void ProgressWindow::SetStep(int step) { mStep = step; }

void ProgressWindow::SetBarColour(std::uint32_t colour) {
  ApplyBarColour(colour);
  Refresh(true, true);
}

void ProgressWindow::ApplyBarColour(std::optional<std::uint32_t> colour) {
  mBarColour = colour;
  mRestyled = true;
  if (!colour) {
    mBar->setPalette(QPalette());
    return;
  }
  QPalette palette = mBar->palette();
  // The low byte is red, the next is green and the third is blue; for example, 0x0000FF is pure
  // red.
  palette.setColor(QPalette::Highlight, QColor(static_cast<int>(*colour & 0xFF), static_cast<int>((*colour >> 8) & 0xFF),
                                               static_cast<int>((*colour >> 16) & 0xFF)));
  mBar->setPalette(palette);
}

std::wstring ProgressWindow::Caption() const { return mCaption; }

std::wstring ProgressWindow::DisplayedCaption() const { return mWidget->windowTitle().toStdWString(); }

int ProgressWindow::DisplayedPos() const { return mBar->value(); }

QWidget* ProgressWindow::Widget() const { return mWidget.get(); }

// The caption and the bar each go to the screen at most every RefreshIntervalMs,
// the bar only when the caller moves it: the start of a task shows its caption
// over the bar before, until the bar moves. What is left over is shown when the
// caller next lets events run.
void ProgressWindow::Refresh(bool force, bool barMoved) {
  const std::int64_t now = NowMs();
  // The caption goes when forced or when 30 ms have passed since it last went.
  if (mRecaptioned && (force || now - mLastCaption >= RefreshIntervalMs)) {
    mLastCaption = now;
    ShowCaption();
  }
  // The bar goes only when the caller moved it, it differs from what is shown, and it is forced or
  // 30 ms have passed.
  if (barMoved && BarChanged() && (force || now - mLastBar >= RefreshIntervalMs)) {
    mLastBar = now;
    PaintBar();
    const QWindow* handle = mWidget->windowHandle();
    // An unexposed window gets events run so that the paint can reach the screen.
    if (handle && !handle->isExposed()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  // Whatever is still unshown is queued once, for when the caller next lets events run.
  if ((mRecaptioned || BarChanged()) && !mRefreshQueued) {
    mRefreshQueued = true;
    QTimer::singleShot(0, mWidget.get(), [this] {
      mRefreshQueued = false;
      if (mRecaptioned) ShowCaption();
      if (BarChanged()) PaintBar();
    });
  }
}

// The bar needs painting after a range or colour change, or when its value differs from the stored
// position.
bool ProgressWindow::BarChanged() const { return mRestyled || mBar->value() != mPosition; }

void ProgressWindow::ShowCaption() {
  mRecaptioned = false;
  mWidget->setWindowTitle(QString::fromStdWString(mCaption));
}

void ProgressWindow::PaintBar() {
  mBar->setValue(mPosition);  // repaints the bar itself when that changes its image
  // exchange clears the flag, and a range or colour change forces an immediate repaint.
  if (std::exchange(mRestyled, false)) mBar->repaint();
}

}  // namespace win
