#pragma once

#include <QDialog>
#include <QString>

class LineNumberView;
class QLabel;
class QStatusBar;

// "Parse Error": names the file, the message and the line of a MIB parse error and shows the
// whole file with that line active, scrolled to be the tenth line shown. "Skip This File" (the
// result Retry) goes on with the next file of the import; "Skip All Like This" (SkipAll) does so
// too and passes over, for the rest of the import, every file that fails with the same message;
// "Cancel Import" (or closing the dialog) stops the import.
class ParseErrorDialog final : public QDialog {
  Q_OBJECT

public:
  // Dialog results: "Cancel import" closes with Accepted, as the dialog's OK.
  static constexpr int Retry = 2;
  static constexpr int SkipAll = 3;

  explicit ParseErrorDialog(QWidget *parent = nullptr);
  Q_DISABLE_COPY_MOVE(ParseErrorDialog)

  // Loads `file` with the reader's own text loader, so that `position` (1-based, in UTF-16 code
  // units of the loaded text) names the same line as in the reader.
  void setError(const QString &file, const QString &message, qsizetype position);

  int line() const { return m_line; }
  QString fileText() const;
  QString errorText() const;
  QString lineText() const;
  LineNumberView *view() const { return m_view; }
  QStatusBar *statusBar() const { return m_status; }

protected:
  void showEvent(QShowEvent *event) override;

private:
  QLabel *m_file;
  QLabel *m_error;
  QLabel *m_lineLabel;
  LineNumberView *m_view;
  QStatusBar *m_status;
  int m_line = 0;
};
