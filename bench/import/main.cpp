// Import benchmark: every file of the cisco folder imported into a fresh library, all in one
// process, against libsmi's smidump over the same files; then the largest file alone in a child
// process, for its time and peak memory.
//
//   build/bin/bench_import [--mibs DIR] [--program-dir DIR] [--no-smidump]
//
// User folder: cisco/. Standard folder: a temporary folder holding rfc/'s files plus the stdmib/
// modules rfc/ lacks. smidump runs with SMIPATH set to cisco and rfc.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "importerror.h"
#include "mibimport.h"
#include "mibreader.h"
#include "oidlibrary.h"

namespace {

QStringList mibFiles(const QString &folder) {
  QDir dir(folder);
  QStringList out;
  for (const QFileInfo &info : dir.entryInfoList(QDir::Files, QDir::Name))
    if (info.suffix().compare(u"mib", Qt::CaseInsensitive) == 0 ||
        info.suffix().compare(u"my", Qt::CaseInsensitive) == 0 ||
        info.suffix().compare(u"txt", Qt::CaseInsensitive) == 0)
      out.append(info.absoluteFilePath());
  return out;
}

struct Counts {
  int ok = 0, falseResult = 0, parseError = 0, otherError = 0, entries = 0;
};

Counts importEach(const QStringList &files, const QString &userDir, const QString &stdDir, ImportSession &session) {
  Counts counts;
  for (const QString &file : files) {
    OidLibrary library;
    try {
      if (importMibFile(library, file, userDir, stdDir, session))
        ++counts.ok;
      else
        ++counts.falseResult;
    } catch (const ParseError &) {
      ++counts.parseError;
    } catch (const FileError &) {
      ++counts.otherError;
    } catch (const ImportError &) {
      ++counts.otherError;
    }
    counts.entries += library.count();
  }
  return counts;
}

}  // namespace

int main(int argc, char *argv[]) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  QString mibs = QStringLiteral(TOLVANE_SHARED_DIR "/mibs");
  QString programDir = app.applicationDirPath();
  bool smidump = true;
  QString single, singleUser, singleStd;
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (args[i] == u"--mibs" && i + 1 < args.size())
      mibs = args[++i];
    else if (args[i] == u"--program-dir" && i + 1 < args.size())
      programDir = args[++i];
    else if (args[i] == u"--no-smidump")
      smidump = false;
    else if (args[i] == u"--single" && i + 3 < args.size()) {
      single = args[++i];
      singleUser = args[++i];
      singleStd = args[++i];
    }
  }
  ImportSession session{ProgramFolder(programDir)};

  if (!single.isEmpty()) {  // the child: one import, then report
    QElapsedTimer timer;
    timer.start();
    const Counts c = importEach({single}, singleUser, singleStd, session);
    const qint64 elapsed = timer.nsecsElapsed();
    // The peak of this process image only: a forked parent's pages do not count here.
    QFile status(QStringLiteral("/proc/self/status"));
    QByteArray hwm = "?";
    if (status.open(QIODevice::ReadOnly))
      for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
          hwm = line.mid(6).trimmed();
    std::printf("import %.0f ms, %d entries, peak memory (VmHWM) %s\n", elapsed / 1e6, c.entries, hwm.constData());
    return 0;
  }

  const QString cisco = mibs + QStringLiteral("/cisco/");
  const QString rfc = mibs + QStringLiteral("/rfc/");
  if (!QFileInfo::exists(cisco)) {
    std::printf("no MIB corpus at %s\n", qUtf8Printable(mibs));
    return 0;
  }
  QTemporaryDir stdTemp;
  const QString stdDir = stdTemp.path() + u'/';
  QSet<QString> rfcModules;
  for (const QString &file : mibFiles(rfc)) {
    rfcModules.insert(QFileInfo(file).completeBaseName().toUpper());
    QFile::link(file, stdDir + QFileInfo(file).fileName());
  }
  for (const QString &file : mibFiles(programDir + QStringLiteral("/stdmib")))
    if (!rfcModules.contains(QFileInfo(file).completeBaseName().toUpper()))
      QFile::link(file, stdDir + QFileInfo(file).fileName());

  const QStringList files = mibFiles(cisco);
  QElapsedTimer timer;
  timer.start();
  Counts counts;
  {
    const ImportBatch batch(session);  // as tolvane-cli import runs its files
    counts = importEach(files, cisco, stdDir, session);
  }
  const double ours = timer.nsecsElapsed() / 1e9;
  std::printf("tolvane import: %lld files in %.2f s (%.1f files/s, %.2f ms/file): %d true, %d false, %d parse "
              "error, %d other error, %d entries\n",
              static_cast<long long>(files.size()), ours, files.size() / ours, ours * 1000 / files.size(), counts.ok,
              counts.falseResult, counts.parseError, counts.otherError, counts.entries);

  // Again, each import on its own: every folder is checked for changed files at every import.
  timer.restart();
  importEach(files, cisco, stdDir, session);
  const double separate = timer.nsecsElapsed() / 1e9;
  std::printf("tolvane import, each file its own import (folders checked every time, caches warm): %.2f s "
              "(%.1f files/s, %.2f ms/file)\n",
              separate, files.size() / separate, separate * 1000 / files.size());

  if (smidump) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SMIPATH"), cisco + u':' + rfc);
    timer.restart();
    int failures = 0;
    for (const QString &file : files) {
      QProcess p;
      p.setProcessEnvironment(env);
      p.setStandardOutputFile(QProcess::nullDevice());
      p.setStandardErrorFile(QProcess::nullDevice());
      p.start(QStringLiteral("smidump"), {QStringLiteral("-k"), QStringLiteral("-f"), QStringLiteral("identifiers"), file});
      if (!p.waitForFinished(60000) || p.exitCode() != 0)
        ++failures;
    }
    const double theirs = timer.nsecsElapsed() / 1e9;
    std::printf("smidump -k -f identifiers: %lld files in %.2f s (%.1f files/s, %.2f ms/file), %d non-zero exits\n",
                static_cast<long long>(files.size()), theirs, files.size() / theirs, theirs * 1000 / files.size(),
                failures);
    std::printf("ratio (smidump time / tolvane time): %.2f as one run, %.2f with every import checking the folders\n",
                theirs / ours, theirs / separate);
  }

  // The largest file alone in a child process: wall time, import time and peak memory.
  QString largest;
  qint64 largestSize = -1;
  for (const QString &file : files)
    if (QFileInfo(file).size() > largestSize) {
      largestSize = QFileInfo(file).size();
      largest = file;
    }
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    const QByteArray self = QCoreApplication::applicationFilePath().toLocal8Bit();
    execl(self.constData(), self.constData(), "--program-dir", programDir.toLocal8Bit().constData(), "--single",
          largest.toLocal8Bit().constData(), cisco.toLocal8Bit().constData(), stdDir.toLocal8Bit().constData(),
          static_cast<char *>(nullptr));
    _exit(127);
  }
  QElapsedTimer childTimer;
  childTimer.start();
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  std::printf("largest file %s (%lld bytes) in a child process: %.0f ms wall (process start included)\n",
              qUtf8Printable(QFileInfo(largest).fileName()), static_cast<long long>(largestSize),
              childTimer.nsecsElapsed() / 1e6);
  return 0;
}
