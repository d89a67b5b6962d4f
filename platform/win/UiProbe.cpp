/*
 * Turns the visible top-level Qt widgets into lines of text, rewrites a file with that text
 * whenever it changes, and takes scripted dialog answers from a file. CurrentUiLayout walks the
 * top-level widgets and hands main windows, menus and dialogs to their describers, which append
 * lines built by Place from names made by Name; a focus line always ends the text. LayoutWriter
 * polls it on a timer. TakeAnswerFromFile reads the non-empty lines, parses the first with
 * ParseDialogAnswer and, when its kind fits, rewrites the file without it.
 */
#include "platform/win/UiProbe.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QWindow>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace win {

namespace {

// Drops every '&' mark and turns spaces into '_', so a name is one field of a space-split line;
// e.g. "&Save as" becomes "Save_as". An empty text becomes "_" so the field count stays fixed.
std::string Name(QString text) {
  text.remove(QLatin1Char('&'));
  text.replace(QLatin1Char(' '), QLatin1Char('_'));
  if (text.isEmpty()) text = QStringLiteral("_");
  return text.toStdString();
}

// The head of one line: the tag, the name, then x, y, width and height, each separated by a single
// space, with no newline.
std::string Place(const char* tag, const std::string& name, const QRect& r) {
  return std::string(tag) + " " + name + " " + std::to_string(r.x()) + " " + std::to_string(r.y()) + " " +
         std::to_string(r.width()) + " " + std::to_string(r.height());
}

// Only the corner is mapped from widget to screen coordinates; the size is kept.
QRect OnScreen(const QWidget& widget, const QRect& local) {
  return QRect(widget.mapToGlobal(local.topLeft()), local.size());
}

void DescribeMainWindow(const QMainWindow& frame, std::string& text) {
  if (const QWidget* client = frame.centralWidget()) {
    text += Place("client", "area", OnScreen(*client, client->rect())) + "\n";
  }
  // Only a visible menu bar gives lines, and hidden actions and separators are skipped.
  if (const auto* bar = qobject_cast<const QMenuBar*>(frame.menuWidget()); bar && bar->isVisible()) {
    for (QAction* action : bar->actions()) {
      if (!action->isVisible() || action->isSeparator()) continue;
      text += Place("bar", Name(action->text()), OnScreen(*bar, bar->actionGeometry(action))) + "\n";
    }
  }
}

void DescribeMenu(const QMenu& menu, std::string& text) {
  for (QAction* action : menu.actions()) {
    if (!action->isVisible() || action->isSeparator()) continue;
    // A non-checkable action is "plain"; ShowItem makes only checked commands checkable, so an
    // unchecked command of the mirrored bar also reads "plain".
    const char* check = !action->isCheckable() ? "plain" : action->isChecked() ? "checked" : "unchecked";
    text += Place("item", Name(action->text()), OnScreen(menu, menu.actionGeometry(action))) + " " + check + " " +
            (action->isEnabled() ? "enabled" : "gray") + " " + Name(menu.title()) + "\n";
  }
}

void DescribeDialog(const QDialog& dialog, std::string& text) {
  // The dialog's rectangle includes its window frame, unlike the buttons, which are their own
  // rectangles mapped to the screen.
  text += Place("dialog", Name(dialog.windowTitle()), dialog.frameGeometry()) + "\n";
  for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
    // Hidden buttons and buttons without text give no line.
    if (!button->isVisible() || button->text().isEmpty()) continue;
    text += Place("button", Name(button->text()), OnScreen(*button, button->rect())) + "\n";
  }
}

// Where the keys go: the view's surface (a child window), a main window's frame, an
// open menu, another window (a dialog, a progress window) or nowhere.
const char* FocusPlace() {
  const QWindow* focus = QGuiApplication::focusWindow();
  if (!focus) return "none";
  // Any focus window with a parent counts as client, whichever child window it is.
  if (focus->parent()) return "client";
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->windowHandle() != focus) continue;
    if (qobject_cast<const QMainWindow*>(widget)) return "frame";
    if (qobject_cast<const QMenu*>(widget)) return "menu";
  }
  // A top-level window that is neither a main window nor a menu, or one with no matching widget,
  // is reported as other.
  return "other";
}

class LayoutWriter final : public QObject {
 public:
  LayoutWriter(QObject* parent, std::filesystem::path file) : QObject(parent), mFile(std::move(file)) {
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this] { Write(); });
    // Polls every 50 ms; a file is written only when the text differs from the last one written.
    timer->start(50);
  }

 private:
  void Write() {
    const std::string layout = CurrentUiLayout();
    if (layout == mLast) return;
    mLast = layout;
    // The layout goes to a sibling ".tmp" file that is then renamed over the target, so the target
    // holds either the previous layout or the whole new one.
    const std::filesystem::path temporary = mFile.string() + ".tmp";
    {
      std::ofstream out(temporary);
      // The sequence starts at 1 and goes up by one per write, so a reader can tell a new layout
      // from one it has already read.
      out << "sequence " << ++mSequence << "\n" << layout;
    }
    std::error_code error;
    // A failed rename is not reported; mLast already holds this layout, so the next write comes
    // only when the layout changes.
    std::filesystem::rename(temporary, mFile, error);
  }

  std::filesystem::path mFile;
  std::string mLast;
  int mSequence = 0;
};

const char* AnswersFile() {
  // Unset and empty both mean no answers file.
  const char* file = std::getenv("WIN_DIALOG_ANSWERS");
  return file && *file ? file : nullptr;
}

}  // namespace

// Each visible top-level widget is described by its first matching kind, in the order main window,
// menu, dialog; widgets of other kinds give no lines.
std::string CurrentUiLayout() {
  std::string text;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (!widget->isVisible()) continue;
    if (const auto* frame = qobject_cast<const QMainWindow*>(widget)) {
      DescribeMainWindow(*frame, text);
    } else if (const auto* menu = qobject_cast<const QMenu*>(widget)) {
      DescribeMenu(*menu, text);
    } else if (const auto* dialog = qobject_cast<const QDialog*>(widget)) {
      DescribeDialog(*dialog, text);
    }
  }
  text += std::string("focus ") + FocusPlace() + "\n";
  return text;
}

void StartLayoutProbe(QObject* parent) {
  const char* file = std::getenv("WIN_UI_LAYOUT");
  // Without a file name nothing is made; the writer is a child of parent, so it polls for as long
  // as parent lives.
  if (!file || !*file) return;
  new LayoutWriter(parent, file);
}

std::optional<DialogAnswer> ParseDialogAnswer(const std::string& line) {
  std::istringstream words(line);
  std::string word;
  // Only the first word picks the kind; "ok" and "cancel" ignore anything after them.
  words >> word;
  if (word == "ok") return DialogAnswer::Ok();
  if (word == "cancel") return DialogAnswer::Cancel();
  std::string rest;
  // Leading blanks are dropped and the rest of the line is kept whole, so a path may contain
  // spaces.
  std::getline(words >> std::ws, rest);
  if (word == "path" && !rest.empty()) return DialogAnswer::Path(rest);
  if (word == "colour" && !rest.empty()) {
    try {
      std::size_t used = 0;
      // Base 0 reads "0x" as hex, a leading 0 as octal, else decimal; e.g. "0x0000FF" gives 255.
      // The whole rest must be used, so "0xFF junk" gives no answer, and an exception from stoul
      // for a non-number or an out-of-range value gives none too.
      const unsigned long colour = std::stoul(rest, &used, 0);
      // Bits above the low 24 are dropped; e.g. 0x01FF0000 gives 0x00FF0000.
      if (used == rest.size()) return DialogAnswer::Colour(static_cast<std::uint32_t>(colour & 0x00FFFFFFu));
    } catch (const std::exception&) {
    }
  }
  return std::nullopt;
}

// Only the first non-empty line is ever considered, so a first line that fits no asking dialog
// blocks every line after it until a dialog of its kind comes.
std::optional<DialogAnswer> TakeAnswerFromFile(std::initializer_list<DialogAnswer::Kind> fitting) {
  const char* file = AnswersFile();
  if (!file) return std::nullopt;
  std::vector<std::string> lines;
  {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty()) lines.push_back(line);
    }
  }
  if (lines.empty()) return std::nullopt;
  const std::optional<DialogAnswer> answer = ParseDialogAnswer(lines.front());
  bool fits = false;
  // An unparsable first line fits no kind, and an empty list of kinds fits nothing.
  for (DialogAnswer::Kind kind : fitting) fits = fits || (answer && answer->kind == kind);
  if (!fits) return std::nullopt;
  // The file is rewritten with the remaining lines, each ending in a newline; the taken line and
  // any empty lines are gone from then on.
  std::ofstream out(file, std::ios::trunc);
  for (std::size_t i = 1; i < lines.size(); ++i) out << lines[i] << "\n";
  return answer;
}

}  // namespace win
