// The check of a large library: a generated library of 50,000 entries (2,000 tables of 20
// columns, 1,000 groups of 10 scalars) against a generated saved walk of it, where half the
// columns have 10 rows and half the scalars answer. Reports the time of each step, the walks
// and requests, and the peak memory of the process.
//
//   build/bin/bench_probe [--tables N] [--rows N]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

using namespace Qt::Literals::StringLiterals;

#include "librarycheck.h"
#include "oidlibrary.h"
#include "walkfile.h"
#include "walkfilesource.h"

namespace {

long peakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char *argv[]) {
  int tables = 2000, rowsPerTable = 10;
  for (int i = 1; i + 1 < argc; i += 2) {
    const QByteArray option(argv[i]);
    if (option == "--tables") tables = atoi(argv[i + 1]);
    else if (option == "--rows") rowsPerTable = atoi(argv[i + 1]);
  }
  const int columns = 20, scalarGroups = tables / 2, scalarsPerGroup = 10;

  QElapsedTimer clock;
  clock.start();
  OidLibrary library;
  QByteArray walk;
  for (int t = 1; t <= tables; ++t) {
    const QByteArray row = "1.3.6.1.4.1.99999." + QByteArray::number(t) + ".1.1";
    for (int c = 1; c <= columns; ++c) {
      const QByteArray column = row + '.' + QByteArray::number(c);
      auto *entry = new OidEntry;
      entry->name = u"BENCH-MIB|table "_s + QString::number(t) + u"|column "_s + QString::number(c);
      entry->oid = QString::fromLatin1(column);
      entry->kind = EntryKind::Table;
      entry->valueMode = c % 4 == 0 ? ValueMode::Difference : ValueMode::Absolute;
      library.add(entry);
      if (c % 2 == 0) continue;
      for (int r = 1; r <= rowsPerTable; ++r)
        walk += '.' + column + '.' + QByteArray::number(r) + " = Counter32: " + QByteArray::number(r * c) + '\n';
    }
  }
  for (int g = 1; g <= scalarGroups; ++g) {
    const QByteArray group = "1.3.6.1.4.1.88888." + QByteArray::number(g);
    for (int s = 1; s <= scalarsPerGroup; ++s) {
      const QByteArray oid = group + '.' + QByteArray::number(s) + ".0";
      auto *entry = new OidEntry;
      entry->name = u"BENCH-MIB|group "_s + QString::number(g) + u"|scalar "_s + QString::number(s);
      entry->oid = QString::fromLatin1(oid);
      entry->valueMode = ValueMode::String;
      library.add(entry);
      if (s % 2) walk += '.' + oid + " = STRING: \"value " + QByteArray::number(s) + "\"\n";
    }
  }
  const qint64 generated = clock.restart();

  WalkFileContents contents = parseWalkText(walk);
  const qint64 read = clock.restart();
  const size_t walkRows = contents.rows.size();
  const qsizetype walkBytes = walk.size();
  walk = QByteArray();
  WalkFileSource source(std::move(contents.rows), u"generated walk"_s);

  const std::vector<CheckEntry> entries = checkEntriesOf(library);
  CheckOptions options;
  options.intervalSeconds = 0;
  const LibraryCheckResult result = checkLibrary(entries, source, options);
  const qint64 checked = clock.restart();

  int answering = 0;
  for (const EntryCheck &check : result.entries) answering += check.mark == EntryMark::Answering;
  std::printf("library: %d entries (%d ms to generate)\n", library.count(), int(generated));
  std::printf("walk file: %zu variables, %.1f MB read in %d ms\n", walkRows, double(walkBytes) / 1e6, int(read));
  std::printf("check: %d ms, %d walks, %d requests, %d answering\n", int(checked), result.walks, result.requests,
              answering);
  std::printf("peak memory: %.1f MB\n", double(peakKilobytes()) / 1024);
  return 0;
}
