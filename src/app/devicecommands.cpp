/*
 * Drives the Device menu's work from the GUI thread. Each test, watch reading or library check is
 * a DeviceJob whose finished signal lands in a matching handler here, which disposes of the job,
 * shows the outcome and calls updateActions. The three job pointers double as busy flags, so a
 * command refuses to start while its own job lives, and the watch timer's activity is the watching
 * flag. Test results feed watching: testEntry sets m_tested and each watch tick reads it. Check
 * results replace m_marks, which the tree reads through the mark provider set in the constructor
 * and which drive the answering-only filter and ticking.
 */
#include "devicecommands.h"

#include <QAction>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>

#include "devicedialog.h"
#include "devicesecrets.h"
#include "devicesettings.h"
#include "editorpanel.h"
#include "entryeditor.h"
#include "entrytestpanel.h"
#include "librarydocument.h"
#include "librarytreemodel.h"
#include "librarytreeview.h"
#include "mainwindow.h"
#include "oidentry.h"
#include "oidlibrary.h"
#include "userdialogs.h"
#include "valuechart.h"
#include "vetoselectionmodel.h"

namespace {

// A job ends inside its own signal: it goes once the signal has returned.
void dispose(std::unique_ptr<DeviceJob> &job) {
  // Releasing first empties the pointer at once, so the busy checks that test it read false inside
  // the handler, while the object itself lives until the event loop has returned past the emitting
  // signal. A null pointer does nothing.
  if (job) job.release()->deleteLater();
}

// Two decimals under ten seconds and one from there on: 1234 ms gives "1.23 s" and 12345 ms gives
// "12.3 s".
QString seconds(qint64 milliseconds) {
  return QString::number(double(milliseconds) / 1000.0, 'f', milliseconds < 10'000 ? 2 : 1) +
         QStringLiteral(" s");
}

}  // namespace

// The interval for difference readings starts from the stored setting and is written back only
// when the device dialog is accepted.
DeviceCommands::DeviceCommands(MainWindow &window, SettingsStore &settings, UserDialogs &dialogs,
                               std::unique_ptr<DeviceSecrets> secrets)
    : m_window(window),
      m_settings(settings),
      m_dialogs(dialogs),
      m_secrets(std::move(secrets)),
      m_interval(devicesettings::testInterval(settings)) {
  setObjectName(QStringLiteral("deviceCommands"));
  // The panel gets no parent here; setWidget hands it to the dock, which belongs to the window.
  m_panel = new EntryTestPanel;
  m_dock = new QDockWidget(QStringLiteral("Device Test"), &window);
  m_dock->setObjectName(QStringLiteral("deviceTestDock"));
  m_dock->setWidget(m_panel);
  window.addDockWidget(Qt::RightDockWidgetArea, m_dock);
  // Hidden until the first test shows it; hiding it again later stops any watching through the
  // visibilityChanged connection below.
  m_dock->hide();
  createActions();

  connect(m_panel, &EntryTestPanel::testRequested, this, &DeviceCommands::testEntry);
  connect(m_panel, &EntryTestPanel::watchRequested, this, &DeviceCommands::startWatching);
  connect(m_panel, &EntryTestPanel::stopRequested, this, &DeviceCommands::stopWatching);
  connect(m_dock, &QDockWidget::visibilityChanged, this, [this](bool visible) {
    if (!visible) stopWatching();
  });
  // Moving the tree's selection may end a watch that belongs to another entry.
  connect(window.tree()->vetoSelection(), &VetoSelectionModel::selectionMoved, this,
          &DeviceCommands::followSelection);
  connect(&m_watchTimer, &QTimer::timeout, this, &DeviceCommands::watchTick);
  // The tree asks this object for each entry's mark, and the lambda captures this, which is why
  // the destructor removes the provider.
  window.tree()->libraryModel()->setMarkProvider(
      [this](const OidEntry &entry, int role) { return m_marks.data(entry, role); });
  // Initial enablement: no tested entry, no marks and no job yet.
  updateActions();
}

DeviceCommands::~DeviceCommands() {
  // The jobs wait for their threads; the tree stops asking for marks.
  m_watchTimer.stop();
  m_window.tree()->libraryModel()->setMarkProvider({});
}

void DeviceCommands::createActions() {
  struct Row {
    Command command;
    const char *name;
    const char *text;
  };
  // Listed in menu order; each action is stored at its Command's index, so this order need not
  // match the enum's.
  static const Row rows[] = {
      {Command::ChooseDevice, "chooseDeviceAction", "&Device..."},
      {Command::TestEntry, "testEntryAction", "&Test Entry"},
      {Command::Watch, "watchEntryAction", "&Watch Entry"},
      {Command::StopWatching, "stopWatchingAction", "&Stop Watching"},
      {Command::CheckDevice, "checkDeviceAction", "&Check Library Against Device"},
      {Command::CheckWalkFile, "checkWalkFileAction", "Check Library Against Saved &Walk..."},
      {Command::AnsweringOnly, "answeringOnlyAction", "Show &Answering Entries Only"},
      {Command::TickAnswering, "tickAnsweringAction", "T&ick Answering Entries"},
      {Command::ClearMarks, "clearMarksAction", "Clear &Marks"},
  };
  // Before Help, which stays last.
  QMenuBar *bar = m_window.menuBar();
  auto *menu = new QMenu(QStringLiteral("De&vice"), bar);
  const QList<QAction *> menus = bar->actions();
  // insertMenu puts the menu before the given action, here the bar's last menu; with no menus yet,
  // the null action appends it.
  bar->insertMenu(menus.isEmpty() ? nullptr : menus.back(), menu);
  menu->setObjectName(QStringLiteral("deviceMenu"));
  for (const Row &row : rows) {
    // Parented to the window, which owns and deletes the actions.
    auto *action = new QAction(QString::fromLatin1(row.text), &m_window);
    action->setObjectName(QString::fromLatin1(row.name));
    m_actions[static_cast<std::size_t>(row.command)] = action;
    menu->addAction(action);
    // The separators split the menu into the single-entry group, the two library checks and the
    // mark commands.
    if (row.command == Command::StopWatching || row.command == Command::CheckWalkFile) menu->addSeparator();
  }
  action(Command::TestEntry)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
  action(Command::AnsweringOnly)->setCheckable(true);

  connect(action(Command::ChooseDevice), &QAction::triggered, this, [this] { chooseDevice(); });
  connect(action(Command::TestEntry), &QAction::triggered, this, &DeviceCommands::testEntry);
  connect(action(Command::Watch), &QAction::triggered, this, &DeviceCommands::startWatching);
  connect(action(Command::StopWatching), &QAction::triggered, this, &DeviceCommands::stopWatching);
  connect(action(Command::CheckDevice), &QAction::triggered, this, &DeviceCommands::checkAgainstDevice);
  connect(action(Command::CheckWalkFile), &QAction::triggered, this, &DeviceCommands::checkAgainstWalkFile);
  // Connected to toggled rather than triggered, so unchecking from clearMarks also drops the
  // filter.
  connect(action(Command::AnsweringOnly), &QAction::toggled, this, &DeviceCommands::showAnsweringOnly);
  connect(action(Command::TickAnswering), &QAction::triggered, this, &DeviceCommands::tickAnswering);
  connect(action(Command::ClearMarks), &QAction::triggered, this, &DeviceCommands::clearMarks);

  QToolBar *tools = m_window.addToolBar(QStringLiteral("Device"));
  tools->setObjectName(QStringLiteral("deviceToolBar"));
  tools->addAction(action(Command::TestEntry));
  tools->addAction(action(Command::Watch));
  tools->addAction(action(Command::CheckDevice));
}

// Called after every state change; it derives all enablement from the job pointers, the timer,
// m_tested and the marks, so no separate flag can fall out of step.
void DeviceCommands::updateActions() {
  const bool watching = isWatching();
  action(Command::TestEntry)->setEnabled(!isTesting() && !watching);
  // Watch needs an entry tested earlier, whether that test succeeded or not, and no test or watch
  // running.
  action(Command::Watch)->setEnabled(m_tested.has_value() && !watching && !isTesting());
  action(Command::StopWatching)->setEnabled(watching);
  action(Command::CheckDevice)->setEnabled(!isChecking());
  action(Command::CheckWalkFile)->setEnabled(!isChecking());
  // Stays enabled while checked even with no marks, so the user can still turn the filter off.
  action(Command::AnsweringOnly)
      ->setEnabled(!m_marks.isEmpty() || action(Command::AnsweringOnly)->isChecked());
  action(Command::TickAnswering)->setEnabled(m_marks.answeringCount() > 0);
  action(Command::ClearMarks)->setEnabled(!m_marks.isEmpty());
  m_panel->setWatching(watching);
  m_panel->testButton()->setEnabled(!isTesting() && !watching);
  // The panel's watch button mirrors the action, which is why the action is updated first.
  m_panel->watchButton()->setEnabled(action(Command::Watch)->isEnabled());
}

void DeviceCommands::report(const QString &text) {
  // Shown in the window's status bar for 15 seconds.
  m_window.statusBar()->showMessage(text, 15'000);
}

// --- The device ---

bool DeviceCommands::chooseDevice() {
  // The dialog is filled from the device in use, or else from the most recent one with whatever
  // secrets are stored for it. The result of fillSecrets is ignored because the user can type what
  // is missing.
  const std::vector<SnmpTarget> recent = devicesettings::recentDevices(m_settings);
  DeviceDialog dialog(recent, *m_secrets, &m_window);
  if (m_device) {
    dialog.setTarget(*m_device);
  } else if (!recent.empty()) {
    SnmpTarget last = recent.front();
    DeviceDialog::fillSecrets(last, *m_secrets);
    dialog.setTarget(last);
  }
  dialog.setInterval(m_interval);
  m_dialogs.runModal(dialog);
  // On cancel nothing changes: the device, interval and settings stay as they were.
  if (dialog.result() != QDialog::Accepted) return false;
  m_device = dialog.target();
  m_interval = dialog.interval();
  devicesettings::setTestInterval(m_settings, m_interval);
  devicesettings::rememberDevice(m_settings, *m_device);
  // The secrets go to DeviceSecrets through keepSecrets.
  DeviceDialog::keepSecrets(*m_device, *m_secrets);
  report(QStringLiteral("Device: ") + devicesettings::deviceLabel(*m_device));
  return true;
}

bool DeviceCommands::ensureDevice() {
  if (m_device) return true;
  // The last device of an earlier run, when its secrets are at hand; otherwise the user is
  // asked, once in this run.
  const std::vector<SnmpTarget> recent = devicesettings::recentDevices(m_settings);
  if (!recent.empty()) {
    SnmpTarget last = recent.front();
    // fillSecrets returns true only when every secret that this version and these protocols need
    // was found.
    if (DeviceDialog::fillSecrets(last, *m_secrets)) {
      m_device = last;
      return true;
    }
  }
  return chooseDevice();
}

// --- Testing one entry ---

std::optional<CheckEntry> DeviceCommands::editedEntry() const {
  const EditorPanel &panel = m_window.panel();
  // There is nothing to test when the editor shows no entry.
  if (panel.mode() == EditorPanel::Mode::Empty) return std::nullopt;
  // The editor's fields as they stand, applied or not.
  OidEntry entry = panel.entry() ? *panel.entry() : OidEntry();
  // storeFields overlays the editor's fields onto the copy, so the test sees unapplied edits while
  // the document stays unchanged.
  m_window.editor()->storeFields(entry);
  entry.name = m_window.editor()->composedName();
  // std::as_const selects the const library accessor, so the conversion only reads the document.
  return checkEntryOf(entry, std::as_const(m_window.document()).library());
}

void DeviceCommands::testEntry() {
  // Ignored while a test runs; the action and the button are disabled then as well.
  if (isTesting()) return;
  std::optional<CheckEntry> entry = editedEntry();
  if (!entry) {
    report(QStringLiteral("Select an entry to test."));
    return;
  }
  // May open the device dialog; a cancel there ends the test quietly.
  if (!ensureDevice()) return;
  // A running watch is stopped first, because the tested entry is about to change.
  stopWatching();
  m_dock->show();
  m_dock->raise();
  m_panel->showStarted(*entry, targetAddress(*m_device));
  // Recorded before the result arrives, so Watch becomes available for this entry even if the test
  // fails.
  m_tested = *entry;
  // Difference values need two readings taken interval seconds apart inside the job; other modes
  // read once with 0. For example, with an interval of 5 a Difference entry waits 5 s between its
  // readings.
  const double interval = entry->display.mode == ValueMode::Difference ? m_interval : 0;
  m_testJob = std::make_unique<DeviceJob>(*m_device, std::vector<CheckEntry>{*entry}, interval);
  connect(m_testJob.get(), &DeviceJob::progress, this,
          [this, entry = *entry](int done, int total) { showTestProgress(entry, done, total); });
  connect(m_testJob.get(), &DeviceJob::finished, this,
          [this, entry = *entry](const DeviceJob::Outcome &outcome) { testFinishedWith(entry, outcome); });
  m_testJob->start();
  updateActions();
}

void DeviceCommands::showTestProgress(const CheckEntry &entry, int done, int total) {
  // Between the first and second reading of a difference test the panel says it is waiting; done
  // == total means the last reading is in.
  if (entry.display.mode == ValueMode::Difference && done < total)
    m_panel->showState(QStringLiteral("Waiting %1 s for the second reading...").arg(m_interval));
}

void DeviceCommands::testFinishedWith(const CheckEntry &entry, const DeviceJob::Outcome &outcome) {
  dispose(m_testJob);
  const LibraryCheckResult &result = outcome.result;
  // The order matters: a job failure wins, then a stop before the source answered, then a result.
  // With none of these, the panel keeps its started state.
  if (!outcome.failure.isEmpty()) {
    m_panel->showError(outcome.failure);
  } else if (result.stoppedBy && !result.sourceAnswered) {
    m_panel->showError(result.stoppedBy->message());
  } else if (!result.entries.empty()) {
    m_panel->showResult(entry, result.entries.front(), QDateTime::currentDateTime(), outcome.milliseconds);
    // The device is remembered only once it has answered, so an unreachable host is not stored.
    if (result.sourceAnswered) devicesettings::rememberDevice(m_settings, *m_device);
  }
  updateActions();
  Q_EMIT testFinished();
}

// --- Watching ---

void DeviceCommands::startWatching() {
  // Needs an entry tested earlier, no watch running and a device.
  if (!m_tested || isWatching() || !m_device) return;
  // A new watch starts its difference from scratch, with an empty chart.
  m_lastReading.clear();
  m_panel->chart()->clear();
  QString unit = m_tested->display.units;
  // Differences are plotted per second: units "octets" become "octets/s".
  if (m_tested->display.mode == ValueMode::Difference) unit += QStringLiteral("/s");
  m_panel->chart()->setUnit(unit);
  // At least 100 ms between ticks: an interval of 0 gives 100 ms and 2.5 s gives 2500 ms.
  m_watchTimer.start(int(qMax(m_interval, 0.1) * 1000));
  // isWatching is already true here, so the actions switch before the first reading.
  updateActions();
  // The first reading is taken now instead of after one interval.
  watchTick();
}

void DeviceCommands::stopWatching() {
  if (!isWatching()) return;
  m_watchTimer.stop();
  // A job in flight is cancelled; its finished handler still disposes of it and, with the timer
  // stopped, shows nothing.
  if (m_watchJob) m_watchJob->cancel();
  m_panel->showState(QStringLiteral("Watching stopped."));
  updateActions();
}

void DeviceCommands::followSelection() {
  // Watching belongs to one entry: another selection ends it.
  if (isWatching() && m_tested && m_window.editor()->composedName() != m_tested->name) stopWatching();
}

void DeviceCommands::watchTick() {
  // A tick is skipped while the previous reading still runs, so a slow device lowers the rate
  // instead of stacking jobs.
  if (m_watchJob || !m_tested || !m_device) return;
  // One reading per tick; a difference is worked out here from the reading before.
  m_watchJob = std::make_unique<DeviceJob>(*m_device, std::vector<CheckEntry>{*m_tested}, 0);
  connect(m_watchJob.get(), &DeviceJob::finished, this, &DeviceCommands::watchFinishedWith);
  m_watchJob->start();
}

void DeviceCommands::watchFinishedWith(const DeviceJob::Outcome &outcome) {
  dispose(m_watchJob);
  // Results that arrive after stopWatching are dropped.
  if (!isWatching() || !m_tested) return;
  const LibraryCheckResult &result = outcome.result;
  // On any failure the error is shown and m_lastReading is kept, so the next good reading still
  // takes its difference against the last good one.
  if (!outcome.failure.isEmpty() || (result.stoppedBy && !result.sourceAnswered) || result.entries.empty()) {
    m_panel->showError(outcome.failure.isEmpty() && result.stoppedBy ? result.stoppedBy->message()
                                                                     : outcome.failure);
    return;
  }
  const QDateTime now = QDateTime::currentDateTime();
  EntryCheck check = result.entries.front();
  const bool difference = m_tested->display.mode == ValueMode::Difference;
  // The raw readings are copied before check.rows is rewritten, so the next tick takes its
  // difference against raw values, not computed ones.
  const std::vector<CheckedRow> readings = check.rows;
  bool shown = !difference;
  if (difference && !m_lastReading.empty()) {
    // Seconds since the previous good reading, by the wall clock: readings 2500 ms apart give 2.5.
    const double elapsed = double(m_lastReadingTime.msecsTo(now)) / 1000.0;
    for (CheckedRow &row : check.rows) {
      const auto before = std::find_if(m_lastReading.begin(), m_lastReading.end(),
                                       [&](const CheckedRow &old) { return old.oid == row.oid; });
      // A row with no earlier reading under the same OID keeps its raw value this time.
      if (before == m_lastReading.end()) continue;
      // The row now holds the earlier reading in first and this one in second, and showValue works
      // the displayed value out of both over elapsed.
      row.second = row.first;
      row.first = before->first;
      row.seconds = elapsed;
      row.shown = showValue(m_tested->display, row.first, &*row.second, elapsed);
      shown = true;
    }
  }
  m_lastReading = readings;
  m_lastReadingTime = now;
  // A difference watch has nothing to show on its first reading, or when no row matched an earlier
  // one.
  if (difference && !shown) {
    m_panel->showState(QStringLiteral("Watching: waiting %1 s for the second reading...").arg(m_interval));
  } else {
    m_panel->showResult(*m_tested, check, now, outcome.milliseconds);
    m_panel->showState(QStringLiteral("Watching every %1 s.").arg(m_interval));
    // The chart plots only the first row, and only when its shown value is a number.
    if (!check.rows.empty() && check.rows.front().shown.number)
      m_panel->chart()->addPoint(now, *check.rows.front().shown.number);
  }
  Q_EMIT watchReading();
}

// --- Checking the library ---

void DeviceCommands::checkAgainstDevice() {
  // ensureDevice may open the dialog; cancelling it starts no check.
  if (isChecking() || !ensureDevice()) return;
  // The entries are converted from the document now, so edits made while the check runs do not
  // reach it. They are also kept for the counts in the progress and result text.
  m_checkedEntries = checkEntriesOf(std::as_const(m_window.document()).library());
  // The interval lets difference entries take their two readings.
  startCheck(std::make_unique<DeviceJob>(*m_device, m_checkedEntries, m_interval), targetAddress(*m_device));
}

void DeviceCommands::checkAgainstWalkFile() {
  if (isChecking()) return;
  const QString file = m_dialogs.openFileName(
      &m_window, {QStringLiteral("Check Library Against Saved Walk"), QString(), QString(),
                  QStringLiteral("Saved walks (*.walk *.snmpwalk *.txt *.snmprec);;All files (*)")});
  // An empty name means the file dialog was cancelled.
  if (file.isEmpty()) return;
  m_checkedEntries = checkEntriesOf(std::as_const(m_window.document()).library());
  // This job reads the saved walk file, so no device is needed.
  startCheck(std::make_unique<DeviceJob>(file, m_checkedEntries), file);
}

void DeviceCommands::startCheck(std::unique_ptr<DeviceJob> job, const QString &source) {
  m_checkJob = std::move(job);
  // With setBuildsMarks, the outcome carries the marks that checkFinishedWith installs.
  m_checkJob->setBuildsMarks(true);
  // With a range of 0 to 0 the dialog shows a busy indicator until the first progress signal sets
  // a maximum.
  m_progress = new QProgressDialog(
      QStringLiteral("Checking %1 entries against %2...").arg(m_checkedEntries.size()).arg(source),
      QStringLiteral("Cancel"), 0, 0, &m_window);
  m_progress->setObjectName(QStringLiteral("deviceCheckProgress"));
  m_progress->setWindowTitle(QStringLiteral("Check Library"));
  // The editor stays in use meanwhile: the check works on copies of the entries.
  m_progress->setWindowModality(Qt::NonModal);
  // Neither auto close nor auto reset: the dialog stays up until checkFinishedWith deletes it,
  // even when done reaches total.
  m_progress->setAutoClose(false);
  m_progress->setAutoReset(false);
  // Shown at once instead of after the default delay.
  m_progress->setMinimumDuration(0);
  connect(m_progress, &QProgressDialog::canceled, m_checkJob.get(), &DeviceJob::cancel);
  // The progress dialog is the context, so this connection ends if the dialog is deleted first.
  connect(m_checkJob.get(), &DeviceJob::progress, m_progress, [progress = m_progress](int done, int total) {
    progress->setMaximum(total);
    progress->setValue(done);
  });
  connect(m_checkJob.get(), &DeviceJob::finished, this, &DeviceCommands::checkFinishedWith);
  m_progress->show();
  m_checkJob->start();
  updateActions();
}

void DeviceCommands::checkFinishedWith(const DeviceJob::Outcome &outcome) {
  dispose(m_checkJob);
  // m_progress is a QPointer, so it is null if the dialog was already destroyed.
  if (m_progress) m_progress->deleteLater();
  m_progress = nullptr;
  const LibraryCheckResult &result = outcome.result;
  // A user cancel is told apart from other stops, so it gets a status message instead of a warning
  // box.
  const bool cancelled = result.stoppedBy && result.stoppedBy->kind() == SnmpError::Kind::Cancelled;
  if (!outcome.failure.isEmpty()) {
    m_dialogs.message(&m_window, QMessageBox::Warning, outcome.failure, QMessageBox::Ok);
  } else if (cancelled) {
    report(QStringLiteral("The check against %1 was cancelled.").arg(outcome.source));
  } else if (result.stoppedBy && !result.sourceAnswered) {
    m_dialogs.message(&m_window, QMessageBox::Warning, result.stoppedBy->message(), QMessageBox::Ok);
  } else {
    // Marks are replaced only by a completed check; failures and cancels keep the earlier marks.
    m_marks.setResult(outcome.marks, outcome.source);
    m_window.tree()->libraryModel()->marksChanged();
    // Applied again so the filter follows the new marks.
    if (action(Command::AnsweringOnly)->isChecked()) showAnsweringOnly(true);
    // The device is remembered only when this check sent it at least one request and it answered.
    if (result.sourceAnswered && result.requests > 0 && m_device)
      devicesettings::rememberDevice(m_settings, *m_device);
    // The two-argument arg fills %3 and %4 in one step, then %5 gets the request count, e.g. "12
    // of 40 entries answer on walk.txt (3.25 s, 57 requests)".
    report(QStringLiteral("%1 of %2 entries answer on %3 (%4, %5 requests).")
               .arg(m_marks.answeringCount())
               .arg(m_checkedEntries.size())
               .arg(outcome.source, seconds(outcome.milliseconds))
               .arg(result.requests));
  }
  // The copies were needed only for this check's counts.
  m_checkedEntries.clear();
  updateActions();
  Q_EMIT checkFinished();
}

void DeviceCommands::showAnsweringOnly(bool only) {
  if (only) {
    // The condition reads m_marks each time it is asked.
    m_window.setFilterCondition([this](const OidEntry &entry) { return m_marks.answers(entry); });
  } else {
    // An empty condition removes the filter.
    m_window.setFilterCondition({});
  }
  updateActions();
}

void DeviceCommands::tickAnswering() {
  // Ticks every entry that the current marks say answered.
  m_window.tickEntries([this](const OidEntry &entry) { return m_marks.answers(entry); });
}

void DeviceCommands::forgetLibrary() {
  // Watching stops first, since the watched entry belongs to the old library.
  stopWatching();
  clearMarks();
}

void DeviceCommands::clearMarks() {
  m_marks.clear();
  // Unchecking emits toggled, which removes the answering-only filter through showAnsweringOnly
  // before the tree hears that the marks changed.
  if (action(Command::AnsweringOnly)->isChecked()) action(Command::AnsweringOnly)->setChecked(false);
  m_window.tree()->libraryModel()->marksChanged();
  updateActions();
}
