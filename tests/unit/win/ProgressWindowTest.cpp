#include <gtest/gtest.h>

#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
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

TEST(ProgressWindow, GoesAwayWithItsOwner) {
  auto progress = MakeBar();
  QPointer<QWidget> widget = progress->Widget();
  progress.reset();
  EXPECT_TRUE(widget.isNull());
}

}  // namespace
