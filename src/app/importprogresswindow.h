#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QString>

#include "importprogress.h"

class QLabel;

// "Importing...": a small window, always on top and centred on its owner, that names the module
// being searched for or the entry counter while an import or a tree rebuild runs. Reports let
// the windows repaint: pending events are handled, user input is not (the import guards against
// it with ImportInputGuard; input would run commands on a library being written). An import
// sends thousands of reports a second and a repaint costs far more than the work between two
// of them, so the label follows and events are handled at most once per display frame; the
// first report after the window appears always shows.
class ImportProgressWindow final : public QDialog, public ImportProgress {
  Q_OBJECT

public:
  explicit ImportProgressWindow(QWidget *parent = nullptr);
  Q_DISABLE_COPY_MOVE(ImportProgressWindow)

  // The file being imported, without folder: the caption becomes "Importing " + name at the
  // next report. An empty name leaves the caption as it is.
  void setCurrentFile(const QString &name) { m_currentFile = name; }
  const QString &currentFile() const { return m_currentFile; }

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

private:
  void setLabel(const QString &html);
  void processPending();

  QLabel *m_label;
  QString m_currentFile;
  QElapsedTimer m_sinceRound;
  bool m_fresh = true;  // no report shown since the window appeared
  int m_reports = 0;
  int m_rounds = 0;
};
