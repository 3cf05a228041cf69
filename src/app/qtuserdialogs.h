/*
 * Connects the UserDialogs interface to Qt's modal dialogs and the desktop's URL handler. The
 * class declares no data members and can be neither copied nor moved.
 */
#pragma once

#include "userdialogs.h"

// The real dialogs: QMessageBox, QFileDialog and QDesktopServices.
class QtUserDialogs final : public UserDialogs {
public:
  QtUserDialogs() = default;
  Q_DISABLE_COPY_MOVE(QtUserDialogs)

  QMessageBox::StandardButton message(QWidget *parent, QMessageBox::Icon icon, const QString &text,
                                      QMessageBox::StandardButtons buttons) override;
  QString openFileName(QWidget *parent, const FileDialogRequest &request) override;
  QString saveFileName(QWidget *parent, const FileDialogRequest &request) override;
  QStringList openFileNames(QWidget *parent, const FileDialogRequest &request) override;
  QString existingDirectory(QWidget *parent, const FileDialogRequest &request) override;
  // The dialog's result is dropped here; callers read it from the dialog itself.
  void runModal(QDialog &dialog) override;
  bool openDocument(const QString &path) override;
};
