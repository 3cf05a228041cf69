// Import benchmark: whole tolvane-cli processes against libsmi's smidump -k -f identifiers over
// the same folders, measured in one run so that both see the same machine load.
//
//   build/bin/bench_import [--mibs DIR] [--rounds N] [--cisco-every N] [--cli PATH] [--std-dir DIR]
//
// User folder: the vendor's (juniper/, cisco/). Standard folder: a temporary copy of rfc/ plus the
// stdmib/ modules rfc/ lacks (or DIR, e.g. build/bin/stdmib); smidump gets SMIPATH=user:standard, tolvane-cli an empty MIBDIRS (no
// net-snmp folders after those two). The module index cache lives in
// a temporary folder (TOLVANE_CACHE_DIR), filled by one untimed run per vendor folder first.
//
// - cold: one process per file, each tool in turn for every file, over juniper/ and every Nth file
//   of cisco/; per file the fastest of the rounds counts. Ratio = ours / smidump (goal <= 1.0).
// - warm: all files of a folder in one tolvane-cli import run against one smidump per file
//   (goal: smidump / ours >= 2).
// - the start of each tool alone (fastest of 20), and the cold times less it: the import's own work.
// - the largest cisco file alone: wall time and peak memory (maximum resident set) of each.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

QStringList mibFiles(const QString &folder) {
  QStringList out;
  for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::Files, QDir::Name)) {
    const QString suffix = info.suffix().toLower();
    if (suffix == u"mib" || suffix == u"my" || suffix == u"txt")
      out.append(info.absoluteFilePath());
  }
  return out;
}

struct Timing {
  double wall = 0;  // seconds
  double cpu = 0;   // user + system seconds
  long maxRssKb = 0;
  int status = 0;
};

double now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Runs `args` with `env` added to this process's environment, output to /dev/null.
Timing runProcess(const QStringList &args, const QStringList &env) {
  std::vector<QByteArray> storage;
  std::vector<char *> argv, envp;
  for (const QString &a : args)
    storage.push_back(QFile::encodeName(a));
  for (QByteArray &a : storage)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<QByteArray> envStorage;
  for (const QString &e : env)
    envStorage.push_back(e.toLocal8Bit());
  for (QByteArray &e : envStorage)
    envp.push_back(e.data());
  for (char **e = environ; *e; ++e)
    envp.push_back(*e);
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  Timing t;
  const double start = now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    t.status = -1;
    return t;
  }
  struct rusage usage {};
  wait4(pid, &t.status, 0, &usage);
  t.wall = now() - start;
  posix_spawn_file_actions_destroy(&actions);
  t.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
          double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  t.maxRssKb = usage.ru_maxrss;
  return t;
}

struct Tools {
  QString cli, stdDir, cacheEnv;
  QStringList ours(const QString &userDir, const QStringList &files) const {
    return QStringList{cli, QStringLiteral("import"), QStringLiteral("--user-dir"), userDir, QStringLiteral("--std-dir"),
                       stdDir} +
           files;
  }
  static QStringList theirs(const QString &file) {
    return {QStringLiteral("smidump"), QStringLiteral("-k"), QStringLiteral("-f"), QStringLiteral("identifiers"), file};
  }
  QStringList theirEnv(const QString &userDir) const { return {QStringLiteral("SMIPATH=") + userDir + u':' + stdDir}; }
  // No net-snmp folders either: both tools search the same two folders.
  QStringList ourEnv() const { return {cacheEnv, QStringLiteral("MIBDIRS=")}; }
};

struct Totals {
  double ours = 0, theirs = 0, oursCpu = 0, theirsCpu = 0;
  int files = 0;
};

Totals cold(const Tools &tools, const QString &userDir, const QStringList &files, int rounds) {
  Totals totals;
  for (const QString &file : files) {
    double ours = 1e9, theirs = 1e9, oursCpu = 1e9, theirsCpu = 1e9;
    for (int r = 0; r < rounds; ++r) {
      const Timing a = runProcess(tools.ours(userDir, {file}), tools.ourEnv());
      const Timing b = runProcess(Tools::theirs(file), tools.theirEnv(userDir));
      ours = std::min(ours, a.wall);
      oursCpu = std::min(oursCpu, a.cpu);
      theirs = std::min(theirs, b.wall);
      theirsCpu = std::min(theirsCpu, b.cpu);
    }
    totals.ours += ours;
    totals.theirs += theirs;
    totals.oursCpu += oursCpu;
    totals.theirsCpu += theirsCpu;
    ++totals.files;
  }
  std::printf("cold %-8s %4d files: tolvane-cli %.2f ms/file (cpu %.2f), smidump %.2f ms/file (cpu %.2f); "
              "ratio ours/smidump %.2f wall, %.2f cpu\n",
              qUtf8Printable(QFileInfo(userDir).fileName()), totals.files, totals.ours * 1000 / totals.files,
              totals.oursCpu * 1000 / totals.files, totals.theirs * 1000 / totals.files,
              totals.theirsCpu * 1000 / totals.files, totals.ours / totals.theirs, totals.oursCpu / totals.theirsCpu);
  std::fflush(stdout);
  return totals;
}

void warm(const Tools &tools, const QString &userDir, const QStringList &files) {
  const Timing ours = runProcess(tools.ours(userDir, files), tools.ourEnv());
  double theirs = 0;
  for (const QString &file : files)
    theirs += runProcess(Tools::theirs(file), tools.theirEnv(userDir)).wall;
  std::printf("warm %-8s %4lld files: tolvane-cli import in one run %.2f s (%.2f ms/file, exit %d), "
              "smidump per file %.2f s (%.2f ms/file); smidump/ours %.2f\n",
              qUtf8Printable(QFileInfo(userDir).fileName()), static_cast<long long>(files.size()), ours.wall,
              ours.wall * 1000 / files.size(), WEXITSTATUS(ours.status), theirs, theirs * 1000 / files.size(),
              theirs / ours.wall);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char *argv[]) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  QString mibs = QStringLiteral(TOLVANE_SHARED_DIR "/mibs");
  QString cli = app.applicationDirPath() + QStringLiteral("/tolvane-cli");
  int rounds = 3, ciscoEvery = 10;
  QString givenStdDir;
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (args[i] == u"--mibs" && i + 1 < args.size())
      mibs = args[++i];
    else if (args[i] == u"--rounds" && i + 1 < args.size())
      rounds = std::max(1, args[++i].toInt());
    else if (args[i] == u"--cisco-every" && i + 1 < args.size())
      ciscoEvery = std::max(1, args[++i].toInt());
    else if (args[i] == u"--cli" && i + 1 < args.size())
      cli = args[++i];
    else if (args[i] == u"--std-dir" && i + 1 < args.size())
      givenStdDir = QFileInfo(args[++i]).absoluteFilePath();
  }
  const QString juniper = mibs + QStringLiteral("/juniper");
  const QString cisco = mibs + QStringLiteral("/cisco");
  if (!QFileInfo::exists(juniper) || !QFileInfo::exists(cisco)) {
    std::printf("no MIB corpus at %s\n", qUtf8Printable(mibs));
    return 0;
  }
  if (runProcess({QStringLiteral("smidump"), QStringLiteral("-V")}, {}).status != 0) {
    std::printf("smidump not found (Debian package smitools)\n");
    return 0;
  }

  // The standard folder: real files, as an installed stdmib/ holds them.
  QTemporaryDir temp;
  const QString stdDir = givenStdDir.isEmpty() ? temp.path() + QStringLiteral("/std") : givenStdDir;
  if (givenStdDir.isEmpty()) {
    QDir().mkpath(stdDir);
    QSet<QString> present;
    for (const QString &file : mibFiles(mibs + QStringLiteral("/rfc"))) {
      present.insert(QFileInfo(file).completeBaseName().toUpper());
      QFile::copy(file, stdDir + u'/' + QFileInfo(file).fileName());
    }
    for (const QString &file : mibFiles(QFileInfo(cli).absolutePath() + QStringLiteral("/stdmib")))
      if (!present.contains(QFileInfo(file).completeBaseName().toUpper()))
        QFile::copy(file, stdDir + u'/' + QFileInfo(file).fileName());
  }
  const Tools tools{cli, stdDir, QStringLiteral("TOLVANE_CACHE_DIR=") + temp.path() + QStringLiteral("/cache")};

  const QStringList juniperFiles = mibFiles(juniper);
  const QStringList ciscoFiles = mibFiles(cisco);
  QStringList ciscoSample;
  for (qsizetype i = 0; i < ciscoFiles.size(); i += ciscoEvery)
    ciscoSample.append(ciscoFiles[i]);

  std::printf("standard folder %s: %lld files; rounds per file: %d; load average at start: ",
              givenStdDir.isEmpty() ? "rfc/ and stdmib/" : qUtf8Printable(givenStdDir),
              static_cast<long long>(QDir(stdDir).entryList(QDir::Files).size()), rounds);
  QFile loadavg(QStringLiteral("/proc/loadavg"));
  std::printf("%s", loadavg.open(QIODevice::ReadOnly) ? loadavg.readAll().constData() : "?\n");

  // The first process ever, with an empty cache: every folder it scans is read once.
  const Timing first = runProcess(tools.ours(juniper, {juniperFiles.first()}), tools.ourEnv());
  std::printf("first process, empty cache (%s): %.1f ms\n", qUtf8Printable(QFileInfo(juniperFiles.first()).fileName()),
              first.wall * 1000);
  runProcess(tools.ours(cisco, {ciscoSample.first()}), tools.ourEnv());

  const Totals j = cold(tools, juniper, juniperFiles, rounds);
  const Totals c = cold(tools, cisco, ciscoSample, rounds);
  std::printf("cold overall: ratio ours/smidump %.2f wall, %.2f cpu (goal <= 1.0)\n", (j.ours + c.ours) / (j.theirs + c.theirs),
              (j.oursCpu + c.oursCpu) / (j.theirsCpu + c.theirsCpu));
  // What each process costs before it reads a file: tolvane-cli printing its usage, smidump its
  // version. The rest of a cold time is the import's own work.
  double ourStart = 1e9, theirStart = 1e9;
  for (int r = 0; r < 20; ++r) {
    ourStart = std::min(ourStart, runProcess({cli}, tools.ourEnv()).wall);
    theirStart = std::min(theirStart, runProcess({QStringLiteral("smidump"), QStringLiteral("-V")}, {}).wall);
  }
  std::printf("process start alone: tolvane-cli %.2f ms, smidump %.2f ms; cold work less the start: juniper %.2f / %.2f "
              "ms/file (ratio %.2f), cisco %.2f / %.2f ms/file (ratio %.2f)\n",
              ourStart * 1000, theirStart * 1000, (j.ours / j.files - ourStart) * 1000,
              (j.theirs / j.files - theirStart) * 1000, (j.ours / j.files - ourStart) / (j.theirs / j.files - theirStart),
              (c.ours / c.files - ourStart) * 1000, (c.theirs / c.files - theirStart) * 1000,
              (c.ours / c.files - ourStart) / (c.theirs / c.files - theirStart));
  std::fflush(stdout);

  warm(tools, juniper, juniperFiles);
  warm(tools, cisco, ciscoFiles);

  QString largest;
  qint64 largestSize = -1;
  for (const QString &file : ciscoFiles)
    if (QFileInfo(file).size() > largestSize) {
      largestSize = QFileInfo(file).size();
      largest = file;
    }
  const Timing ours = runProcess(tools.ours(cisco, {largest}), tools.ourEnv());
  const Timing theirs = runProcess(Tools::theirs(largest), tools.theirEnv(cisco));
  std::printf("largest file %s (%lld bytes): tolvane-cli %.0f ms, peak memory %ld KB; smidump %.0f ms, peak memory "
              "%ld KB\n",
              qUtf8Printable(QFileInfo(largest).fileName()), static_cast<long long>(largestSize), ours.wall * 1000,
              ours.maxRssKb, theirs.wall * 1000, theirs.maxRssKb);
  return 0;
}
