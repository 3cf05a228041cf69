#pragma once

#include <QDateTime>
#include <QDialog>
#include <QStringList>

#include <functional>

#include "programfolder.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class UserDialogs;

// "Import Log": the outcome of the last import, or its status texts, in a read-only text box
// without word wrap; the Close button has the focus, so Enter closes the window. "Save..." writes
// the text into a .log file, proposed in the logs folder (the program's, or the user's data
// folder's when the program's cannot be written) under "MIB-Import-" and the date and time, and
// says where it went; "Close" hides the window.
class ImportLogWindow final : public QDialog {
  Q_OBJECT

public:
  ImportLogWindow(ProgramFolder program, UserDialogs &dialogs, QWidget *parent = nullptr);
  Q_DISABLE_COPY_MOVE(ImportLogWindow)

  void setLines(const QStringList &lines);
  QString text() const;
  QPlainTextEdit *memo() const { return m_memo; }
  // Where the last "Save..." wrote the log, shown beside the button.
  QString savedNote() const;

  // "Save...".
  void saveLog();
  // The clock the proposed file name is taken from (tests fix it).
  void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

protected:
  void showEvent(QShowEvent *event) override;

private:
  ProgramFolder m_program;
  UserDialogs &m_dialogs;
  QPlainTextEdit *m_memo;
  QLabel *m_savedNote;
  QPushButton *m_close = nullptr;
  std::function<QDateTime()> m_clock;
  bool m_placed = false;
};
