// The check of a 50,000-entry library, against the test agent (Debian's snmpd on 127.0.0.1) or
// against a generated saved walk. Reports the time, the walks and requests, and the peak memory
// of the process.
//
//   build/bin/bench_probe             against the test agent: one entry per variable the agent
//                                     serves (an exact instance each), the rest generated tables
//                                     of 20 columns under a subtree the agent lacks
//   build/bin/bench_probe --walk      against a generated walk: 2,000 tables of 20 columns, half
//                                     the columns with 10 rows; 1,000 groups of 10 scalars, half
//                                     answering
#include <QElapsedTimer>
#include <QStringList>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

#include "librarycheck.h"
#include "oidlibrary.h"
#include "snmpsession.h"
#include "testagent.h"
#include "walkfile.h"
#include "walkfilesource.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kEntries = 50'000;
constexpr int kColumns = 20;

double peakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024;
}

void addEntry(OidLibrary &library, const QString &name, const QString &oid, EntryKind kind, ValueMode mode) {
  auto *entry = new OidEntry;
  entry->name = name;
  entry->oid = oid;
  entry->kind = kind;
  entry->valueMode = mode;
  library.add(std::unique_ptr<OidEntry>(entry));
}

// Tables of kColumns columns under 1.3.6.1.4.1.`enterprise`, until the library holds kEntries.
void fillWithTables(OidLibrary &library, int enterprise, QByteArray *walk, int rowsPerTable) {
  for (int t = 1; library.count() < kEntries; ++t) {
    const QByteArray row =
        "1.3.6.1.4.1." + QByteArray::number(enterprise) + '.' + QByteArray::number(t) + ".1.1";
    for (int c = 1; c <= kColumns && library.count() < kEntries; ++c) {
      const QByteArray column = row + '.' + QByteArray::number(c);
      addEntry(library, u"BENCH-MIB|table "_s + QString::number(t) + u"|column "_s + QString::number(c),
               QString::fromLatin1(column), EntryKind::Table,
               c % 4 == 0 ? ValueMode::Difference : ValueMode::Absolute);
      if (!walk || c % 2 == 0) continue;
      for (int r = 1; r <= rowsPerTable; ++r)
        *walk +=
            '.' + column + '.' + QByteArray::number(r) + " = Counter32: " + QByteArray::number(r * c) + '\n';
    }
  }
}

void report(const OidLibrary &library, const LibraryCheckResult &result, qint64 ms) {
  int answering = 0, notAnswering = 0;
  for (const EntryCheck &check : result.entries) {
    answering += check.mark == EntryMark::Answering;
    notAnswering += check.mark == EntryMark::NotAnswering;
  }
  std::printf(
      "check of %d entries: %lld ms, %d walks, %d requests; %d answering, %d not answering, %d not checked\n",
      library.count(), ms, result.walks, result.requests, answering, notAnswering,
      library.count() - answering - notAnswering);
  if (result.stoppedBy) std::printf("stopped: %s\n", result.stoppedBy->what());
  std::printf("peak memory: %.1f MB\n", peakMegabytes());
}

int againstWalk() {
  QElapsedTimer clock;
  clock.start();
  OidLibrary library;
  QByteArray walk;
  const int scalarGroups = 1000, scalarsPerGroup = 10;
  for (int g = 1; g <= scalarGroups; ++g)
    for (int s = 1; s <= scalarsPerGroup; ++s) {
      const QByteArray oid =
          "1.3.6.1.4.1.88888." + QByteArray::number(g) + '.' + QByteArray::number(s) + ".0";
      addEntry(library, u"BENCH-MIB|group "_s + QString::number(g) + u"|scalar "_s + QString::number(s),
               QString::fromLatin1(oid), EntryKind::Direct, ValueMode::String);
      if (s % 2) walk += '.' + oid + " = STRING: \"value " + QByteArray::number(s) + "\"\n";
    }
  fillWithTables(library, 99999, &walk, 10);
  std::printf("generated in %lld ms\n", clock.restart());

  WalkFileContents contents = parseWalkText(walk);
  std::printf("walk file: %zu variables, %.1f MB read in %lld ms\n", contents.rows.size(),
              double(walk.size()) / 1e6, clock.restart());
  walk = QByteArray();
  WalkFileSource source(std::move(contents.rows), u"generated walk"_s);
  const std::vector<CheckEntry> entries = checkEntriesOf(library);
  CheckOptions options;
  options.intervalSeconds = 0;
  const LibraryCheckResult result = checkLibrary(entries, source, options);
  report(library, result, clock.elapsed());
  return 0;
}

int againstAgent() {
  TestAgent agent;
  if (const QString why = agent.start(); !why.isEmpty()) {
    std::fprintf(stderr, "no test agent: %s\n", qPrintable(why));
    return 1;
  }
  initializeSnmpLibrary();
  SnmpTarget target = agent.target(SnmpTarget::Version::V2c);
  target.timeoutSeconds = 2;
  target.retries = 1;

  // What the agent serves, learnt with one walk, becomes the answering part of the library.
  OidLibrary library;
  {
    SnmpSession session(target);
    const WalkResult all = session.walk({1, 3, 6, 1, 2, 1}, kEntries / 2);
    for (const VarBind &row : all.rows)
      addEntry(library,
               u"MIB-2|"_s + oidToString(row.oid.first(row.oid.size() - 1)) + u'|' + oidToString(row.oid),
               oidToString(row.oid), EntryKind::Direct, ValueMode::Absolute);
    std::printf("agent: %d variables under MIB-2\n", library.count());
  }
  // Under an enterprise number after the agent's own test subtree (1.3.6.1.4.1.99999, answered by a
  // script): the walk of a table the agent lacks is then one request, answered from snmpd itself.
  fillWithTables(library, 123456, nullptr, 0);

  SnmpSession session(target);
  const std::vector<CheckEntry> entries = checkEntriesOf(library);
  CheckOptions options;
  options.intervalSeconds = 0;
  QElapsedTimer clock;
  clock.start();
  const LibraryCheckResult result = checkLibrary(entries, session, options);
  report(library, result, clock.elapsed());
  return 0;
}

}  // namespace

int main(int argc, char *argv[]) {
  const bool walk = argc > 1 && QByteArray(argv[1]) == "--walk";
  return walk ? againstWalk() : againstAgent();
}
