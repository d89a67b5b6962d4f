// Test mode of the real programs: answers read from a file, and the layout of
// what can be clicked.
#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "UiTestEnvironment.h"
#include "platform/win/Dialogs.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/UiProbe.h"
#include "tests/support/files/FileBytes.h"

namespace {

using namespace win;
using Kind = DialogAnswer::Kind;

TEST(UiProbe, ReadsAnswerLines) {
  struct Case {
    const char* line;
    bool valid;
    Kind kind;
    std::string path;
    std::uint32_t colour;
  };
  // Decimal and 0x-prefixed hex are both accepted, and "colour 0x1605020" must yield 0x605020, so
  // only the low 24 bits are kept. Trailing non-digits ("12abc"), a keyword with no argument, and
  // an unknown word all give no answer.
  const Case cases[] = {
      {"ok", true, Kind::Ok, "", 0},
      {"cancel", true, Kind::Cancel, "", 0},
      {"path /tmp/Año pozo/Muestra ñ.KVX", true, Kind::Path, "/tmp/Año pozo/Muestra ñ.KVX", 0},
      {"colour 0x605020", true, Kind::Colour, "", 0x605020},
      {"colour 255", true, Kind::Colour, "", 255},
      {"colour 0x1605020", true, Kind::Colour, "", 0x605020},  // only 0x00BBGGRR
      {"colour 12abc", false, Kind::Ok, "", 0},
      {"colour", false, Kind::Ok, "", 0},
      {"path", false, Kind::Ok, "", 0},
      {"yes", false, Kind::Ok, "", 0},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE adds the input line to every failure reported in this iteration, so the failing
    // case can be identified.
    SCOPED_TRACE(c.line);
    const std::optional<DialogAnswer> answer = ParseDialogAnswer(c.line);
    // ASSERT_EQ returns from the whole test, so a wrong validity stops the remaining cases;
    // invalid lines carry no fields to compare, hence the continue.
    ASSERT_EQ(answer.has_value(), c.valid);
    if (!c.valid) continue;
    EXPECT_EQ(answer->kind, c.kind);
    EXPECT_EQ(answer->path, c.path);
    EXPECT_EQ(answer->colour, c.colour);
  }
}

// Points WIN_DIALOG_ANSWERS at a per-process temporary file, so dialog calls in these tests take
// their answers from it; TearDown unsets the variable and deletes the file.
class UiProbeAnswersFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes running at the same time from sharing one
    // answers file.
    mPath = std::filesystem::temp_directory_path() / ("ui_probe_answers_" + std::to_string(::getpid()));
    setenv("WIN_DIALOG_ANSWERS", mPath.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("WIN_DIALOG_ANSWERS");
    std::filesystem::remove(mPath);
  }
  // std::ofstream truncates by default, so Write replaces the whole file.
  void Write(const std::string& text) { std::ofstream(mPath) << text; }
  // Left is what the file still holds after answers have been taken from it.
  std::string Left() const { return FileBytes(mPath); }
  std::filesystem::path mPath;
};

TEST_F(UiProbeAnswersFile, TakesTheFirstLineOnlyWhenItFits) {
  Write("path /a b/c.KVX\ncancel\n");
  // Only the first line is considered: "path" is not among the accepted kinds, so nothing is
  // taken, even though the second line, "cancel", would fit.
  EXPECT_FALSE(TakeAnswerFromFile({Kind::Colour, Kind::Cancel}));
  EXPECT_EQ(Left(), "path /a b/c.KVX\ncancel\n");
  const std::optional<DialogAnswer> first = TakeAnswerFromFile({Kind::Path, Kind::Cancel});
  ASSERT_TRUE(first);
  EXPECT_EQ(first->path, "/a b/c.KVX");
  EXPECT_EQ(Left(), "cancel\n");
  // "cancel" fits and is the last line, which leaves the file empty; taking from an empty file
  // then gives no answer.
  ASSERT_TRUE(TakeAnswerFromFile({Kind::Ok, Kind::Cancel}));
  EXPECT_EQ(Left(), "");
  EXPECT_FALSE(TakeAnswerFromFile({Kind::Ok, Kind::Cancel}));
}

TEST_F(UiProbeAnswersFile, AnswersTheDialogsOfTheRealPrograms) {
  // Without a DialogScript these would be shown; the file answers them in order.
  Write("ok\ncancel\npath /tmp/Año pozo/Muestra ñ.KVX\ncancel\ncolour 0x605020\ncancel\nok\n");
  // Each dialog takes the next line: "ok" gives IDOK, "cancel" gives IDCANCEL, GetSaveFileName
  // reports ok false, and ChooseColor returns nullopt.
  EXPECT_EQ(MessageBox(nullptr, L"Sure?", std::wstring(L"Warning"), MessageBoxButtons::OkCancel), IDOK);
  EXPECT_EQ(MessageBox(nullptr, L"Sure?", std::wstring(L"Warning"), MessageBoxButtons::OkCancel), IDCANCEL);
  const FileDialogResult opened = GetOpenFileName({});
  EXPECT_TRUE(opened.ok);
  EXPECT_EQ(opened.path, "/tmp/Año pozo/Muestra ñ.KVX");
  EXPECT_FALSE(GetSaveFileName({}).ok);
  CustomColours custom{};
  EXPECT_EQ(ChooseColor(nullptr, 0, custom), std::optional<std::uint32_t>(0x605020));
  EXPECT_EQ(ChooseColor(nullptr, 0, custom), std::nullopt);
  EXPECT_EQ(MessageBox(nullptr, L"Done.", std::nullopt), IDOK);
  // All seven lines are consumed by the seven dialog calls.
  EXPECT_EQ(Left(), "");
}

// field <n> of the first layout line that starts with the prefix.
std::string LayoutLine(const std::string& layout, const std::string& prefix) {
  // Returns the whole matching line, or an empty string when no line starts with the prefix.
  std::istringstream lines(layout);
  for (std::string line; std::getline(lines, line);) {
    // rfind with position 0 can only match at the start, so this is a starts-with test.
    if (line.rfind(prefix, 0) == 0) return line;
  }
  return {};
}

TEST(UiProbe, LayoutNamesTheBarTheOpenPopupWithItsChecksAndTheClientArea) {
  test::RecordingWindow w(LoadMenu({
      MenuPopup(L"File", {MenuCommand(L"Open file", 40009), MenuCommand(L"Exit", 40014)}),
      MenuPopup(L"View", {MenuCommand(L"All", 50000, true), MenuCommand(L"None", 50001)}),
  }));
  ASSERT_TRUE(w.window);
  // Disabling command 50001 is what makes "None" appear as gray in the popup layout below.
  w.window->GetMenu()->Enable(50001, false);
  w.window->Show();
  // Lets the show and the menu bar's geometry settle before the layout and action rectangles are
  // read.
  ProcessPendingEvents();
  QMenuBar* bar = w.window->QtMenuBar();
  ASSERT_NE(bar, nullptr);
  std::string layout = CurrentUiLayout();
  EXPECT_NE(LayoutLine(layout, "client area "), "");
  const std::string file = LayoutLine(layout, "bar File ");
  ASSERT_NE(file, "");
  // The expected rectangle is the first bar action mapped to global coordinates, so a bar line
  // reports screen position and size as "x y w h".
  const QRect fileRect(bar->mapToGlobal(bar->actionGeometry(bar->actions()[0]).topLeft()),
                       bar->actionGeometry(bar->actions()[0]).size());
  EXPECT_EQ(file, "bar File " + std::to_string(fileRect.x()) + " " + std::to_string(fileRect.y()) + " " +
                      std::to_string(fileRect.width()) + " " + std::to_string(fileRect.height()));
  EXPECT_EQ(LayoutLine(layout, "item "), "");  // no popup open

  QMenu* view = bar->actions()[1]->menu();
  // Opening the View popup is what brings "item" lines into the layout. "All" was created with its
  // third argument true and must show as checked and enabled; "None" shows as gray and unchecked.
  view->popup(QPoint(10, 10));
  ProcessPendingEvents();
  layout = CurrentUiLayout();
  const std::string all = LayoutLine(layout, "item All ");
  const std::string none = LayoutLine(layout, "item None ");
  EXPECT_NE(all.find(" checked enabled View"), std::string::npos) << all;
  EXPECT_NE(none.find(" gray View"), std::string::npos) << none;
  EXPECT_EQ(none.find(" checked "), std::string::npos) << none;
  EXPECT_EQ(LayoutLine(layout, "item Open_file "), "");  // the File popup is closed
  // Once the popup is hidden, no item lines remain.
  view->hide();
  ProcessPendingEvents();
  EXPECT_EQ(LayoutLine(CurrentUiLayout(), "item "), "");
}

}  // namespace
