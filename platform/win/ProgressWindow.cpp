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
  if (DialogScript* script = ActiveDialogScript()) {
    ShownDialog shown;
    shown.kind = DialogKind::Progress;
    shown.caption = desc.caption;
    script->Record(std::move(shown));
  }
  std::unique_ptr<ProgressWindow> progress(new ProgressWindow);
  progress->widget_ = std::make_unique<ProgressPopup>();
  QWidget& widget = *progress->widget_;
  widget.setWindowTitle(QString::fromStdWString(desc.caption));
  auto* layout = new QVBoxLayout(&widget);
  layout->setContentsMargins(4, 4, 4, 4);
  progress->bar_ = new QProgressBar(&widget);
  progress->bar_->setTextVisible(false);
  progress->minimum_ = desc.minimum;
  progress->maximum_ = std::max(desc.minimum, desc.maximum);
  progress->position_ = std::clamp(progress->position_, progress->minimum_, progress->maximum_);
  progress->step_ = desc.step;
  if (desc.barColour) progress->ApplyBarColour(*desc.barColour);
  progress->bar_->setRange(progress->minimum_, progress->maximum_);
  progress->bar_->setValue(progress->position_);
  layout->addWidget(progress->bar_);
  widget.move(desc.x, desc.y);
  widget.resize(std::max(1, desc.width), std::max(1, desc.height));
  widget.show();
  // Let the window system map it, so that repaints reach the screen.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  progress->lastRefresh_ = NowMs();
  return progress;
}

ProgressWindow::~ProgressWindow() {
  if (widget_) widget_->hide();
}

int ProgressWindow::SetRange(int minimum, int maximum) {
  const int previous = position_;
  minimum_ = minimum;
  maximum_ = std::max(minimum, maximum);
  position_ = std::clamp(position_, minimum_, maximum_);
  bar_->setRange(minimum_, maximum_);
  Refresh(true);
  return previous;
}

int ProgressWindow::SetPos(int position) {
  const int previous = position_;
  position_ = std::clamp(position, minimum_, maximum_);
  if (position_ != previous) Refresh(false);
  return previous;
}

int ProgressWindow::StepIt() {
  const int previous = position_;
  const long long next = static_cast<long long>(position_) + step_;
  position_ = next > maximum_ ? minimum_ + static_cast<int>(next - maximum_) : static_cast<int>(next);
  position_ = std::clamp(position_, minimum_, maximum_);
  Refresh(false);
  return previous;
}

void ProgressWindow::SetStep(int step) { step_ = step; }

void ProgressWindow::SetBarColour(std::uint32_t colour) {
  ApplyBarColour(colour);
  Refresh(true);
}

void ProgressWindow::ApplyBarColour(std::uint32_t colour) {
  QPalette palette = bar_->palette();
  palette.setColor(QPalette::Highlight, QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                                               static_cast<int>((colour >> 16) & 0xFF)));
  bar_->setPalette(palette);
}

std::wstring ProgressWindow::Caption() const { return widget_->windowTitle().toStdWString(); }

int ProgressWindow::DisplayedPos() const { return bar_->value(); }

QWidget* ProgressWindow::Widget() const { return widget_.get(); }

void ProgressWindow::Refresh(bool force) {
  if (bar_->value() == position_ && !force) return;
  const std::int64_t now = NowMs();
  if (!force && now - lastRefresh_ < RefreshIntervalMs) {
    // Catch up when the caller returns to the event loop.
    if (!refreshQueued_) {
      refreshQueued_ = true;
      QTimer::singleShot(0, widget_.get(), [this] {
        refreshQueued_ = false;
        bar_->setValue(position_);
      });
    }
    return;
  }
  lastRefresh_ = now;
  bar_->setValue(position_);
  bar_->repaint();
  const QWindow* handle = widget_->windowHandle();
  if (handle && !handle->isExposed()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace win
