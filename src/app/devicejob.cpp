/*
 * Runs one library check on a QThread made by start(). run() reads a walk file or opens an
 * SnmpSession, hands it to checkLibrary() with the cancel flag and a throttled progress callback,
 * and packs the result, the elapsed time and any Error message into an Outcome. Progress and the
 * outcome are posted back with queued invokeMethod calls, so both signals fire on the thread the
 * job belongs to. m_sessionLock lets cancel() on that thread reach the session, which lives on the
 * worker's stack, only while run() has it registered.
 */
#include "devicejob.h"

#include <QFileInfo>
#include <QPointer>
#include <QThread>

#include "snmperror.h"
#include "snmpsession.h"
#include "walkfilesource.h"

namespace {

// The shortest gap between two progress reports, in milliseconds.
constexpr qint64 kProgressMs = 50;

}  // namespace

DeviceJob::DeviceJob(SnmpTarget target, std::vector<CheckEntry> entries, double intervalSeconds,
                     QObject *parent)
    : QObject(parent),
      m_target(std::move(target)),
      m_entries(std::move(entries)),
      m_interval(intervalSeconds) {}

DeviceJob::DeviceJob(QString walkFile, std::vector<CheckEntry> entries, QObject *parent)
    : QObject(parent), m_walkFile(std::move(walkFile)), m_entries(std::move(entries)) {}

DeviceJob::~DeviceJob() {
  // A job that was never started has no thread to stop or wait for.
  if (!m_thread) return;
  cancel();
  m_thread->wait();
  delete m_thread;
}

void DeviceJob::start() {
  // A second start() is ignored, so a job runs at most once.
  if (m_thread) return;
  m_running = true;
  initializeSnmpLibrary();
  m_thread = QThread::create([this] {
    Outcome outcome = run();
    // Delivered on the job's own thread; a job destroyed meanwhile waits for this thread first,
    // and the queued call dies with it.
    QMetaObject::invokeMethod(
        this,
        [this, outcome = std::move(outcome)] {
          m_running = false;
          Q_EMIT finished(outcome);
        },
        Qt::QueuedConnection);
  });
  m_thread->start();
}

void DeviceJob::cancel() {
  m_cancel = true;
  // Holding the lock makes the check and the call one step against run() registering or
  // unregistering the session. Without it, cancel() could call into a session that run() is just
  // destroying.
  const std::lock_guard lock(m_sessionLock);
  if (m_session) m_session->cancel();
}

DeviceJob::Outcome DeviceJob::run() {
  Outcome outcome;
  QElapsedTimer clock;
  clock.start();
  CheckOptions options;
  options.intervalSeconds = m_interval;
  options.cancel = &m_cancel;
  // At most one report per kProgressMs: a flood of posted reports holds back the window's timers
  // and repaints while the events queued before them are handled.
  QElapsedTimer sinceReport;
  sinceReport.start();
  bool reported = false;
  options.progress = [&, this](int done, int total) {
    // The first report and the final one (done == total) always go out. Between them, a report
    // closer than kProgressMs to the last one is dropped: 3 of 10 arriving 20 ms after a report is
    // skipped, but 10 of 10 is sent.
    if (reported && done < total && sinceReport.elapsed() < kProgressMs) return;
    reported = true;
    sinceReport.restart();
    QMetaObject::invokeMethod(
        this, [this, done, total] { Q_EMIT progress(done, total); }, Qt::QueuedConnection);
  };
  try {
    if (!m_walkFile.isEmpty()) {
      outcome.source = QFileInfo(m_walkFile).fileName();
      WalkFileContents walk = readWalkFile(m_walkFile);
      WalkFileSource source(std::move(walk.rows), outcome.source);
      outcome.result = checkLibrary(m_entries, source, options);
    } else {
      outcome.source = targetAddress(m_target);
      SnmpSession session(m_target);
      {
        const std::lock_guard lock(m_sessionLock);
        m_session = &session;
        // A cancel() that came before registration set only m_cancel; this passes it on to the new
        // session.
        if (m_cancel) session.cancel();
      }
      outcome.result = checkLibrary(m_entries, session, options);
      const std::lock_guard lock(m_sessionLock);
      m_session = nullptr;
    }
  } catch (const Error &e) {
    // An Error thrown inside the try block leaves the pointer set after the session has gone out
    // of scope, so it is cleared here.
    const std::lock_guard lock(m_sessionLock);
    m_session = nullptr;
    outcome.failure = e.message();
  }
  // Marks are built only for a check that ended without failure; a failed outcome carries none.
  if (m_buildsMarks && outcome.failure.isEmpty())
    outcome.marks = DeviceMarks::tableOf(m_entries, outcome.result);
  outcome.milliseconds = clock.elapsed();
  return outcome;
}
