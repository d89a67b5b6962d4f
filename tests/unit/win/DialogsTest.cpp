/*
 * Tests the dialog functions in two ways. The ScriptedDialogs tests create a DialogScript: the
 * calls take its pushed answers in order, fall back to Cancel when no answer fits, and record each
 * dialog in Shown() without showing a window. The QtDialogs tests create none, so real Qt dialogs
 * run, and WhenModal works each one from a timer. The last tests check that activation returns to
 * the window that had it when a dialog, or a chain of dialogs, ends.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>

#include "UiTestEnvironment.h"
#include "platform/win/DialogScript.h"
#include "platform/win/Dialogs.h"
#include "platform/win/MessageLoop.h"
#include "tests/support/win/WhenModal.h"

namespace {

using namespace win;

// Each filter pairs a description with a pattern; filterIndex counts from 1, so index 2 picks the
// Torvek entry, as the Qt open test shows.
const std::vector<FileFilter> OpenFilters = {{L"*.*", L"*.*"},
                                             {L"Torvek(*.KVX)", L"*.KVX"},
                                             {L"AutoCad Dxf(*.dxf)", L"*.dxf"},
                                             {L"AutoDesk 3ds(*.3ds)", L"*.3ds"}};

TEST(ScriptedDialogs, MessageBoxesRecordWhatWasShownAndTakeTheirAnswers) {
  DialogScript script;
  // Answers are taken in push order: the first OK/Cancel box takes Cancel.
  script.Push(DialogAnswer::Cancel());
  script.Push(DialogAnswer::Ok());
  EXPECT_EQ(MessageBox(nullptr, L"Are you sure? Previous things will be deleted...", L"Warning",
                       MessageBoxButtons::OkCancel, MessageBoxIcon::Warning),
            IDCANCEL);
  // A box with only OK takes no answer.
  EXPECT_EQ(MessageBox(nullptr, L"Model's archive not found.", std::nullopt), IDOK);
  // The OK-only box left the Ok answer queued for the next box.
  EXPECT_EQ(script.PendingAnswers(), 1u);
  EXPECT_EQ(MessageBox(nullptr, L"again", L"Warning", MessageBoxButtons::OkCancel, MessageBoxIcon::Warning), IDOK);
  // Nothing left: cancelled and marked as unanswered.
  EXPECT_EQ(MessageBox(nullptr, L"once more", L"Warning", MessageBoxButtons::OkCancel), IDCANCEL);

  const auto& shown = script.Shown();
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0].kind, DialogKind::MessageBox);
  EXPECT_EQ(shown[0].text, L"Are you sure? Previous things will be deleted...");
  EXPECT_EQ(shown[0].caption, std::optional<std::wstring>(L"Warning"));
  EXPECT_EQ(shown[0].buttons, MessageBoxButtons::OkCancel);
  EXPECT_EQ(shown[0].icon, MessageBoxIcon::Warning);
  EXPECT_FALSE(shown[1].caption.has_value());
  EXPECT_EQ(shown[1].buttons, MessageBoxButtons::Ok);
  // answered is set only when a queued answer was taken.
  EXPECT_TRUE(shown[2].answered);
  EXPECT_FALSE(shown[3].answered);
}

TEST(ScriptedDialogs, FileDialogsRecordFiltersAndFlagsAndAnswerPathsOrCancel) {
  DialogScript script;
  // The answer carries its own filter index, 2, and the result reports that index, not the
  // request's 1.
  script.Push(DialogAnswer::Path("/data/pit.kvx", 2));
  script.Push(DialogAnswer::Cancel());
  FileDialogRequest open;
  open.filters = OpenFilters;
  open.filterIndex = 1;
  open.flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
  const FileDialogResult chosen = GetOpenFileName(open);
  EXPECT_TRUE(chosen.ok);
  EXPECT_EQ(chosen.path, "/data/pit.kvx");
  EXPECT_EQ(chosen.filterIndex, 2);

  FileDialogRequest save;
  save.filters = {OpenFilters[0], OpenFilters[1]};
  save.filterIndex = 2;
  save.flags = OFN_CREATEPROMPT | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT;
  EXPECT_FALSE(GetSaveFileName(save).ok);

  ASSERT_EQ(script.Shown().size(), 2u);
  const ShownDialog& shownOpen = script.Shown()[0];
  EXPECT_EQ(shownOpen.kind, DialogKind::OpenFile);
  ASSERT_EQ(shownOpen.filters.size(), 4u);
  EXPECT_EQ(shownOpen.filters[1].description, L"Torvek(*.KVX)");
  EXPECT_EQ(shownOpen.filters[3].pattern, L"*.3ds");
  EXPECT_EQ(shownOpen.flags, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);
  EXPECT_EQ(script.Shown()[1].kind, DialogKind::SaveFile);
  EXPECT_EQ(script.Shown()[1].filterIndex, 2);
}

TEST(ScriptedDialogs, AnAnswerOfTheWrongKindStaysForTheDialogItFits) {
  DialogScript script;
  script.Push(DialogAnswer::Colour(0x00336699));
  FileDialogRequest open;
  open.filters = OpenFilters;
  // A colour answer does not fit a file dialog: the dialog cancels unanswered, and the answer
  // stays queued for ChooseColor.
  EXPECT_FALSE(GetOpenFileName(open).ok);
  EXPECT_FALSE(script.Shown()[0].answered);
  CustomColours custom{};
  EXPECT_EQ(ChooseColor(nullptr, 0, custom), std::optional<std::uint32_t>(0x00336699u));
  EXPECT_EQ(script.Shown()[1].kind, DialogKind::Colour);
  EXPECT_TRUE(script.Shown()[1].fullOpen);
  EXPECT_EQ(ChooseColor(nullptr, 0, custom), std::nullopt);  // no answer left: Cancel
}

TEST(ScriptedDialogs, AboutDialogRecordsTitleAndTexts) {
  DialogScript script;
  AboutDialogDesc about;
  about.title = L"About";
  about.widthUnits = 204;
  about.heightUnits = 75;
  about.texts = {L"Pentaro Version 1.0", L"Legacy viewer"};
  // The About dialog takes no answer and returns IDOK; its title is recorded as the caption.
  EXPECT_EQ(ShowAboutDialog(nullptr, about), IDOK);
  ASSERT_EQ(script.Shown().size(), 1u);
  EXPECT_EQ(script.Shown()[0].caption, std::optional<std::wstring>(L"About"));
  EXPECT_EQ(script.Shown()[0].texts, about.texts);
}

// The real dialogs, answered by a timer that works the modal widget.
using test::WhenModal;

TEST(QtDialogs, MessageBoxShowsCaptionTextAndButtons) {
  QString title, text;
  // The handler is set up before the call because MessageBox blocks until its box ends.
  WhenModal<QMessageBox>([&](QMessageBox& box) {
    title = box.windowTitle();
    text = box.text();
    EXPECT_EQ(box.icon(), QMessageBox::Warning);
    box.button(QMessageBox::Cancel)->click();
  });
  EXPECT_EQ(MessageBox(nullptr, L"Sure?", L"Warning", MessageBoxButtons::OkCancel, MessageBoxIcon::Warning), IDCANCEL);
  EXPECT_EQ(title, "Warning");
  EXPECT_EQ(text, "Sure?");
  WhenModal<QMessageBox>([&](QMessageBox& box) {
    title = box.windowTitle();
    box.button(QMessageBox::Ok)->click();
  });
  EXPECT_EQ(MessageBox(nullptr, L"Failed.", std::nullopt), IDOK);
  // A box given no caption shows the title "Error".
  EXPECT_EQ(title, "Error");
}

TEST(QtDialogs, OpenDialogMatchesEitherLetterCaseAndLeavesTheCurrentDirectory) {
  // A real file is needed because OFN_FILEMUSTEXIST makes the dialog accept only a file that
  // exists.
  const auto folder = std::filesystem::temp_directory_path() / "win_open_dialog_test";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "pit.kvx") << "x";
  const auto before = std::filesystem::current_path();
  QStringList filters;
  QString chosenFilter;
  WhenModal<QFileDialog>([&](QFileDialog& dialog) {
    filters = dialog.nameFilters();
    chosenFilter = dialog.selectedNameFilter();
    dialog.setDirectory(QString::fromStdString(folder.string()));
    dialog.selectFile(QString::fromStdString((folder / "pit.kvx").string()));
    static_cast<QDialog&>(dialog).accept();
  });
  FileDialogRequest open;
  open.filters = OpenFilters;
  open.filterIndex = 2;
  open.flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
  const FileDialogResult result = GetOpenFileName(open);
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(std::filesystem::path(result.path), folder / "pit.kvx");
  EXPECT_EQ(result.filterIndex, 2);
  ASSERT_EQ(filters.size(), 4);
  EXPECT_EQ(filters[0], "*.* (*)");
  // Each letter of the pattern becomes a class of both cases, so *.KVX also matches pit.kvx; "*.*"
  // becomes "*".
  EXPECT_EQ(filters[1], "Torvek(*.KVX) (*.[kK][vV][xX])");
  EXPECT_EQ(chosenFilter, "Torvek(*.KVX)");  // the patterns themselves are not shown
  // Browsing in the dialog must leave the process's current directory as it was.
  EXPECT_EQ(std::filesystem::current_path(), before);
  std::filesystem::remove_all(folder);
}

TEST(QtDialogs, ColourDialogStartsFromTheInitialColourAndKeepsCustomColours) {
  CustomColours custom{};
  // Colours are 0x00BBGGRR, so 0x00010203 shows as QColor(3, 2, 1).
  custom[3] = 0x00010203;
  QColor initial;
  QColor customShown;
  WhenModal<QColorDialog>([&](QColorDialog& dialog) {
    initial = dialog.currentColor();
    customShown = QColorDialog::customColor(3);
    QColorDialog::setCustomColor(5, QColor(10, 20, 30));
    dialog.setCurrentColor(QColor(0x11, 0x22, 0x33));
    dialog.accept();
  });
  // The initial 0x00FF8000 gives red 0x00, green 0x80, blue 0xFF; the chosen (0x11,0x22,0x33)
  // returns as 0x00332211, and custom colour (10,20,30) as 0x001E140A.
  const auto chosen = ChooseColor(nullptr, 0x00FF8000, custom);
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(*chosen, 0x00332211u);
  EXPECT_EQ(initial, QColor(0x00, 0x80, 0xFF));
  EXPECT_EQ(customShown, QColor(3, 2, 1));
  EXPECT_EQ(custom[5], 0x001E140Au);
  EXPECT_EQ(custom[3], 0x00010203u);
}

// closed(show): a step that runs show, whose dialog is cancelled as soon as it is up.
std::function<void()> closed(std::function<void()> show) {
  return [show] {
    // The handler is registered before show() runs and rejects the first QDialog that comes up,
    // which acts as Cancel.
    WhenModal<QDialog>([](QDialog& dialog) { dialog.reject(); });
    show();
  };
}

// A modal dialog takes the activation; when it ends, the window active before it has it
// again and hears WM_ACTIVATE, with or without an owner and whatever the kind of dialog.
// A box that follows another dialog at once opens before the activation handed back to the
// window has arrived (no window is active then): a box without owner still hands the
// activation to the window that had it before the chain.
TEST(QtDialogs, WhenADialogEndsTheWindowActiveBeforeItIsActivatedAgain) {
  test::RecordingWindow w;
  w.window->Show();
  ProcessPendingEvents();
  ASSERT_TRUE(w.window->FrameWidget()->isActiveWindow());
  Window* const owner = w.window.get();
  CustomColours custom{};
  const auto sure = closed([] { MessageBox(nullptr, L"Sure?", L"Warning", MessageBoxButtons::OkCancel); });
  const auto failed = closed([] { MessageBox(nullptr, L"Model's archive not found.", std::nullopt); });
  const auto open = closed([&] { GetOpenFileName(FileDialogRequest{owner, OpenFilters, 1, 0}); });
  const auto save = closed([&] { GetSaveFileName(FileDialogRequest{owner, OpenFilters, 2, 0}); });
  const std::vector<std::pair<const char*, std::vector<std::function<void()>>>> cases = {
      {"box without owner", {sure}},
      {"box with owner", {closed([&] { MessageBox(owner, L"Failed.", std::nullopt); })}},
      {"About", {closed([&] { ShowAboutDialog(owner, AboutDialogDesc{L"About", 100, 50, {}, {L"Program"}, L"OK"}); })}},
      {"colour", {closed([&] { ChooseColor(owner, 0, custom); })}},
      {"open", {open}},
      {"save without owner", {closed([&] { GetSaveFileName(FileDialogRequest{nullptr, OpenFilters, 1, 0}); })}},
      {"box, open, box", {sure, open, failed}},
      {"save, box", {save, failed}},
      {"box, box", {failed, failed}},
  };
  for (const auto& [name, steps] : cases) {
    SCOPED_TRACE(name);
    // Each case starts with the frame window active and an empty message record.
    w.window->FrameWidget()->activateWindow();
    ProcessPendingEvents();
    ASSERT_TRUE(w.window->FrameWidget()->isActiveWindow());
    w.messages.clear();
    for (const auto& step : steps) step();
    ProcessPendingEvents();
    const auto activations = w.Take(WM_ACTIVATE);
    // There are at least two activations: WA_INACTIVE when the first dialog takes the activation
    // and WA_ACTIVE when it comes back.
    ASSERT_GE(activations.size(), 2u);
    EXPECT_EQ(activations.front().activation, WA_INACTIVE);  // the dialog had it
    EXPECT_EQ(activations.back().activation, WA_ACTIVE);
    EXPECT_TRUE(w.window->FrameWidget()->isActiveWindow());
    EXPECT_EQ(QApplication::activeWindow(), w.window->FrameWidget());
  }
}

// A box shown with the window, before its activation has arrived, hands the activation to it.
TEST(QtDialogs, ABoxShownWithTheWindowActivatesTheWindowWhenItEnds) {
  test::RecordingWindow w;
  w.window->Show();
  // The box follows Show() with no event turn between them, so the window's own activation has not
  // yet arrived.
  closed([] { MessageBox(nullptr, L"Error en la lectura del fichero.", L"Error"); })();
  ProcessPendingEvents();
  const auto activations = w.Take(WM_ACTIVATE);
  ASSERT_FALSE(activations.empty());
  EXPECT_EQ(activations.back().activation, WA_ACTIVE);
  EXPECT_EQ(QApplication::activeWindow(), w.window->FrameWidget());
}

}  // namespace
