#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QProgressBar>
#include <QSize>
#include <QWidget>

#include "UiTestEnvironment.h"
#include "platform/win/DialogScript.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/ProgressWindow.h"

namespace {

using namespace win;

std::unique_ptr<ProgressWindow> MakeBar() {
  ProgressDesc desc;
  desc.caption = L"Loading model... Please wait.";
  desc.x = 100;
  desc.y = 120;
  return ProgressWindow::Create(desc);
}

TEST(ProgressWindow, ShowsTheCaptionAtItsPlaceAndSize) {
  DialogScript script;
  const auto progress = MakeBar();
  ASSERT_TRUE(progress);
  EXPECT_EQ(progress->Caption(), L"Loading model... Please wait.");
  EXPECT_TRUE(progress->Widget()->isVisible());
  EXPECT_EQ(progress->Widget()->size(), QSize(350, 50));
  ASSERT_EQ(script.Shown().size(), 1u);
  EXPECT_EQ(script.Shown()[0].kind, DialogKind::Progress);
  EXPECT_EQ(script.Shown()[0].caption, std::optional<std::wstring>(L"Loading model... Please wait."));
}

TEST(ProgressWindow, KeepsItsPositionWithinTheRangeThroughManyCheapMoves) {
  const auto progress = MakeBar();
  progress->SetRange(0, 10000);
  for (int i = 0; i <= 1000000; ++i) progress->SetPos(i / 100);
  EXPECT_EQ(progress->Pos(), 10000);
  EXPECT_EQ(progress->SetPos(20000), 10000);  // returns the previous position
  EXPECT_EQ(progress->Pos(), 10000);          // kept within the range
  progress->SetPos(-5);
  EXPECT_EQ(progress->Pos(), 0);
  progress->SetPos(4321);
  ProcessPendingEvents();
  EXPECT_EQ(progress->DisplayedPos(), 4321);  // the bar catches up
}

TEST(ProgressWindow, StepsAndStartsAgainPastTheMaximum) {
  const auto progress = MakeBar();
  progress->SetRange(0, 100);
  progress->SetStep(1);
  for (int i = 0; i < 100; ++i) progress->StepIt();
  EXPECT_EQ(progress->Pos(), 100);
  progress->StepIt();
  EXPECT_EQ(progress->Pos(), 1);
  progress->SetRange(0, 0);
  EXPECT_EQ(progress->Pos(), 0);
}

TEST(ProgressWindow, PaintsTheBarInItsColour) {
  const auto progress = MakeBar();
  progress->SetBarColour(0x0000FF00);
  const auto* bar = progress->Widget()->findChild<QProgressBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->palette().color(QPalette::Highlight), QColor(0, 255, 0));
}

// Range, step and colour given at creation are those of the first paint.
TEST(ProgressWindow, StartsWithTheRangeStepAndColourOfItsDescription) {
  ProgressDesc desc;
  desc.caption = L"t7";
  desc.minimum = 0;
  desc.maximum = 40;
  desc.step = 4;
  desc.barColour = 0x0000FF00;
  const auto progress = ProgressWindow::Create(desc);
  ASSERT_TRUE(progress);
  const auto* bar = progress->Widget()->findChild<QProgressBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(progress->Maximum(), 40);
  EXPECT_EQ(bar->maximum(), 40);
  EXPECT_EQ(bar->palette().color(QPalette::Highlight), QColor(0, 255, 0));
  progress->SetPos(40);
  EXPECT_EQ(progress->StepIt(), 40);
  EXPECT_EQ(progress->Pos(), 4);  // past the maximum by the step of the description
  progress->SetPos(40);
  ProcessPendingEvents();
  const QImage shown = progress->Widget()->grab().toImage();
  const QColor middle = shown.pixelColor(shown.width() / 2, shown.height() / 2);
  EXPECT_GT(middle.green(), 200);
  EXPECT_LT(middle.red(), 60);
  EXPECT_LT(middle.blue(), 60);
}

// One window for task after task: each restart re-captions, places and
// re-ranges it, starts the bar again and shows it again if it was hidden.
TEST(ProgressWindow, RestartedTakesTheNextTaskInTheSameWindow) {
  DialogScript script;
  ProgressDesc first;
  first.caption = L"first";
  first.barColour = 0x000000FF;
  const auto progress = ProgressWindow::Create(first);
  ASSERT_TRUE(progress);
  QWidget* const widget = progress->Widget();
  const auto* bar = widget->findChild<QProgressBar*>();
  ASSERT_NE(bar, nullptr);
  progress->SetPos(100);

  ProgressDesc second;
  second.caption = L"second";
  second.x = 30;
  second.y = 40;
  second.width = 200;
  second.height = 60;
  second.maximum = 10;
  second.step = 5;
  progress->Restart(second);
  EXPECT_EQ(progress->Widget(), widget);
  EXPECT_TRUE(widget->isVisible());
  EXPECT_EQ(progress->Caption(), L"second");
  EXPECT_EQ(widget->frameGeometry().topLeft(), QPoint(30, 40));
  EXPECT_EQ(widget->size(), QSize(200, 60));
  EXPECT_EQ(progress->Pos(), 0);
  EXPECT_EQ(progress->Maximum(), 10);
  EXPECT_EQ(bar->maximum(), 10);
  EXPECT_NE(bar->palette().color(QPalette::Highlight), QColor(255, 0, 0));  // no colour given: the style's
  progress->StepIt();
  progress->StepIt();
  EXPECT_EQ(progress->Pos(), 10);
  ProcessPendingEvents();
  EXPECT_EQ(progress->DisplayedCaption(), L"second");
  EXPECT_EQ(progress->DisplayedPos(), 10);

  progress->Hide();
  EXPECT_FALSE(widget->isVisible());
  second.caption = L"third";
  progress->Restart(second);
  EXPECT_TRUE(widget->isVisible());
  EXPECT_EQ(progress->DisplayedCaption(), L"third");  // a window shown again shows its caption at once
  EXPECT_EQ(progress->Pos(), 0);
  ProcessPendingEvents();
  EXPECT_EQ(progress->DisplayedPos(), 0);

  ASSERT_EQ(script.Shown().size(), 3u);  // one progress dialog for each task
  EXPECT_EQ(script.Shown()[1].caption, std::optional<std::wstring>(L"second"));
  EXPECT_EQ(script.Shown()[2].caption, std::optional<std::wstring>(L"third"));
}

// A hide asked for later waits for the event loop and spares a task started before it.
TEST(ProgressWindow, HiddenLaterWhenEventsRunUnlessRestartedBefore) {
  const auto progress = MakeBar();
  QWidget* widget = progress->Widget();
  progress->HideLater();
  EXPECT_TRUE(widget->isVisible());
  ProgressDesc next;
  next.caption = L"next";
  progress->Restart(next);
  ProcessPendingEvents();
  EXPECT_TRUE(widget->isVisible());
  progress->HideLater();
  progress->HideLater();
  ProcessPendingEvents();
  EXPECT_FALSE(widget->isVisible());
}

// Past the refresh interval, a restart shows its caption at once over the bar
// as it was, and the bar shows the next move at once.
TEST(ProgressWindow, ARestartShowsItsCaptionOverTheOldBarUntilTheBarMoves) {
  const auto progress = MakeBar();
  progress->SetPos(100);
  ProcessPendingEvents();
  ASSERT_EQ(progress->DisplayedPos(), 100);
  std::this_thread::sleep_for(std::chrono::milliseconds(40));  // longer than the interval
  ProgressDesc next;
  next.caption = L"next";
  progress->Restart(next);
  EXPECT_EQ(progress->DisplayedCaption(), L"next");
  EXPECT_EQ(progress->Pos(), 0);
  EXPECT_EQ(progress->DisplayedPos(), 100);
  progress->SetPos(60);
  EXPECT_EQ(progress->DisplayedPos(), 60);
}

TEST(ProgressWindow, GoesAwayWithItsOwner) {
  auto progress = MakeBar();
  QPointer<QWidget> widget = progress->Widget();
  progress.reset();
  EXPECT_TRUE(widget.isNull());
}

}  // namespace
