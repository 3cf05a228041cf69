#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>

class QDialog;
class QWidget;

// What a file dialog is asked to show.
struct FileDialogRequest {
  QString caption;
  QString folder;    // initial folder; empty leaves the dialog's own choice
  QString fileName;  // pre-filled file name (may hold a folder); empty for none
  QString filter;    // "Quandrel SNMP Library (*.vqlib)"
};

// Everything through which the main window talks to the user modally: message boxes, file
// dialogs, modal dialogs of its own, and the desktop's document viewer. The program uses
// QtUserDialogs; tests plug in a scripted answerer so that no modal loop ever blocks them.
class UserDialogs {
public:
  virtual ~UserDialogs() = default;

  // A message box with the given icon, text and buttons; returns the button pressed, or
  // QMessageBox::Cancel (Escape) when the box was closed otherwise. Line breaks in text are
  // CR LF or LF CR as the window's messages have them.
  virtual QMessageBox::StandardButton message(QWidget *parent, QMessageBox::Icon icon, const QString &text,
                                              QMessageBox::StandardButtons buttons) = 0;
  // A file dialog; the chosen path, or an empty text when cancelled.
  virtual QString openFileName(QWidget *parent, const FileDialogRequest &request) = 0;
  virtual QString saveFileName(QWidget *parent, const FileDialogRequest &request) = 0;
  // An open dialog in which several existing files may be chosen; the chosen paths in the
  // dialog's order, or none when cancelled. The filter may hold several choices split by ";;".
  // Answerers that choose one file at a time need not provide it.
  virtual QStringList openFileNames(QWidget *parent, const FileDialogRequest &request) {
    const QString path = openFileName(parent, request);
    return path.isEmpty() ? QStringList() : QStringList{path};
  }
  // A folder dialog in which one existing folder may be chosen (request.filter unused); the chosen
  // folder, or an empty text when cancelled. Answerers that never ask for a folder need not
  // provide it.
  virtual QString existingDirectory(QWidget *parent, const FileDialogRequest &request) {
    Q_UNUSED(parent);
    Q_UNUSED(request);
    return {};
  }
  // Runs a dialog of ours modally.
  virtual void runModal(QDialog &dialog) = 0;
  // Opens a document with the desktop's default viewer; false when no viewer could be started.
  virtual bool openDocument(const QString &path) = 0;

  // Runs a command step; an error it raises is shown in the standard error box and gives false.
  bool guarded(QWidget *parent, const std::function<void()> &step);

protected:
  UserDialogs() = default;
  Q_DISABLE_COPY_MOVE(UserDialogs)
};
