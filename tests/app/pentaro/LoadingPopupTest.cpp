// The loading popup of every record as the real popup window shows it while a
// project is read: looked at each time the reader opens a record's popup and
// moves its bar, through a view that passes every call on to the program's own.
#include <QApplication>
#include <QPalette>
#include <QProgressBar>
#include <QPoint>
#include <QSize>
#include <QWidget>
#include <string>
#include <vector>

#include "PentaroFixture.h"
#include "legacy/MainWindowView.h"
#include "legacy/MenuTexts.h"
#include "legacy/Program.h"
#include "legacy/ProjectReader.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/ProgressWindow.h"
#include "platform/win/Window.h"

namespace pentaro::testing {
namespace {

using win::DialogAnswer;
using win::DialogKind;

// What the popup window showed at one moment.
struct Look {
  std::wstring caption;
  int minimum = -1, maximum = -1;  // the model's and the bar widget's, when they agree
  int position = -1;
  QPoint place;  // outer top-left
  QSize size;
  bool visible = false;
  const QWidget* window = nullptr;
  int progressWindows = 0;  // visible top-level windows holding a progress bar
};

struct RecordLooks {
  Look opened;
  std::vector<Look> moves;
  std::vector<int> positions;
};

Look LookAt(const MainWindowView& view) {
  Look look;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->isVisible() && top->findChild<QProgressBar*>()) ++look.progressWindows;
  }
  const win::ProgressWindow* popup = view.ProgressPopupWindow();
  if (!popup) return look;
  const QWidget* window = popup->Widget();
  const QProgressBar* bar = window->findChild<QProgressBar*>();
  look.caption = popup->Caption();
  if (bar && bar->minimum() == popup->Minimum()) look.minimum = popup->Minimum();
  if (bar && bar->maximum() == popup->Maximum()) look.maximum = popup->Maximum();
  look.position = popup->Pos();
  look.place = window->frameGeometry().topLeft();
  look.size = window->size();
  look.visible = window->isVisible();
  look.window = window;
  return look;
}

class WatchedView final : public ViewerWindow {
 public:
  explicit WatchedView(MainWindowView& view) : mView(view) {}

  WindowRect ClientRect() const override { return mView.ClientRect(); }
  WindowRect OuterRect() const override { return mView.OuterRect(); }
  std::optional<std::wstring> ShowOpenFileDialog(const OpenFileRequest& request) override {
    return mView.ShowOpenFileDialog(request);
  }
  void AppendMenuItem(ObjectPopup popup, std::uint32_t command, const std::wstring& caption, bool checked) override {
    mView.AppendMenuItem(popup, command, caption, checked);
  }
  void RemoveMenuItem(std::uint32_t command) override { mView.RemoveMenuItem(command); }
  std::unique_ptr<ProgressPopup> CreateProgressPopup(const ProgressPopupDesc& desc) override {
    std::unique_ptr<ProgressPopup> popup = mView.CreateProgressPopup(desc);
    records.push_back({LookAt(mView), {}, {}});
    if (!popup) return nullptr;
    return std::make_unique<Watched>(*this, std::move(popup));
  }
  void ProgressPopupsDone() override {
    mView.ProgressPopupsDone();
    afterRecords = LookAt(mView);
    ++done;
  }

  std::vector<RecordLooks> records;
  Look afterRecords;
  int done = 0;

 private:
  class Watched final : public ProgressPopup {
   public:
    Watched(WatchedView& owner, std::unique_ptr<ProgressPopup> popup) : mOwner(owner), mPopup(std::move(popup)) {}
    void SetPosition(int position) override {
      mPopup->SetPosition(position);
      mOwner.records.back().positions.push_back(position);
      mOwner.records.back().moves.push_back(LookAt(mOwner.mView));
    }

   private:
    WatchedView& mOwner;
    std::unique_ptr<ProgressPopup> mPopup;
  };

  MainWindowView& mView;
};

// A T3 of two triangles, a PTS of three points, a LIN of none, a block (always
// named "Bloques") and a PTS named as the one before.
std::string FiveRecordsFile() {
  return Lines({"\"Torvek\",\"T3\",2,4,2,12", "0,0,0", "\"two tris\"", "0,0,0,1,0,0,0,1,0,0,255,\"D1\"",
                "0,0,1,1,0,1,0,1,1,0,255,\"D1\""}) +
         Lines({"\"Torvek\",\"PTS\",3,4,3,3", "65280,", "\"pts\",0", "#", "1,2,3", "4,5,6", "7,8,9"}) +
         Lines({"\"Torvek\",\"LIN\",3,4,0,6", "255,", "\"none\",0", "#"}) +
         Lines({"\"Torvek\",\"BLKKVX\",3,4,1,4", "1,1,1,", "\"b\"", "s", "0,0,0,65280,"}) +
         Lines({"\"Torvek\",\"PTS\",3,4,1,3", "65280,", "\"pts\",0", "#", "2,2,2"});
}

struct Expected {
  std::wstring caption;
  std::vector<int> positions;
};

const std::vector<Expected> FiveRecords = {{L"\"two tris\"", {50, 100}},
                                           {L"\"pts\"", {33, 66, 100}},
                                           {L"\"none\"", {}},
                                           {L"Bloques", {100}},
                                           {L"\"pts\"", {100}}};

class LoadingPopupTest : public PentaroTest {
 protected:
  // The entry's steps, with the first open through the watched view.
  void StartWatched(const std::string& fileText) {
    WriteConfig(2);
    State().commandLine = WriteFile("scene.kvx", fileText).wstring();
    ASSERT_EQ(InitWindow(*program), 0);
    program->window->SetMenu(std::move(program->menuBar));
    win::ProcessPendingEvents();
    watched = std::make_unique<WatchedView>(*program->view);
    State().windowHandle = watched.get();
    ASSERT_EQ(InitDeviceAndEffect(*program), 0);
  }

  // Each record's popup: one window for all of them, shown with the record's
  // caption, range and place, its bar moved to each position in turn.
  void ExpectRecords(std::size_t from, const std::vector<Expected>& expected, const QWidget* window) {
    ASSERT_EQ(watched->records.size(), from + expected.size());
    const int x = (static_cast<int>(State().windowWidth) - 350) / 2;
    const int y = (static_cast<int>(State().windowHeight) - 50) / 2;
    for (std::size_t k = 0; k < expected.size(); ++k) {
      const RecordLooks& record = watched->records[from + k];
      SCOPED_TRACE(::testing::Message() << "record " << from + k);
      EXPECT_EQ(record.positions, expected[k].positions);
      const auto expectShown = [&](const Look& look, int position) {
        EXPECT_EQ(look.window, window);
        EXPECT_TRUE(look.visible);
        EXPECT_EQ(look.progressWindows, 1);
        EXPECT_EQ(look.caption, expected[k].caption);
        EXPECT_EQ(look.minimum, 0);
        EXPECT_EQ(look.maximum, 100);
        EXPECT_EQ(look.place, QPoint(x, y));
        EXPECT_EQ(look.size, QSize(350, 50));
        EXPECT_EQ(look.position, position);
      };
      expectShown(record.opened, 0);
      for (std::size_t i = 0; i < record.moves.size() && i < expected[k].positions.size(); ++i) {
        expectShown(record.moves[i], expected[k].positions[i]);
      }
    }
  }

  std::unique_ptr<WatchedView> watched;
};

TEST_F(LoadingPopupTest, EveryRecordShowsItsCaptionRangeAndPositionsInOneWindowThatGoesAfterTheLastRecord) {
  StartWatched(FiveRecordsFile());
  const QWidget* window = program->view->ProgressPopupWindow()->Widget();
  ExpectRecords(0, FiveRecords, window);
  EXPECT_EQ(watched->done, 1);
  EXPECT_FALSE(watched->afterRecords.visible);  // gone before the scene is drawn
  EXPECT_EQ(watched->afterRecords.progressWindows, 0);
  EXPECT_EQ(window->findChild<QProgressBar*>()->palette().color(QPalette::Highlight), QColor(0, 255, 0));

  // Open (Add) of the same file shows the same window again for each record.
  script->ClearShown();
  script->Push(DialogAnswer::Path((folder / "scene.kvx").string()));
  EXPECT_EQ(Command(cmd::Open), 0);
  ExpectRecords(FiveRecords.size(), FiveRecords, window);
  EXPECT_EQ(watched->done, 2);
  EXPECT_FALSE(window->isVisible());
  std::vector<std::wstring> captions;
  for (const win::ShownDialog& shown : script->Shown()) {
    if (shown.kind == DialogKind::Progress) captions.push_back(shown.caption.value_or(L"?"));
  }
  std::vector<std::wstring> expectedCaptions;
  for (const Expected& record : FiveRecords) expectedCaptions.push_back(record.caption);
  EXPECT_EQ(captions, expectedCaptions);  // the scripted dialogs of the second open, one per record

  State().windowHandle = program->view.get();
  win::ProcessPendingEvents();
  EXPECT_FALSE(window->isVisible());
}

// A popup that the reader closes between two records stays up for the next one,
// and goes when the program next runs its events without a record after it.
TEST_F(LoadingPopupTest, APopupClosedWithoutARecordAfterItGoesWhenEventsRun) {
  Start(RedTriangleFile());
  CreateLoadProgressBar(State(), L"\"first\"");
  const QWidget* window = program->view->ProgressPopupWindow()->Widget();
  State().progressBar->SetPosition(100);
  State().progressBar.reset();
  EXPECT_TRUE(window->isVisible());
  CreateLoadProgressBar(State(), L"\"second\"");
  EXPECT_EQ(program->view->ProgressPopupWindow()->Widget(), window);
  EXPECT_EQ(program->view->ProgressPopupWindow()->Pos(), 0);
  win::ProcessPendingEvents();
  EXPECT_TRUE(window->isVisible());  // still in use
  EXPECT_EQ(program->view->ProgressPopupWindow()->Caption(), L"\"second\"");
  EXPECT_EQ(window->windowTitle(), QStringLiteral("\"second\""));  // shown once events ran
  State().progressBar.reset();
  win::ProcessPendingEvents();
  EXPECT_FALSE(window->isVisible());
}

}  // namespace
}  // namespace pentaro::testing
