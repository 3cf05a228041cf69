#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QString>

#include "importprogress.h"

class QLabel;
class QPushButton;

// "Importing...": a small window, always on top and centred on its owner, that names the module
// being searched for or the entry counter while an import or a tree rebuild runs. Reports let
// the windows repaint: pending events are handled, user input is not (the import guards against
// it with ImportInputGuard; input would run commands on a library being written). An import
// sends thousands of reports a second and a repaint costs far more than the work between two
// of them, so the label follows and events are handled at most once per display frame; the
// first report after the window appears always shows. During an import of files the window
// counts them and offers Cancel, which the import reads between files.
class ImportProgressWindow final : public QDialog, public ImportProgress {
  Q_OBJECT

public:
  explicit ImportProgressWindow(QWidget *parent = nullptr);
  Q_DISABLE_COPY_MOVE(ImportProgressWindow)

  // The file being imported, without folder: the caption becomes "Importing " + name at the
  // next report (a long name shortened in its middle to fit). An empty name leaves the caption
  // as it is.
  void setCurrentFile(const QString &name) { m_currentFile = name; }
  const QString &currentFile() const { return m_currentFile; }

  // An import of `fileCount` files starts: the window shows "File n of N" and a Cancel button
  // (Esc presses it), and takes the user's input while reports come in; the import guards the
  // other windows against it (ImportInputGuard::allow).
  void startRun(int fileCount);
  // The run reached its file `number` (from 1).
  void setFileNumber(int number);
  // The run is over: no counter, no Cancel.
  void endRun();
  // Whether the user pressed Cancel since the run started.
  bool cancelRequested() const { return m_cancelRequested; }
  QString fileCounterText() const;
  // The caption shown: "Importing " and the current file's name, shortened to fit.
  QString captionFor(const QString &fileName) const;

  void showProgress() override;
  void reportProgress(ProgressKind kind, const QString &text, const QString &detail = QString()) override;
  void hideProgress() override;
  // Shown while the parse-error dialog loads the file in error.
  void showWaitMessage();

  QString labelText() const;
  // Reports received and rounds of pending events handled since the window was made.
  int reportCount() const { return m_reports; }
  int eventRounds() const { return m_rounds; }

Q_SIGNALS:
  // After a report's events were handled.
  void eventsProcessed();

protected:
  void reject() override;

private:
  void setLabel(const QString &html);
  void processPending();

  QLabel *m_label;
  QLabel *m_counter;
  QPushButton *m_cancel;
  QString m_currentFile;
  int m_fileCount = 0;
  bool m_cancelRequested = false;
  QElapsedTimer m_sinceRound;
  bool m_fresh = true;  // no report shown since the window appeared
  int m_reports = 0;
  int m_rounds = 0;
};
