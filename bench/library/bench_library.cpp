// Library file benchmark: generates a large library, times saving and loading it, and compares
// loading with `xmllint --noout` on the same file, in time and in peak memory of a process
// that does nothing else.
//
//   bench_library [--entries N] [--tables N] [--runs N] [--keep] [DIR]
//   bench_library --load-only FILE      (used by the benchmark itself as the child process)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "libraryerror.h"
#include "oidlibrary.h"

namespace {

// Besides plain words, the pool holds markup characters, quotes and a non-ASCII word, so generated
// descriptions exercise escaping and UTF-8 when the library is saved and loaded.
const char *const kWords[] = {"the",     "value",      "of",     "interface", "counter", "octets", "received",
                              "packets", "errors",     "&",      "<status>",  "agent",   "table",  "index",
                              "entry",   "\"quoted\"", "number", "since",     "last",    "reset",  "über",
                              "port",    "which",      "is",     "reported",  "by",      "device", "in"};

// Appends random words until the text reaches 300 characters, so the result is at least 300
// characters long and at most one separator and word longer.
QString description(QRandomGenerator &rng) {
  QString text;
  while (text.size() < 300) {
    // A separator goes only between words, so the text never starts with one. About one separator
    // in 25 is a CRLF instead of a space, which puts line breaks into descriptions.
    if (!text.isEmpty()) text += (rng.bounded(25) == 0) ? QStringLiteral("\r\n") : QStringLiteral(" ");
    text += QString::fromUtf8(kWords[rng.bounded(int(std::size(kWords)))]);
  }
  return text;
}

void generate(OidLibrary &lib, int entries, int tables) {
  // The fixed seed makes every run generate the same library, so timings from different runs
  // measure the same data.
  QRandomGenerator rng(2024);
  for (int t = 0; t < tables; ++t) {
    // Each table name ends in t, so all names are distinct. t % 50 and t % 7 spread the tables
    // over 50 modules and 7 groups, in the same pattern entries use below.
    NamedLookup *table = lib.lookups().lookup(
        QStringLiteral("oid.bench-mib-%1.group%2.status%3").arg(t % 50).arg(t % 7).arg(t));
    // bounded(8) gives 0 to 7, so each table gets 2 to 9 rows. Row r has value r+1 and description
    // "state" followed by r.
    const int rows = 2 + rng.bounded(8);
    for (int r = 0; r < rows; ++r) {
      table->addRow();
      table->setValue(r, QString::number(r + 1));
      table->setDescription(r, QStringLiteral("state%1").arg(r));
    }
  }
  for (int i = 0; i < entries; ++i) {
    auto eOwned = std::make_unique<OidEntry>();
    OidEntry *e = eOwned.get();
    const int module = i % 50;
    e->name = QStringLiteral("BENCH-MIB-%1|group %2|Object %3").arg(module).arg(i % 7).arg(i);
    e->oid = QStringLiteral("1.3.6.1.4.1.9999.%1.%2.%3").arg(module).arg(i % 7).arg(i);
    e->indicator = QStringLiteral("Object %1").arg(i);
    // The casts cycle through the first three UnitType and ValueMode values and the first two
    // EntryKind values. Percent entries get "%" and max 100; the rest get "packets" and max 0.
    e->unitType = UnitType(i % 3);
    e->units = e->unitType == UnitType::Percent ? QStringLiteral("%") : QStringLiteral("packets");
    e->valueMode = ValueMode(i % 3);
    e->kind = EntryKind(i % 2);
    e->max = e->unitType == UnitType::Percent ? 100 : 0;
    e->is64Bit = i % 5 == 0;
    e->description = description(rng);
    // Every tenth entry names a table. For example, i = 30 gives i/10 = 3 and
    // "oid.bench-mib-3.group3.status3", which is the name generated for table t = 3.
    if (i % 10 == 0)
      e->lookupName = QStringLiteral("oid.bench-mib-%1.group%2.status%3")
                          .arg((i / 10) % 50)
                          .arg((i / 10) % 7)
                          .arg(i / 10);
    // Ownership moves into the library here, after the raw pointer e has filled in all fields.
    lib.add(std::move(eOwned));
  }
}

// A field left at -1 means it was not measured. status is also -1 when the child did not exit
// normally.
struct Child {
  double seconds = -1;
  long maxRssKb = -1;
  int status = -1;
};

// Runs a program and measures its wall time and peak resident memory.
Child runChild(const std::vector<QByteArray> &argv) {
  // The pointers point into the caller's QByteArrays, which must outlive execvp. execvp needs the
  // trailing null.
  std::vector<char *> args;
  for (const QByteArray &a : argv) args.push_back(const_cast<char *>(a.constData()));
  args.push_back(nullptr);
  QElapsedTimer timer;
  // The timer starts before fork, so the fork and exec cost of the child counts in its seconds.
  timer.start();
  const pid_t pid = fork();
  if (pid == 0) {
    // The child's stdout is discarded, while stderr still shows errors. Exit code 126 means the
    // redirect failed and 127 means exec failed; either shows up as a nonzero status, which
    // compare treats as a failure.
    if (!freopen("/dev/null", "w", stdout)) _exit(126);
    execvp(args[0], args.data());
    _exit(127);
  }
  Child result;
  if (pid < 0) return result;
  int status = 0;
  rusage usage{};
  // wait4 returns the child's resource usage along with its status. On Linux ru_maxrss is in
  // kilobytes.
  wait4(pid, &status, 0, &usage);
  result.seconds = double(timer.nsecsElapsed()) / 1e9;
  result.maxRssKb = usage.ru_maxrss;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Runs f the given number of times and returns the fastest time in seconds. With zero runs it
// returns 1e30.
template <typename F>
double bestOf(int runs, F f) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer timer;
    timer.start();
    f();
    best = std::min(best, double(timer.nsecsElapsed()) / 1e9);
  }
  return best;
}

// Child mode: exit code 0 means loaded, 1 means loadFile returned a message, and 2 means it threw
// LibraryError. The summary line goes to stdout, which runChild discards.
int loadOnly(const QString &path) {
  OidLibrary lib;
  try {
    const QString message = lib.loadFile(path);
    if (!message.isEmpty()) return 1;
  } catch (const LibraryError &e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
  std::printf("%d entries, %d tables\n", lib.count(), lib.lookups().count());
  return 0;
}

}  // namespace

static int compare(const QString &path, int runs, double save);

int main(int argc, char *argv[]) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  // The two internal child modes are matched first, and only with their exact argument counts.
  if (args.size() == 2 && args[0] == u"--load-only") return loadOnly(args[1]);
  if (args.size() == 4 && args[0] == u"--compare")
    return compare(args[1], args[2].toInt(), args[3].toDouble());

  int entries = 50'000, tables = 5'000, runs = 3;
  bool keep = false;
  QString dirArg;
  // Any argument not recognised, including a flag without its value, becomes the directory, and
  // the last one wins. Only --runs is clamped to at least 1.
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (args[i] == u"--entries" && i + 1 < args.size())
      entries = args[++i].toInt();
    else if (args[i] == u"--tables" && i + 1 < args.size())
      tables = args[++i].toInt();
    else if (args[i] == u"--runs" && i + 1 < args.size())
      runs = std::max(1, args[++i].toInt());
    else if (args[i] == u"--keep")
      keep = true;
    else
      dirArg = args[i];
  }
  QTemporaryDir tmp;
  // With --keep the temporary directory stays on disk. When DIR is given, tmp is still created but
  // not used.
  tmp.setAutoRemove(!keep);
  const QString dir = dirArg.isEmpty() ? tmp.path() : dirArg;
  const QString path = dir + QStringLiteral("/bench.vqlib");

  OidLibrary lib;
  generate(lib, entries, tables);
  // Each save run overwrites the same file.
  const double save = bestOf(runs, [&] { lib.saveToFile(path); });
  const qint64 bytes = QFileInfo(path).size();

  // Entry and table counts are checked once before timing. A load that loses data then ends with
  // exit code 1 instead of reporting a time.
  OidLibrary check;
  check.loadFile(path);
  if (check.count() != lib.count() || check.lookups().count() != lib.lookups().count()) {
    std::fprintf(stderr, "load gave %d entries and %d tables\n", check.count(), check.lookups().count());
    return 1;
  }
  // Each run loads into a new, empty library. Its destruction at the end of the lambda is inside
  // the timed span.
  const double load = bestOf(runs, [&] {
    OidLibrary fresh;
    fresh.loadFile(path);
  });

  std::printf("library: %d entries, %d lookup tables, %.1f MB file (%s)\n", entries, tables,
              double(bytes) / 1e6, qPrintable(path));
  std::printf("save (in process, best of %d):               %8.3f s\n", runs, save);
  std::printf("load (in process, best of %d):               %8.3f s\n", runs, load);
  // The flush puts these lines out before the output of the process started below.
  std::fflush(stdout);

  // The processes compared are started from a small process of their own: a child forked
  // from this one would count this process's memory in its peak.
  const QByteArray self = QCoreApplication::applicationFilePath().toLocal8Bit();
  const pid_t pid = fork();
  if (pid == 0) {
    // save goes over as text from QByteArray::number, which keeps six significant digits.
    execl(self.constData(), self.constData(), "--compare", path.toLocal8Bit().constData(),
          QByteArray::number(runs).constData(), QByteArray::number(save).constData(), nullptr);
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // The exit status of the compare process becomes this process's exit status. A process killed by
  // a signal gives 1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// Times a process that only loads the library against xmllint, and prints the goals.
static int compare(const QString &path, int runs, double save) {
  const QByteArray self = QCoreApplication::applicationFilePath().toLocal8Bit();
  const QByteArray file = path.toLocal8Bit();
  Child ours, lint;
  double oursBest = 1e30, lintBest = 1e30;
  long oursRss = 0, lintRss = 0;
  // Each round runs one load and one xmllint back to back, so both see similar file-cache state.
  for (int i = 0; i < runs; ++i) {
    ours = runChild({self, "--load-only", file});
    lint = runChild({"xmllint", "--noout", file});
    if (ours.status != 0 || lint.status != 0) {
      std::fprintf(stderr, "child failed: ours %d, xmllint %d\n", ours.status, lint.status);
      return 1;
    }
    // Times keep the fastest run, while memory keeps the highest peak over all runs.
    oursBest = std::min(oursBest, ours.seconds);
    lintBest = std::min(lintBest, lint.seconds);
    oursRss = std::max(oursRss, ours.maxRssKb);
    lintRss = std::max(lintRss, lint.maxRssKb);
  }
  std::printf("load (process that only loads, best of %d): %8.3f s   peak RSS %7.1f MB\n", runs, oursBest,
              double(oursRss) / 1024);
  std::printf("xmllint --noout (best of %d):               %8.3f s   peak RSS %7.1f MB\n", runs, lintBest,
              double(lintRss) / 1024);
  // The goals are only printed, and the function returns 0 whatever the ratios are. For example,
  // 0.6 s against 0.5 s prints 1.20 against the goal of 1.5.
  std::printf(
      "load / xmllint time: %.2f (goal <= 1.5)   save / load: %.2f (goal < 1)   peak RSS ratio: %.2f (goal "
      "<= 1)\n",
      oursBest / lintBest, save / oursBest, double(oursRss) / double(lintRss));
  return 0;
}
