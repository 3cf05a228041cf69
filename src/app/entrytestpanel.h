#pragma once

#include <QDateTime>
#include <QWidget>

#include "checkentry.h"
#include "librarycheck.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class ValueChart;

// The result of testing one entry against the device: the entry and where it was read, the
// state ("Reading...", "Waiting 5 s for the second reading..."), the rows read (index, type,
// raw value or values, the value as the monitor shows it), when it was read and how long it
// took, or the error in words; and under them the chart of watched values. The buttons ask the
// owner to test, watch or stop.
class EntryTestPanel final : public QWidget {
  Q_OBJECT

public:
  explicit EntryTestPanel(QWidget *parent = nullptr);

  // A test of `entry` against `source` starts.
  void showStarted(const CheckEntry &entry, const QString &source);
  void showState(const QString &text);
  // The check of one entry ended (taken at `taken`, after `milliseconds`).
  void showResult(const CheckEntry &entry, const EntryCheck &check, const QDateTime &taken,
                  qint64 milliseconds);
  void showError(const QString &text);
  void setWatching(bool watching);

  QString stateText() const;
  QString timingText() const;
  QString errorText() const;
  QTreeWidget *rows() const { return m_rows; }
  ValueChart *chart() const { return m_chart; }
  QPushButton *testButton() const { return m_test; }
  QPushButton *watchButton() const { return m_watch; }
  QPushButton *stopButton() const { return m_stop; }

Q_SIGNALS:
  void testRequested();
  void watchRequested();
  void stopRequested();

private:
  QLabel *m_entry;
  QLabel *m_state;
  QLabel *m_error;
  QTreeWidget *m_rows;
  QLabel *m_timing;
  QLabel *m_note;
  ValueChart *m_chart;
  QPushButton *m_test;
  QPushButton *m_watch;
  QPushButton *m_stop;
};
