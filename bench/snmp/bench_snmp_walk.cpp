// Walks the test agent's MIB-2 (1.3.6.1.2.1: system, interfaces, ip, tcp, udp... as snmpd serves
// them) with SnmpSession (v2c, GETBULK, 25 repetitions) and with
// `snmpbulkwalk -v2c -Cr25 -On`, alternating, several runs each, and prints the median times and
// their ratio. snmpbulkwalk is a whole process: its start is timed as well, and shown apart (a
// walk of an empty subtree) so the difference can be read both ways.
//
//   bench_snmp_walk [RUNS]    (default 15)

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "snmperror.h"
#include "snmpsession.h"
#include "testagent.h"

namespace {

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

struct ToolRun {
  double ms = 0;
  int lines = 0;
};

ToolRun runSnmpBulkWalk(const TestAgent &agent, const QString &subtree) {
  QProcess process;
  const QStringList arguments = {QStringLiteral("-v2c"),
                                 QStringLiteral("-c"),
                                 TestAgent::community(),
                                 QStringLiteral("-Cr25"),
                                 QStringLiteral("-On"),
                                 QStringLiteral("127.0.0.1:") + QString::number(agent.port()),
                                 subtree};
  QElapsedTimer clock;
  clock.start();
  process.start(QStringLiteral("snmpbulkwalk"), arguments);
  process.waitForFinished(60'000);
  ToolRun run;
  run.ms = double(clock.nsecsElapsed()) / 1e6;
  run.lines = int(process.readAllStandardOutput().count('\n'));
  return run;
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 15;
  if (QStandardPaths::findExecutable(QStringLiteral("snmpbulkwalk")).isEmpty()) {
    std::fprintf(stderr, "snmpbulkwalk is not installed (Debian package snmp)\n");
    return 2;
  }
  TestAgent agent;
  if (const QString error = agent.start(); !error.isEmpty()) {
    std::fprintf(stderr, "test agent: %s\n", qPrintable(error));
    return 2;
  }
  initializeSnmpLibrary();
  SnmpTarget target = agent.target(SnmpTarget::Version::V2c);
  target.timeoutSeconds = 2;
  target.retries = 1;
  target.maxRepetitions = 25;
  const Oid mib2{1, 3, 6, 1, 2, 1};

  std::vector<double> ours, theirs, theirStart;
  std::size_t ourRows = 0;
  int theirRows = 0, ourRequests = 0;
  try {
    // One untimed round each, so caches on both sides are warm.
    SnmpSession(target).walk(mib2, 1'000'000);
    runSnmpBulkWalk(agent, QStringLiteral("1.3.6.1.2.1"));
    for (int i = 0; i < runs; ++i) {
      QElapsedTimer clock;
      clock.start();
      SnmpSession session(target);  // a new session each time, as a poll would open one
      const WalkResult walk = session.walk(mib2, 1'000'000);
      ours.push_back(double(clock.nsecsElapsed()) / 1e6);
      ourRows = walk.rows.size();
      ourRequests = session.requestCount();

      const ToolRun tool = runSnmpBulkWalk(agent, QStringLiteral("1.3.6.1.2.1"));
      theirs.push_back(tool.ms);
      theirRows = tool.lines;
      theirStart.push_back(runSnmpBulkWalk(agent, QStringLiteral("1.3.6.1.2.1.999999")).ms);
    }
  } catch (const SnmpError &e) {
    std::fprintf(stderr, "walk failed: %s\n", qPrintable(e.message()));
    return 1;
  }

  const double ourMs = median(ours), theirMs = median(theirs), startMs = median(theirStart);
  std::printf("MIB-2 walk of the test agent, median of %d runs\n", runs);
  std::printf("  SnmpSession (GETBULK x25):       %8.2f ms  %zu rows, %d requests\n", ourMs, ourRows,
              ourRequests);
  std::printf("  snmpbulkwalk -v2c -Cr25 -On:     %8.2f ms  %d lines (a whole process)\n", theirMs,
              theirRows);
  std::printf("    of which its start (empty walk): %6.2f ms\n", startMs);
  std::printf("  ratio ours / snmpbulkwalk:       %8.2f\n", theirMs > 0 ? ourMs / theirMs : 0.0);
  std::printf("  ratio ours / (snmpbulkwalk - start): %5.2f\n",
              theirMs - startMs > 0 ? ourMs / (theirMs - startMs) : 0.0);
  return 0;
}
