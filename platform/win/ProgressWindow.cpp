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

constexpr std::int64_t RefreshIntervalMs = 30;

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The owner decides when the popup goes; the close button does nothing.
class ProgressPopup final : public QWidget {
 public:
  ProgressPopup() : QWidget(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {}

 protected:
  void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

}  // namespace

std::unique_ptr<ProgressWindow> ProgressWindow::Create(const ProgressDesc& desc) {
  if (!UiAvailable()) return nullptr;
  std::unique_ptr<ProgressWindow> progress(new ProgressWindow);
  progress->widget_ = std::make_unique<ProgressPopup>();
  auto* layout = new QVBoxLayout(progress->widget_.get());
  layout->setContentsMargins(4, 4, 4, 4);
  progress->bar_ = new QProgressBar(progress->widget_.get());
  progress->bar_->setTextVisible(false);
  layout->addWidget(progress->bar_);
  progress->Restart(desc);
  return progress;
}

ProgressWindow::~ProgressWindow() {
  if (widget_) widget_->hide();
}

void ProgressWindow::Restart(const ProgressDesc& desc) {
  if (DialogScript* script = ActiveDialogScript()) {
    ShownDialog shown;
    shown.kind = DialogKind::Progress;
    shown.caption = desc.caption;
    script->Record(std::move(shown));
  }
  hidePending_ = false;
  Apply(desc);
  if (widget_->isVisible()) {
    Refresh(false, false);
  } else {
    Show();
  }
}

// Only what differs from the task before is handed to the window system; the
// caption of a window already shown goes with its next paint.
void ProgressWindow::Apply(const ProgressDesc& desc) {
  caption_ = desc.caption;
  if (widget_->isVisible()) {
    recaptioned_ = true;
  } else {
    widget_->setWindowTitle(QString::fromStdWString(caption_));
    recaptioned_ = false;
  }
  const int width = std::max(1, desc.width), height = std::max(1, desc.height);
  if (!placed_ || desc.x != x_ || desc.y != y_) widget_->move(desc.x, desc.y);
  if (!placed_ || width != width_ || height != height_) widget_->resize(width, height);
  placed_ = true;
  x_ = desc.x;
  y_ = desc.y;
  width_ = width;
  height_ = height;
  minimum_ = desc.minimum;
  maximum_ = std::max(desc.minimum, desc.maximum);
  position_ = std::clamp(0, minimum_, maximum_);
  step_ = desc.step;
  if (bar_->minimum() != minimum_ || bar_->maximum() != maximum_) {
    bar_->setRange(minimum_, maximum_);
    restyled_ = true;
  }
  if (desc.barColour != barColour_) ApplyBarColour(desc.barColour);
}

void ProgressWindow::Show() {
  bar_->setValue(position_);
  restyled_ = false;
  widget_->show();
  // Let the window system map it, so that repaints reach the screen.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  lastCaption_ = lastBar_ = NowMs();
}

void ProgressWindow::Hide() {
  hidePending_ = false;
  widget_->hide();
}

void ProgressWindow::HideLater() {
  hidePending_ = true;
  if (hideQueued_) return;
  hideQueued_ = true;
  QTimer::singleShot(0, widget_.get(), [this] {
    hideQueued_ = false;
    if (hidePending_) Hide();
  });
}

int ProgressWindow::SetRange(int minimum, int maximum) {
  const int previous = position_;
  minimum_ = minimum;
  maximum_ = std::max(minimum, maximum);
  position_ = std::clamp(position_, minimum_, maximum_);
  bar_->setRange(minimum_, maximum_);
  restyled_ = true;
  Refresh(true, true);
  return previous;
}

int ProgressWindow::SetPos(int position) {
  const int previous = position_;
  position_ = std::clamp(position, minimum_, maximum_);
  if (position_ != previous) Refresh(false, true);
  return previous;
}

int ProgressWindow::StepIt() {
  const int previous = position_;
  const long long next = static_cast<long long>(position_) + step_;
  position_ = next > maximum_ ? minimum_ + static_cast<int>(next - maximum_) : static_cast<int>(next);
  position_ = std::clamp(position_, minimum_, maximum_);
  Refresh(false, true);
  return previous;
}

void ProgressWindow::SetStep(int step) { step_ = step; }

void ProgressWindow::SetBarColour(std::uint32_t colour) {
  ApplyBarColour(colour);
  Refresh(true, true);
}

void ProgressWindow::ApplyBarColour(std::optional<std::uint32_t> colour) {
  barColour_ = colour;
  restyled_ = true;
  if (!colour) {
    bar_->setPalette(QPalette());
    return;
  }
  QPalette palette = bar_->palette();
  palette.setColor(QPalette::Highlight, QColor(static_cast<int>(*colour & 0xFF), static_cast<int>((*colour >> 8) & 0xFF),
                                               static_cast<int>((*colour >> 16) & 0xFF)));
  bar_->setPalette(palette);
}

std::wstring ProgressWindow::Caption() const { return caption_; }

std::wstring ProgressWindow::DisplayedCaption() const { return widget_->windowTitle().toStdWString(); }

int ProgressWindow::DisplayedPos() const { return bar_->value(); }

QWidget* ProgressWindow::Widget() const { return widget_.get(); }

// The caption and the bar each go to the screen at most every RefreshIntervalMs,
// the bar only when the caller moves it: the start of a task shows its caption
// over the bar before, until the bar moves. What is left over is shown when the
// caller next lets events run.
void ProgressWindow::Refresh(bool force, bool barMoved) {
  const std::int64_t now = NowMs();
  if (recaptioned_ && (force || now - lastCaption_ >= RefreshIntervalMs)) {
    lastCaption_ = now;
    ShowCaption();
  }
  if (barMoved && BarChanged() && (force || now - lastBar_ >= RefreshIntervalMs)) {
    lastBar_ = now;
    PaintBar();
    const QWindow* handle = widget_->windowHandle();
    if (handle && !handle->isExposed()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  if ((recaptioned_ || BarChanged()) && !refreshQueued_) {
    refreshQueued_ = true;
    QTimer::singleShot(0, widget_.get(), [this] {
      refreshQueued_ = false;
      if (recaptioned_) ShowCaption();
      if (BarChanged()) PaintBar();
    });
  }
}

bool ProgressWindow::BarChanged() const { return restyled_ || bar_->value() != position_; }

void ProgressWindow::ShowCaption() {
  recaptioned_ = false;
  widget_->setWindowTitle(QString::fromStdWString(caption_));
}

void ProgressWindow::PaintBar() {
  bar_->setValue(position_);  // repaints the bar itself when that changes its image
  if (std::exchange(restyled_, false)) bar_->repaint();
}

}  // namespace win
