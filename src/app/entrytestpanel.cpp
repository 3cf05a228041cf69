/*
 * Shows the test of one entry against a device: the entry and source, the state of the read, an
 * error line, a table of rows with their raw and shown values, the timing, a note and a chart. The
 * Test, Watch and Stop buttons are only forwarded as signals. The caller drives the panel:
 * showStarted when a read begins, then showResult or showError, and setWatching to switch the
 * buttons. The text getters read back what the labels show.
 */
#include "entrytestpanel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "valuechart.h"
#include "valuedisplay.h"

namespace {

// The label shows plain text, so text from a device is never read as markup. It can be selected
// and copied, and word wrap keeps long OIDs or errors within the panel.
QLabel *wrappingLabel(const QString &name) {
  auto *label = new QLabel;
  label->setObjectName(name);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  label->setTextFormat(Qt::PlainText);
  return label;
}

// A row with a second value shows both raw values joined by an arrow: raw texts 5 and 7 give "5 →
// 7".
QString rawText(const CheckedRow &row) {
  QString text = rawValueText(row.first);
  if (row.second) text += QStringLiteral(" \u2192 ") + rawValueText(*row.second);
  return text;
}

}  // namespace

EntryTestPanel::EntryTestPanel(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("entryTestPanel"));
  m_entry = wrappingLabel(QStringLiteral("testedEntry"));
  m_state = wrappingLabel(QStringLiteral("testState"));
  m_error = wrappingLabel(QStringLiteral("testError"));
  m_error->setStyleSheet(QStringLiteral("color: #b00000"));
  m_rows = new QTreeWidget;
  m_rows->setObjectName(QStringLiteral("testRows"));
  m_rows->setRootIsDecorated(false);
  m_rows->setHeaderLabels({QStringLiteral("Index"), QStringLiteral("Type"), QStringLiteral("Raw value"),
                           QStringLiteral("Shown")});
  m_rows->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  m_timing = wrappingLabel(QStringLiteral("testTiming"));
  m_note = wrappingLabel(QStringLiteral("testNote"));
  m_chart = new ValueChart;
  m_test = new QPushButton(QStringLiteral("&Test"));
  m_test->setObjectName(QStringLiteral("testButton"));
  m_watch = new QPushButton(QStringLiteral("&Watch"));
  m_watch->setObjectName(QStringLiteral("watchButton"));
  m_stop = new QPushButton(QStringLiteral("&Stop"));
  m_stop->setObjectName(QStringLiteral("stopButton"));
  // Stop only starts enabled when watching begins, through setWatching.
  m_stop->setEnabled(false);
  connect(m_test, &QPushButton::clicked, this, &EntryTestPanel::testRequested);
  connect(m_watch, &QPushButton::clicked, this, &EntryTestPanel::watchRequested);
  connect(m_stop, &QPushButton::clicked, this, &EntryTestPanel::stopRequested);

  auto *buttons = new QHBoxLayout;
  buttons->addWidget(m_test);
  buttons->addWidget(m_watch);
  buttons->addWidget(m_stop);
  buttons->addStretch();
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(m_entry);
  layout->addWidget(m_state);
  layout->addWidget(m_error);
  // The stretch factors give the row table twice the spare height that the chart gets.
  layout->addWidget(m_rows, 2);
  layout->addWidget(m_timing);
  layout->addWidget(m_note);
  layout->addWidget(m_chart, 1);
  layout->addLayout(buttons);
  m_entry->setText(QStringLiteral("Select an entry and press Test."));
}

void EntryTestPanel::showStarted(const CheckEntry &entry, const QString &source) {
  m_entry->setText(entry.name + QStringLiteral("\n") + entry.oid + QStringLiteral(" on ") + source);
  m_state->setText(QStringLiteral("Reading..."));
  m_error->clear();
}

void EntryTestPanel::showState(const QString &text) {
  m_state->setText(text);
}

void EntryTestPanel::showResult(const CheckEntry &entry, const EntryCheck &check, const QDateTime &taken,
                                qint64 milliseconds) {
  // The rows and error of the previous result are cleared first, so a result with no rows leaves
  // an empty table.
  m_rows->clear();
  m_error->clear();
  m_note->setText(check.note);
  m_timing->setText(QStringLiteral("Read at %1, took %2 ms")
                        .arg(QLocale::system().toString(taken.time(), QLocale::LongFormat))
                        .arg(milliseconds));
  switch (check.mark) {
    case EntryMark::Answering:
      // One row gives the plain sentence; three rows give "The device answers: 3 rows."
      m_state->setText(check.rows.size() == 1
                           ? QStringLiteral("The device answers.")
                           : QStringLiteral("The device answers: %1 rows.").arg(check.rows.size()));
      break;
    case EntryMark::NotAnswering:
      m_state->setText(QStringLiteral("The device does not answer for this entry."));
      m_error->setText(check.reason);
      // When the device is not answering or the entry was not checked, the method returns before
      // any rows are added. The table stays empty and the reason shows as the error.
      return;
    case EntryMark::NotChecked:
      m_state->setText(QStringLiteral("Not checked."));
      m_error->setText(check.reason);
      return;
  }
  QList<QTreeWidgetItem *> items;
  for (const CheckedRow &row : check.rows) {
    QString index = row.index.isEmpty() ? QString() : oidToString(row.index);
    // With GetNext, the full OID of each row replaces its index in the first column.
    if (entry.useGetNext) index = oidToString(row.oid);
    QString shown = row.shown.text;
    if (!row.shown.note.isEmpty()) shown += QStringLiteral(" (") + row.shown.note + u')';
    items.push_back(new QTreeWidgetItem({index, snmpTypeName(row.first.type), rawText(row), shown}));
  }
  m_rows->addTopLevelItems(items);
  // The index column is shown only for tables and GetNext entries.
  m_rows->setColumnHidden(0, entry.kind != EntryKind::Table && !entry.useGetNext);
}

void EntryTestPanel::showError(const QString &text) {
  m_state->setText(QStringLiteral("Failed."));
  m_error->setText(text);
}

void EntryTestPanel::setWatching(bool watching) {
  // While watching, only Stop is enabled, so Test and Watch send no requests until watching ends.
  m_watch->setEnabled(!watching);
  m_stop->setEnabled(watching);
  m_test->setEnabled(!watching);
}

QString EntryTestPanel::stateText() const {
  return m_state->text();
}

QString EntryTestPanel::timingText() const {
  return m_timing->text();
}

QString EntryTestPanel::errorText() const {
  return m_error->text();
}
