/*
 * Shows message boxes and the file, colour and About dialogs, and tries each source of an answer
 * in the same order. An active DialogScript records and answers the dialog first, then an answer
 * from TakeAnswerFromFile, then a fixed result when there is no session. Only after these is a
 * real Qt dialog run. Before each real dialog an ActivationReturn is made, so that activation goes
 * back when the dialog is gone. Colours pass between 0x00BBGGRR and QColor, and filter patterns
 * become Qt name filters.
 */
#include "platform/win/Dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/win/Activation.h"
#include "platform/win/Application.h"
#include "platform/win/DialogScript.h"
#include "platform/win/UiProbe.h"
#include "platform/win/Window.h"

namespace win {

namespace {

using Kind = DialogAnswer::Kind;

// An owner that is null or already destroyed counts as no owner.
QWidget* OwnerWidget(Window* owner) { return owner && !owner->IsDestroyed() ? owner->FrameWidget() : nullptr; }

QString ToQt(const std::wstring& text) { return QString::fromStdWString(text); }

// "*.*" matches every name; letters match either case.
QString QtPattern(const QString& pattern) {
  if (pattern == QLatin1String("*.*")) return QStringLiteral("*");
  QString result;
  for (const QChar c : pattern) {
    // Only letters that have two cases become bracket classes; "*.KVX" becomes "*.[kK][vV][xX]",
    // and digits and wildcards stay as they are.
    if (c.isLetter() && c.toLower() != c.toUpper()) {
      result += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
    } else {
      result += c;
    }
  }
  return result;
}

QStringList QtNameFilters(const std::vector<FileFilter>& filters) {
  QStringList result;
  for (const FileFilter& filter : filters) {
    QStringList patterns;
    // Patterns are split at ';', with empty parts dropped and spaces trimmed: "*.bmp; *.png" under
    // "Images" gives "Images (*.[bB][mM][pP] *.[pP][nN][gG])".
    for (const QString& part : ToQt(filter.pattern).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      patterns << QtPattern(part.trimmed());
    }
    result << ToQt(filter.description) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                  QLatin1Char(')');
  }
  return result;
}

// When a modal dialog or box ends, the activation goes back as the window system gives it: to
// its owner, else to the window active before it, or before the chain of dialogs it follows
// (Activation.h). No window manager need do it, and the program's frame loop waits for that
// window's WM_ACTIVATE. Made before the dialog, so it acts after the dialog is gone.
class ActivationReturn {
 public:
  // The target is chosen when this object is made, before the dialog exists.
  explicit ActivationReturn(QWidget* owner) : mTarget(detail::ActivationReturnTarget(owner)) {}
  ActivationReturn(const ActivationReturn&) = delete;
  ActivationReturn& operator=(const ActivationReturn&) = delete;
  ~ActivationReturn() {
    // The QPointer is null if the target was deleted while the dialog ran; a hidden target is left
    // alone.
    QWidget* const window = mTarget.data();
    if (window && window->isVisible()) detail::Activate(window);
  }

 private:
  QPointer<QWidget> mTarget;
};

class CurrentDirectoryKeeper {
 public:
  // A failure to read the directory is kept in mError, and the destructor then restores nothing.
  CurrentDirectoryKeeper() { mSaved = std::filesystem::current_path(mError); }
  CurrentDirectoryKeeper(const CurrentDirectoryKeeper&) = delete;
  CurrentDirectoryKeeper& operator=(const CurrentDirectoryKeeper&) = delete;
  ~CurrentDirectoryKeeper() {
    // A failure to restore also lands in mError and is not reported.
    if (!mError) std::filesystem::current_path(mSaved, mError);
  }

 private:
  std::error_code mError;
  std::filesystem::path mSaved;
};

FileDialogResult RunFileDialog(const FileDialogRequest& request, bool save) {
  // Made first, so it is destroyed last, after the dialog, and undoes any change of directory the
  // dialog made.
  CurrentDirectoryKeeper keeper;
  const int count = static_cast<int>(request.filters.size());
  // Clamped to the 1-based filter range: with 3 filters, 0 becomes 1 and 7 becomes 3. With no
  // filters it is 0.
  const int startIndex = count == 0 ? 0 : std::clamp(request.filterIndex, 1, count);

  if (DialogScript* script = ActiveDialogScript()) {
    ShownDialog shown;
    shown.kind = save ? DialogKind::SaveFile : DialogKind::OpenFile;
    shown.hasOwner = OwnerWidget(request.owner) != nullptr;
    shown.filters = request.filters;
    // The request's index is recorded as given, not clamped.
    shown.filterIndex = request.filterIndex;
    shown.flags = request.flags;
    const std::optional<DialogAnswer> answer = script->Take({Kind::Path, Kind::Cancel});
    shown.answered = answer.has_value();
    script->Record(std::move(shown));
    FileDialogResult result;
    result.filterIndex = startIndex;
    if (answer && answer->kind == Kind::Path) {
      result.ok = true;
      result.path = answer->path;
      // An answer index of 0 keeps the start index.
      if (answer->filterIndex > 0) result.filterIndex = answer->filterIndex;
    }
    return result;
  }

  if (const std::optional<DialogAnswer> answer = TakeAnswerFromFile({Kind::Path, Kind::Cancel})) {
    FileDialogResult result;
    result.filterIndex = startIndex;
    // Answers from the file carry no filter index; a Cancel gives ok false with an empty path.
    result.ok = answer->kind == Kind::Path;
    result.path = answer->path;
    return result;
  }
  // Without a session the result is the default: not ok, filter index 0.
  if (!UiAvailable()) return {};
  // Made before the dialog, so its destructor runs after the dialog is destroyed.
  const ActivationReturn activation(OwnerWidget(request.owner));
  QFileDialog dialog(OwnerWidget(request.owner));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // The file must already exist only when opening with OFN_FILEMUSTEXIST; saving allows any name.
  dialog.setFileMode(!save && (request.flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                                     : QFileDialog::AnyFile);
  // Qt confirms overwriting by default, so the confirmation is turned off unless
  // OFN_OVERWRITEPROMPT asks for it.
  if (save && !(request.flags & OFN_OVERWRITEPROMPT)) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  const QStringList nameFilters = QtNameFilters(request.filters);
  if (!nameFilters.isEmpty()) {
    dialog.setNameFilters(nameFilters);
    // nameFilters is not empty only when filters exist, and then startIndex is at least 1, so the
    // index is in range.
    dialog.selectNameFilter(nameFilters[startIndex - 1]);
  }
  // The dialog opens again after each refused choice and ends only on an accepted path or a
  // cancel.
  for (;;) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    const QString path = dialog.selectedFiles().front();
    const QFileInfo info(path);
    if ((request.flags & OFN_PATHMUSTEXIST) && !info.absoluteDir().exists()) {
      // Made before the warning box, so activation goes back to the file dialog when the box
      // closes.
      const ActivationReturn back(&dialog);
      QMessageBox::warning(&dialog, dialog.windowTitle(),
                           QStringLiteral("%1\nThe path does not exist.").arg(info.absolutePath()));
      continue;
    }
    if ((request.flags & OFN_CREATEPROMPT) && !info.exists()) {
      const ActivationReturn back(&dialog);
      if (QMessageBox::question(&dialog, dialog.windowTitle(),
                                QStringLiteral("%1 does not exist.\nDo you want to create it?").arg(info.fileName())) !=
          QMessageBox::Yes) {
        // Declining to create the file opens the file dialog again.
        continue;
      }
    }
    FileDialogResult result;
    result.ok = true;
    // The path as UTF-8.
    result.path = path.toStdString();
    const QString selected = dialog.selectedNameFilter();
    for (std::size_t i = 0; i < request.filters.size(); ++i) {
      // The selection may match either the full filter or only its description; when no filter
      // matches, filterIndex stays 0.
      if (selected == nameFilters[static_cast<qsizetype>(i)] || selected == ToQt(request.filters[i].description)) {
        result.filterIndex = static_cast<int>(i) + 1;
        break;
      }
    }
    return result;
  }
}

QColor ToQColor(std::uint32_t colour) {
  // Red is the low byte: 0x00336699 gives red 0x99, green 0x66, blue 0x33. The top byte is
  // ignored.
  return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF));
}

std::uint32_t FromQColor(const QColor& colour) {
  return static_cast<std::uint32_t>(colour.red()) | (static_cast<std::uint32_t>(colour.green()) << 8) |
         (static_cast<std::uint32_t>(colour.blue()) << 16);
}

}  // namespace

int MessageBox(Window* owner, const std::wstring& text, const std::optional<std::wstring>& caption,
               MessageBoxButtons buttons, MessageBoxIcon icon) {
  if (DialogScript* script = ActiveDialogScript()) {
    ShownDialog shown;
    shown.kind = DialogKind::MessageBox;
    shown.hasOwner = OwnerWidget(owner) != nullptr;
    shown.text = text;
    shown.caption = caption;
    shown.buttons = buttons;
    shown.icon = icon;
    // A box with only OK takes no answer: it is recorded as answered and gives IDOK.
    int result = IDOK;
    if (buttons == MessageBoxButtons::OkCancel) {
      const std::optional<DialogAnswer> answer = script->Take({Kind::Ok, Kind::Cancel});
      shown.answered = answer.has_value();
      // When no fitting answer waits, the box counts as cancelled.
      result = answer && answer->kind == Kind::Ok ? IDOK : IDCANCEL;
    }
    script->Record(std::move(shown));
    return result;
  }
  if (const std::optional<DialogAnswer> answer =
          buttons == MessageBoxButtons::OkCancel ? TakeAnswerFromFile({Kind::Ok, Kind::Cancel})
                                                 : TakeAnswerFromFile({Kind::Ok})) {
    std::fprintf(stderr, "message box answered: %ls\n", text.c_str());
    return answer->kind == Kind::Ok ? IDOK : IDCANCEL;
  }
  if (!UiAvailable()) {
    // No session to show it in: the text goes to the log, and the box counts as cancelled where it can be.
    std::fprintf(stderr, "%ls\n", text.c_str());
    return buttons == MessageBoxButtons::OkCancel ? IDCANCEL : IDOK;
  }
  const ActivationReturn activation(OwnerWidget(owner));
  // Only the Warning icon is mapped, and without a caption the title is "Error".
  QMessageBox box(icon == MessageBoxIcon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon,
                  caption ? ToQt(*caption) : QStringLiteral("Error"), ToQt(text),
                  buttons == MessageBoxButtons::OkCancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok,
                  OwnerWidget(owner));
  const int chosen = box.exec();
  // A box with only OK gives IDOK however it was closed.
  if (buttons == MessageBoxButtons::Ok) return IDOK;
  return chosen == QMessageBox::Ok ? IDOK : IDCANCEL;
}

FileDialogResult GetOpenFileName(const FileDialogRequest& request) { return RunFileDialog(request, false); }

FileDialogResult GetSaveFileName(const FileDialogRequest& request) { return RunFileDialog(request, true); }

std::optional<std::uint32_t> ChooseColor(Window* owner, std::uint32_t initial, CustomColours& customColours,
                                         bool fullOpen) {
  if (DialogScript* script = ActiveDialogScript()) {
    ShownDialog shown;
    shown.kind = DialogKind::Colour;
    shown.hasOwner = OwnerWidget(owner) != nullptr;
    shown.initialColour = initial;
    shown.fullOpen = fullOpen;
    const std::optional<DialogAnswer> answer = script->Take({Kind::Colour, Kind::Cancel});
    shown.answered = answer.has_value();
    script->Record(std::move(shown));
    // The top byte is masked off, leaving 0x00BBGGRR.
    if (answer && answer->kind == Kind::Colour) return answer->colour & 0x00FFFFFFu;
    return std::nullopt;
  }
  if (const std::optional<DialogAnswer> answer = TakeAnswerFromFile({Kind::Colour, Kind::Cancel})) {
    if (answer->kind == Kind::Colour) return answer->colour;
    return std::nullopt;
  }
  if (!UiAvailable()) return std::nullopt;
  // The 16 custom colours are copied into Qt's custom colours before the dialog and read back
  // afterwards, also when it is cancelled.
  for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, ToQColor(customColours[static_cast<std::size_t>(i)]));
  const ActivationReturn activation(OwnerWidget(owner));
  QColorDialog dialog(ToQColor(initial), OwnerWidget(owner));
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  const bool accepted = dialog.exec() == QDialog::Accepted;
  for (int i = 0; i < 16; ++i) customColours[static_cast<std::size_t>(i)] = FromQColor(QColorDialog::customColor(i));
  if (!accepted) return std::nullopt;
  return FromQColor(dialog.selectedColor());
}

int ShowAboutDialog(Window* owner, const AboutDialogDesc& desc) {
  if (DialogScript* script = ActiveDialogScript()) {
    ShownDialog shown;
    shown.kind = DialogKind::About;
    shown.hasOwner = OwnerWidget(owner) != nullptr;
    shown.caption = desc.title;
    shown.texts = desc.texts;
    const std::optional<DialogAnswer> answer = script->Take({Kind::Ok, Kind::Cancel});
    script->Record(std::move(shown));
    // Only a Cancel answer gives IDCANCEL; an Ok answer or no answer gives IDOK.
    return answer && answer->kind == Kind::Cancel ? IDCANCEL : IDOK;
  }
  if (const std::optional<DialogAnswer> answer = TakeAnswerFromFile({Kind::Ok, Kind::Cancel})) {
    std::fprintf(stderr, "about box answered: %ls\n", desc.title.c_str());
    return answer->kind == Kind::Ok ? IDOK : IDCANCEL;
  }
  // Without a session the About box counts as closed without OK.
  if (!UiAvailable()) return IDCANCEL;
  const ActivationReturn activation(OwnerWidget(owner));
  QDialog dialog(OwnerWidget(owner));
  dialog.setWindowTitle(ToQt(desc.title));
  // The layout, labels and button are children of the dialog and are deleted with it.
  auto* layout = new QGridLayout(&dialog);
  auto* icon = new QLabel(&dialog);
  const QIcon programIcon = desc.iconFile.empty() ? QApplication::style()->standardIcon(QStyle::SP_ComputerIcon)
                                                  : QIcon(QString::fromStdString(desc.iconFile));
  icon->setPixmap(programIcon.pixmap(32, 32));
  layout->addWidget(icon, 0, 0, Qt::AlignTop | Qt::AlignLeft);
  int row = 0;
  // The texts fill column 1 from row 0 downwards; the icon sits at row 0, column 0 and the OK
  // button at row 0, column 2.
  for (const std::wstring& text : desc.texts) layout->addWidget(new QLabel(ToQt(text), &dialog), row++, 1);
  auto* ok = new QPushButton(ToQt(desc.okText), &dialog);
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  layout->addWidget(ok, 0, 2, Qt::AlignTop);
  const QFontMetrics metrics(dialog.font());
  // Dialog units to pixels: 200 width units with an average character width of 8 give 400, and 100
  // height units with a line height of 16 give 200.
  dialog.setMinimumSize(desc.widthUnits * metrics.averageCharWidth() / 4, desc.heightUnits * metrics.height() / 8);
  // Only the OK button accepts; Escape or closing the window gives IDCANCEL.
  return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

}  // namespace win
