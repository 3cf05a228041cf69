#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "checkentry.h"
#include "devicejob.h"
#include "devicemarks.h"
#include "snmptarget.h"

class DeviceSecrets;
class EntryTestPanel;
class MainWindow;
class QAction;
class QDockWidget;
class SettingsStore;
class UserDialogs;

// The Device menu: which device the editor talks to (DeviceDialog, with the recent devices in
// the settings and their secrets in DeviceSecrets); testing the entry in the editor panel, with
// its edits whether applied or not, in the test panel (a dock beside the editor); watching it,
// with the chart; and checking the whole library against the device or a saved walk, which marks
// the tree's entries, can narrow the tree to the answering entries and tick them for the partial
// save. Every exchange with a device runs on a DeviceJob's thread.
class DeviceCommands final : public QObject {
  Q_OBJECT

public:
  enum class Command {
    ChooseDevice,
    TestEntry,
    Watch,
    StopWatching,
    CheckDevice,
    CheckWalkFile,
    AnsweringOnly,
    TickAnswering,
    ClearMarks,
  };
  static constexpr int kCommandCount = static_cast<int>(Command::ClearMarks) + 1;

  // Adds the menu, the toolbar and the dock to `window`, which must outlive this object (it owns
  // it and destroys it first), as must settings and dialogs.
  DeviceCommands(MainWindow &window, SettingsStore &settings, UserDialogs &dialogs,
                 std::unique_ptr<DeviceSecrets> secrets);
  ~DeviceCommands() override;
  Q_DISABLE_COPY_MOVE(DeviceCommands)

  QAction *action(Command command) const { return m_actions[static_cast<std::size_t>(command)]; }
  EntryTestPanel *testPanel() const { return m_panel; }
  QDockWidget *testDock() const { return m_dock; }
  QProgressDialog *progressDialog() const { return m_progress; }
  const DeviceMarks &marks() const { return m_marks; }
  bool isTesting() const { return m_testJob != nullptr; }
  bool isChecking() const { return m_checkJob != nullptr; }
  bool isWatching() const { return m_watchTimer.isActive(); }
  double interval() const { return m_interval; }

  // Device > Device...: false when the user cancels.
  bool chooseDevice();
  void testEntry();
  void startWatching();
  void stopWatching();
  void checkAgainstDevice();
  void checkAgainstWalkFile();
  void showAnsweringOnly(bool only);
  void tickAnswering();
  void clearMarks();
  // Another library replaces the document: its marks and the watched entry go.
  void forgetLibrary();

Q_SIGNALS:
  void testFinished();
  void watchReading();
  void checkFinished();

private:
  void createActions();
  bool ensureDevice();
  std::optional<CheckEntry> editedEntry() const;
  void testFinishedWith(const CheckEntry &entry, const DeviceJob::Outcome &outcome);
  void showTestProgress(const CheckEntry &entry, int done, int total);
  void watchTick();
  void watchFinishedWith(const DeviceJob::Outcome &outcome);
  void followSelection();
  void startCheck(std::unique_ptr<DeviceJob> job, const QString &source);
  void checkFinishedWith(const DeviceJob::Outcome &outcome);
  void updateActions();
  void report(const QString &text);

  MainWindow &m_window;
  SettingsStore &m_settings;
  UserDialogs &m_dialogs;
  std::unique_ptr<DeviceSecrets> m_secrets;
  std::optional<SnmpTarget> m_device;  // with its secrets, in memory only
  double m_interval;
  std::array<QAction *, kCommandCount> m_actions{};
  QDockWidget *m_dock = nullptr;
  EntryTestPanel *m_panel = nullptr;
  DeviceMarks m_marks;

  std::unique_ptr<DeviceJob> m_testJob;
  std::optional<CheckEntry> m_tested;  // the entry last tested, which Watch keeps reading

  QTimer m_watchTimer;
  std::unique_ptr<DeviceJob> m_watchJob;
  std::vector<CheckedRow> m_lastReading;
  QDateTime m_lastReadingTime;

  std::unique_ptr<DeviceJob> m_checkJob;
  std::vector<CheckEntry> m_checkedEntries;
  QPointer<QProgressDialog> m_progress;
};
