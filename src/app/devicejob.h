#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "checkentry.h"
#include "devicemarks.h"
#include "librarycheck.h"
#include "snmptarget.h"
#include "walkfile.h"

class QThread;
class SnmpSession;

// One check of entries against a device or a saved walk, run on a thread of its own so the
// window keeps repainting and taking input however slow or silent the device is. The SNMP
// session is opened and used on that thread only; cancel() reaches it from the window's thread.
// progress() and finished() arrive on the thread the job was created on. A job runs once;
// destroying a running job cancels it and waits for its thread.
class DeviceJob final : public QObject {
  Q_OBJECT

public:
  struct Outcome {
    LibraryCheckResult result;
    qint64 milliseconds = 0;  // the whole check, the interval of a difference entry included
    QString failure;          // the session could not be opened, or the walk file not read
    QString source;           // the device's address or the walk file's name
    // The marks of the entries, when the job was asked for them (see setBuildsMarks).
    std::shared_ptr<const DeviceMarks::Table> marks;
  };

  // Against a device.
  DeviceJob(SnmpTarget target, std::vector<CheckEntry> entries, double intervalSeconds,
            QObject *parent = nullptr);
  // Against a saved walk (read on the job's thread too).
  DeviceJob(QString walkFile, std::vector<CheckEntry> entries, QObject *parent = nullptr);
  ~DeviceJob() override;
  Q_DISABLE_COPY_MOVE(DeviceJob)

  // The job also turns its result into marks for the tree, on its own thread.
  void setBuildsMarks(bool builds) { m_buildsMarks = builds; }
  void start();
  // Stops the check before its next request and cuts a request in progress short.
  void cancel();
  bool isRunning() const { return m_running; }

Q_SIGNALS:
  // After each walk: the walks done and planned.
  void progress(int done, int total);
  void finished(const DeviceJob::Outcome &outcome);

private:
  Outcome run();

  SnmpTarget m_target;
  QString m_walkFile;
  std::vector<CheckEntry> m_entries;
  double m_interval = 0;
  std::atomic_bool m_cancel{false};
  std::mutex m_sessionLock;  // guards m_session against cancel() while it is opened or closed
  SnmpSession *m_session = nullptr;
  QThread *m_thread = nullptr;
  bool m_running = false;
  bool m_buildsMarks = false;
};
