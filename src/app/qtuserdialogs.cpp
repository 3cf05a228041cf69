/*
 * Implements the UserDialogs calls with Qt's stock dialogs. Each dialog is built on the stack and
 * run with exec, so a call returns only after the user closes it. The file dialogs share prepare
 * for the caption, filter and starting place, and selectedPath for the result, where an empty
 * string means nothing was chosen. Messages are shown as plain text with single LF line breaks.
 */
#include "qtuserdialogs.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

namespace {

// The icon chooses the window title; NoIcon falls to the default and gets "Information".
QString titleFor(QMessageBox::Icon icon) {
  switch (icon) {
    case QMessageBox::Warning:
      return QStringLiteral("Warning");
    case QMessageBox::Critical:
      return QStringLiteral("Error");
    case QMessageBox::Question:
      return QStringLiteral("Confirm");
    default:
      return QStringLiteral("Information");
  }
}

QString selectedPath(QFileDialog &dialog) {
  // A rejected dialog and an accepted one with no selection both give an empty path.
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList files = dialog.selectedFiles();
  return files.isEmpty() ? QString() : files.first();
}

void prepare(QFileDialog &dialog, const FileDialogRequest &request, QFileDialog::AcceptMode acceptMode,
             QFileDialog::FileMode fileMode) {
  dialog.setWindowTitle(request.caption);
  dialog.setNameFilter(request.filter);
  // An empty folder keeps the dialog's default directory.
  if (!request.folder.isEmpty()) dialog.setDirectory(request.folder);
  if (!request.fileName.isEmpty()) {
    const QFileInfo info(request.fileName);
    // A file name that carries a folder overrides request.folder; for example, "/data/libs/a.lib"
    // opens in /data/libs with a.lib preselected.
    if (request.fileName.contains(u'/') || request.fileName.contains(u'\\')) dialog.setDirectory(info.path());
    dialog.selectFile(info.fileName());
  }
  dialog.setAcceptMode(acceptMode);
  dialog.setFileMode(fileMode);
}

}  // namespace

QMessageBox::StandardButton QtUserDialogs::message(QWidget *parent, QMessageBox::Icon icon,
                                                   const QString &text,
                                                   QMessageBox::StandardButtons buttons) {
  // The messages separate their lines with CR LF or LF CR; a label wants one LF.
  QString shown = text;
  // For example, "a\r\nb" and "a\n\rb" both become "a\nb".
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
      .replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
  QMessageBox box(icon, titleFor(icon), shown, buttons, parent);
  // Messages can quote a file's content (an element name, a path); never read them as mark-up.
  box.setTextFormat(Qt::PlainText);
  // Escape gives Cancel when it is offered, otherwise No, otherwise Ok.
  box.setEscapeButton(buttons.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel
                      : buttons.testFlag(QMessageBox::No)   ? QMessageBox::No
                                                            : QMessageBox::Ok);
  const int result = box.exec();
  const auto button = static_cast<QMessageBox::StandardButton>(result);
  // Any result that is not one of the offered buttons is returned as Cancel, so callers only ever
  // see buttons they asked for.
  return buttons.testFlag(button) ? button : QMessageBox::Cancel;
}

QString QtUserDialogs::openFileName(QWidget *parent, const FileDialogRequest &request) {
  QFileDialog dialog(parent);
  prepare(dialog, request, QFileDialog::AcceptOpen, QFileDialog::ExistingFile);
  return selectedPath(dialog);
}

QStringList QtUserDialogs::openFileNames(QWidget *parent, const FileDialogRequest &request) {
  QFileDialog dialog(parent);
  prepare(dialog, request, QFileDialog::AcceptOpen, QFileDialog::ExistingFiles);
  dialog.setOption(QFileDialog::ReadOnly, false);
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles();
}

QString QtUserDialogs::saveFileName(QWidget *parent, const FileDialogRequest &request) {
  QFileDialog dialog(parent);
  prepare(dialog, request, QFileDialog::AcceptSave, QFileDialog::AnyFile);
  // The library dialogs replace an existing file without asking, as saving into the monitor's
  // folder must.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  return selectedPath(dialog);
}

QString QtUserDialogs::existingDirectory(QWidget *parent, const FileDialogRequest &request) {
  QFileDialog dialog(parent);
  dialog.setWindowTitle(request.caption);
  // Does not use prepare: a folder chooser has no filter and no preselected file.
  if (!request.folder.isEmpty()) dialog.setDirectory(request.folder);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  return selectedPath(dialog);
}

void QtUserDialogs::runModal(QDialog &dialog) {
  dialog.exec();
}

bool QtUserDialogs::openDocument(const QString &path) {
  // Returns false when the desktop could not open the file's URL.
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
